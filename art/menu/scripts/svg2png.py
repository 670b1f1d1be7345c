#!/usr/bin/env python3
"""Rasterises one SVG drawing into a PNG (or a JPG) for the game's data.

The drawing is checked first, so that a broken source stops the build with its name instead of
leaving a blank or partial picture behind:
  - it must be well-formed XML with whole-pixel width and height (the picture's size in the game);
  - it must not contain <text>: fonts differ between machines, and the game draws all texts itself;
  - every reference ("#id" or "other.svg#id") must point at an element that exists; shared parts
    ("../parts.svg#id") are copied into the drawing before it is rasterised.
The output is written beside the target and renamed into place only when complete.

usage: svg2png.py --rsvg RSVG [--convert CONVERT] [--jpg-background #rrggbb] IN.svg OUT.(png|jpg)
"""
import argparse
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG_NS = "{http://www.w3.org/2000/svg}"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"
ET.register_namespace("", "http://www.w3.org/2000/svg")
ET.register_namespace("xlink", "http://www.w3.org/1999/xlink")


def fail(path, message):
    sys.stderr.write(f"svg2png: {path}: {message}\n")
    sys.exit(1)


def parse(path):
    try:
        return ET.parse(path).getroot()
    except ET.ParseError as e:
        fail(path, f"broken SVG: {e}")
    except OSError as e:
        fail(path, f"cannot read: {e.strerror}")


def ids_of(root):
    return {el.get("id") for el in root.iter() if el.get("id")}


def resolve(path):
    """Checks the drawing and returns it with its shared parts copied in.

    A reference "other.svg#id" is resolved by copying the <defs> of other.svg into the drawing and
    pointing the reference at the copy: the rasteriser refuses to read files outside the drawing's
    own folder, and the shared parts live one level up."""
    root = parse(path)
    if root.tag != SVG_NS + "svg":
        fail(path, "root element is not <svg> in the SVG namespace")
    for attr in ("width", "height"):
        value = root.get(attr, "")
        if not value.removesuffix("px").isdigit():
            fail(path, f"needs a whole-pixel {attr} on <svg> (found '{value}')")
    if any(el.tag == SVG_NS + "text" for el in root.iter()):
        fail(path, "contains <text>; texts are drawn by the game, not baked into pictures")
    own_ids = ids_of(root)
    shared = {}  # file -> (ids inside its <defs>, list of <defs> elements)
    base = os.path.dirname(os.path.abspath(path))
    for el in list(root.iter()):
        for key in (XLINK_HREF, "href"):
            href = el.get(key)
            if not href or href.startswith("data:"):
                continue
            doc, _, frag = href.partition("#")
            if not doc:
                if frag not in own_ids:
                    fail(path, f"reference '{href}' points at no element")
                continue
            target = os.path.normpath(os.path.join(base, doc))
            if target not in shared:
                if not os.path.isfile(target):
                    fail(path, f"reference '{href}': file {target} does not exist")
                other = parse(target)
                defs = [d for d in other if d.tag == SVG_NS + "defs"]
                ids = set()
                for d in defs:
                    ids |= ids_of(d)
                clash = sorted(ids & own_ids)
                if clash:
                    fail(path, f"ids {', '.join(clash)} are also used in {target}")
                shared[target] = (ids, defs)
            if frag not in shared[target][0]:
                fail(path, f"reference '{href}': no element '{frag}' inside <defs> of {target}")
            el.set(key, "#" + frag)
    for _, defs in shared.values():
        for d in defs:
            root.insert(0, d)
    return root


def run(cmd, path):
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        fail(path, f"{os.path.basename(cmd[0])} failed: {result.stderr.strip()}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--convert", default="convert")
    ap.add_argument("--jpg-background", default="#ffffff")
    ap.add_argument("--jpg-quality", default="90")
    ap.add_argument("src")
    ap.add_argument("out")
    args = ap.parse_args()

    # A stale picture must not outlive a drawing that no longer renders.
    if os.path.exists(args.out):
        os.remove(args.out)
    drawing = resolve(args.src)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    tmp_svg = args.out + ".part.svg"
    tmp_png = args.out + ".part.png"
    try:
        ET.ElementTree(drawing).write(tmp_svg, encoding="utf-8", xml_declaration=True)
        run([args.rsvg, "--format=png", "-o", tmp_png, tmp_svg], args.src)
        if not os.path.isfile(tmp_png) or os.path.getsize(tmp_png) == 0:
            fail(args.src, "rasteriser wrote no picture")
        if args.out.lower().endswith(".jpg"):
            tmp_jpg = args.out + ".part.jpg"
            run([args.convert, tmp_png, "-background", args.jpg_background, "-flatten",
                 "-strip", "-sampling-factor", "4:2:0", "-quality", args.jpg_quality,
                 tmp_jpg], args.src)
            os.replace(tmp_jpg, args.out)
        else:
            os.replace(tmp_png, args.out)
    finally:
        for leftover in (tmp_svg, tmp_png, args.out + ".part.jpg"):
            if os.path.exists(leftover):
                os.remove(leftover)


if __name__ == "__main__":
    main()
