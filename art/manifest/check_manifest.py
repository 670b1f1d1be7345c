"""Checks that every name of the asset manifests exists in the asset folder: as a file, or as a
frame of the sheet named in its source column ("sheet:<base>"). Run by the build after every
other asset target; prints one line per missing name and exits with status 1."""

import os
import sys
import xml.etree.ElementTree as ET


def sheet_frames(path):
    root = ET.parse(path).getroot()
    top = root.find("dict")
    children = list(top)
    for i, el in enumerate(children):
        if el.tag == "key" and el.text == "frames":
            frames = children[i + 1]
            return {k.text for k in frames if k.tag == "key"}
    raise ValueError("no frames dict")


def main():
    if len(sys.argv) < 3:
        print("usage: check_manifest.py ASSET_DIR MANIFEST...", file=sys.stderr)
        return 2
    assets = sys.argv[1]
    sheets = {}
    problems = []
    for manifest in sys.argv[2:]:
        with open(manifest, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            where = f"{manifest}:{number}"
            if not line.strip() or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) < 2 or not cols[0] or not cols[1]:
                problems.append(f"{where}: expected name<TAB>source, got '{line}'")
                continue
            name, source = cols[0], cols[1]
            if source.startswith("sheet:"):
                base = source[len("sheet:"):]
                if base not in sheets:
                    path = os.path.join(assets, base + ".plist")
                    try:
                        sheets[base] = sheet_frames(path)
                    except (OSError, ET.ParseError, ValueError, AttributeError, IndexError) as e:
                        sheets[base] = None
                        problems.append(f"{where}: sheet {path} is missing or unreadable ({e})")
                if sheets[base] is not None and name not in sheets[base]:
                    problems.append(f"{where}: {name} is not a frame of {base}.plist")
            elif source.startswith("pack:"):
                # A member of a picture pack: the pack must exist; its builder checks
                # every member against the table it generates.
                pack = source[len("pack:"):]
                if not os.path.isfile(os.path.join(assets, pack)):
                    problems.append(f"{where}: pack {pack} holding {name} is missing from {assets}")
            elif not os.path.isfile(os.path.join(assets, name)):
                problems.append(f"{where}: {name} is missing from {assets}")
    for p in problems:
        print(f"error: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
