"""Lays the wall shadows and doorway sills of a map made by hand again, by the rules the
generator uses (compose.shadows, compose.thresholds), leaving every other picture alone; a
wooden floor square standing on blocked cells becomes a stack of boxes."""

import re

import compose
import tmx

BOXES = "Objs/Boxes.png"
WOOD_SQUARES = ("Objs/WoodCentral.png", "Objs/WoodSide.png")


def reshade(path, pack):
    text = open(path, encoding="utf-8").read()
    lines = text.split("\n")
    cells = tmx.read_layer(text, "cells", tmx.CELLS_FIRSTGID)
    height, width = len(cells), len(cells[0])
    by_index = {i: name for name, i in pack.index.items()}
    shade = {pack.index[n] for n in compose.SHADE_PICTURES}
    walls, open_ends = set(), set()
    kept, notes = [], []
    floor_end = None
    group = None
    for line in lines:
        g = re.match(r'\s*<objectgroup id="\d+" name="([^"]*)"', line)
        if g:
            group = g.group(1)
        m = tmx.OBJECT_LINE.match(line)
        if m:
            oid, gid, x, y, w, h, rot = m.groups()
            idx = (int(gid) & tmx.GID_MASK) - compose.ROOM_FIRSTGID
            name = by_index.get(idx, "")
            under = tmx.covered_cells(int(gid), float(x), float(y), int(w), int(h), rot)
            if name.startswith("Room/Walls/"):
                walls.update(under)
                if "_End_" in name or "AngleExt" in name:
                    open_ends.update(under)
            if idx in shade:
                continue
            if name in WOOD_SQUARES and any(cells[cy][cx] == 1 for cx, cy in under):
                flags = int(gid) & ~tmx.GID_MASK
                line = line.replace(f'gid="{gid}"', f'gid="{flags | (compose.ROOM_FIRSTGID + pack.index[BOXES])}"')
                notes.append(f"{path}: the wooden square {oid} on blocked cells is now boxes")
        if line.strip() == "</objectgroup>" and group == "floor" and floor_end is None:
            floor_end = len(kept)
        kept.append(line)
    is_wall = lambda x, y: (x, y) in walls
    is_floor = lambda x, y: cells[y][x] != 1
    # Shadows fall on floor and furniture, and under the wall pieces whose corners are open.
    shaded = lambda x, y: (x, y) not in walls or (x, y) in open_ends
    pieces = compose.thresholds(pack, width, height, is_wall, is_floor)
    pieces += compose.shadows(pack, width, height, is_wall, shaded)
    next_id = int(re.search(r'nextobjectid="(\d+)"', text).group(1))
    new = []
    for p in pieces:
        gid, x, y, rot = p.tiled()
        r = f' rotation="{rot}"' if rot else ""
        new.append(f'   <object id="{next_id}" gid="{gid}" x="{x}" y="{y}" width="{p.w}" height="{p.h}"{r}/>')
        next_id += 1
    if floor_end is None:
        raise SystemExit(f"{path}: no object layer 'floor' in the room group")
    kept[floor_end:floor_end] = new
    out = "\n".join(kept)
    out = re.sub(r'nextobjectid="\d+"', f'nextobjectid="{next_id}"', out, count=1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(out)
    return notes
