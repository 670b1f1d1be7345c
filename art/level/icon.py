#!/usr/bin/env python3
"""The game's window icon, made from the level frames: the mouse hero walking up a trail of
path dots towards a cheese, on a rounded tile of floor colour.

usage: icon.py --frames DIR --out ICON.png --rsvg RSVG_CONVERT [--size N]

DIR holds the level frames (P_Idle_*.png, cheese.png, Waypoint.png) as level_frames.py
writes them; the picture is composed as SVG with the frames embedded and rasterised once.
"""
import argparse
import base64
import os
import subprocess
import sys
import tempfile

CANVAS = 256  # the composition's own units; the PNG is scaled to --size


def embed(path, x, y, w, h):
    with open(path, "rb") as f:
        data = base64.b64encode(f.read()).decode("ascii")
    return (f'<image x="{x}" y="{y}" width="{w}" height="{h}" '
            f'href="data:image/png;base64,{data}" xlink:href="data:image/png;base64,{data}"/>')


def compose(frames):
    # Sheet entry 7 faces 45 degrees clockwise from up: the mouse heads to the top right.
    mouse = os.path.join(frames, "P_Idle_07.png")
    cheese = os.path.join(frames, "cheese.png")
    dot = os.path.join(frames, "Waypoint.png")
    for needed in (mouse, cheese, dot):
        if not os.path.isfile(needed):
            raise FileNotFoundError(f"icon: level frame {needed} is missing")
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'width="{CANVAS}" height="{CANVAS}" viewBox="0 0 {CANVAS} {CANVAS}">',
        '<rect x="8" y="8" width="240" height="240" rx="52" fill="#efe0b4" stroke="#8c6a3c" stroke-width="8"/>',
        '<rect x="22" y="22" width="212" height="212" rx="40" fill="none" stroke="#d9c28c" stroke-width="4"/>',
    ]
    # The trail the player drew, from the bottom left up to the mouse.
    for x, y in ((40, 206), (66, 186), (92, 166)):
        parts.append(embed(dot, x - 11, y - 11, 22, 22))
    parts.append(embed(cheese, 150, 28, 84, 72))
    parts.append(embed(mouse, 72, 62, 150, 150))
    parts.append("</svg>")
    return "\n".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rsvg", default="rsvg-convert")
    parser.add_argument("--size", type=int, default=128)
    args = parser.parse_args()
    try:
        svg = compose(args.frames)
    except FileNotFoundError as error:
        print(error, file=sys.stderr)
        return 1
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
        source = f.name
    try:
        subprocess.run([args.rsvg, "-w", str(args.size), "-h", str(args.size), "-o", args.out, source],
                       check=True)
    finally:
        os.unlink(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
