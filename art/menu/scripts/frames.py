#!/usr/bin/env python3
"""Writes the frames of an animation from one drawing, so a change to the drawing changes every frame.

An animation source is an ordinary SVG whose root carries, in the namespace urn:crumbtrail:frames
(prefix ct):
  ct:frames="N"                how many frames
  ct:names="Name_%02d.png"     frame names; %d gets the frame number
  ct:first="1"                 number of the first frame (default 1)
Any element may carry per-frame lists of N entries separated by ';':
  ct:t="transform;transform;..."  extra transform for each frame (an empty entry adds none); it is
                                   applied outside the element's own transform
  ct:show="1;1;0;..."              0 hides the element in that frame
Inkscape keeps these attributes when the drawing is edited.

usage: frames.py --list SRC          prints the frame names, one a line
       frames.py SRC OUTDIR          writes OUTDIR/<frame name without .png>.svg for every frame
"""
import copy
import os
import sys
import xml.etree.ElementTree as ET

CT = "urn:crumbtrail:frames"
XLINK = "http://www.w3.org/1999/xlink"
ET.register_namespace("", "http://www.w3.org/2000/svg")
ET.register_namespace("xlink", XLINK)


def fail(path, message):
    sys.stderr.write(f"frames: {path}: {message}\n")
    sys.exit(1)


def load(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        fail(path, f"broken SVG: {e}")
    except OSError as e:
        fail(path, f"cannot read: {e.strerror}")
    try:
        count = int(root.get(f"{{{CT}}}frames", ""))
    except ValueError:
        fail(path, "needs ct:frames with the number of frames on the root element")
    pattern = root.get(f"{{{CT}}}names", "")
    if "%" not in pattern or not pattern.endswith(".png"):
        fail(path, "needs ct:names like 'Name_%02d.png' on the root element")
    first = int(root.get(f"{{{CT}}}first", "1"))
    names = [pattern % (first + i) for i in range(count)]
    for el in root.iter():
        for key in ("t", "show"):
            value = el.get(f"{{{CT}}}{key}")
            if value is not None and len(value.split(";")) != count:
                fail(path, f"element '{el.get('id', el.tag)}': ct:{key} has "
                     f"{len(value.split(';'))} entries, expected {count}")
    return root, names


def frame(root, index, src_dir):
    out = copy.deepcopy(root)
    for el in list(out.iter()):
        transform = el.get(f"{{{CT}}}t")
        if transform is not None:
            extra = transform.split(";")[index].strip()
            if extra:
                own = el.get("transform", "")
                el.set("transform", f"{extra} {own}".strip())
        show = el.get(f"{{{CT}}}show")
        if show is not None and show.split(";")[index].strip() == "0":
            el.set("display", "none")
        for key in list(el.attrib):
            if key.startswith(f"{{{CT}}}"):
                del el.attrib[key]
        # The frame lands in the build tree: keep references to sibling files working.
        for href_key in (f"{{{XLINK}}}href", "href"):
            href = el.get(href_key)
            if href and not href.startswith(("#", "data:")) and not os.path.isabs(href):
                el.set(href_key, os.path.join(src_dir, href))
    return ET.ElementTree(out)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--list":
        _, names = load(sys.argv[2])
        print("\n".join(names))
        return
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        sys.exit(2)
    src, outdir = sys.argv[1], sys.argv[2]
    root, names = load(src)
    os.makedirs(outdir, exist_ok=True)
    src_dir = os.path.dirname(os.path.abspath(src))
    for i, name in enumerate(names):
        target = os.path.join(outdir, name[:-4] + ".svg")
        frame(root, i, src_dir).write(target + ".part", encoding="utf-8", xml_declaration=True)
        os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
