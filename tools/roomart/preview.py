#!/usr/bin/env python3
"""Looks at room pictures the way a player will see them, with ImageMagick.

  preview.py sheet PNG_DIR PICTURES.tsv OUT.png   contact sheet of every picture, in pack order
  preview.py room ROOM.xml PNG_DIR OUT.png        a room file composed as the game bakes it

PNG_DIR is the build's build/art/rooms/png. The room is composed like the game's baker does it:
every sprite centred at (x, y) with y counted down from the top edge, mirrored left-right for
flipX=1, mirrored top-bottom when flipY, rot90 and rot270 say so an odd number of times, then
turned by the last of rot90, rot180, rot270 that is 1. Pictures a room names but the pack lacks
are reported and left out.
"""

import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET


def convert_tool(name):
    # Prefer ImageMagick's own binary over any wrapper of the same name earlier on the path.
    system = os.path.join("/usr/bin", name)
    return system if os.path.exists(system) else name


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def number(element, name):
    # Leading digits count, anything else reads as 0, like the game's reading of the file.
    text = element.get(name, "")
    digits = ""
    for c in text.strip():
        if not c.isdigit() and not (c == "-" and not digits):
            break
        digits += c
    try:
        return int(digits)
    except ValueError:
        return 0


def room(xml_file, png_dir, out):
    root = ET.parse(xml_file).getroot()
    if root.tag != "root":
        root = root.find("root")
    w, h = number(root, "width"), number(root, "height")
    cmd = [convert_tool("convert"), "-size", f"{w}x{h}", "xc:none"]
    layers = root.find("layers")
    for layer in layers.findall("layer") if layers is not None else []:
        for s in layer.findall("sprite"):
            path = s.get("atlas", "") + s.get("sprite", "") + ".png"
            file = os.path.join(png_dir, path)
            if not os.path.exists(file):
                print(f"preview: {xml_file}: no picture {path}", file=sys.stderr)
                continue
            pw, ph = png_size(file)
            r90, r180, r270 = (number(s, k) == 1 for k in ("rot90", "rot180", "rot270"))
            angle = 270 if r270 else 180 if r180 else 90 if r90 else 0
            ops = []
            if number(s, "flipX") == 1:
                ops.append("-flop")
            if (number(s, "flipY") == 1) ^ r90 ^ r270:
                ops.append("-flip")
            if angle:
                ops += ["-rotate", str(angle)]
            if angle in (90, 270):
                pw, ph = ph, pw
            x, y = number(s, "x") - pw // 2, number(s, "y") - ph // 2
            cmd += ["(", file] + ops + [")", "-geometry", f"{x:+d}{y:+d}", "-composite"]
    subprocess.run(cmd + [out], check=True)


def sheet(png_dir, table, out):
    files = []
    with open(table, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                files.append(os.path.join(png_dir, line.split("\t")[1]))
    subprocess.run(
        [convert_tool("montage")] + files + ["-tile", "13x", "-geometry", "192x192>+6+6", "-background", "#8f887a", out],
        check=True,
    )


def main(argv):
    if len(argv) == 5 and argv[1] == "sheet":
        sheet(argv[2], argv[3], argv[4])
    elif len(argv) == 5 and argv[1] == "room":
        room(argv[2], argv[3], argv[4])
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
