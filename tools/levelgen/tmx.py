"""Reading and writing the levels' Tiled maps in the convention of levels/README.md: CSV tile
layers `cells` and `objects`, an object layer `routes`, and a group `room` of object layers of
tile objects from room.tsx."""

import re
from xml.sax.saxutils import escape, quoteattr

CELLS_FIRSTGID = 1
OBJECTS_FIRSTGID = 5
GID_MASK = 0x0FFFFFFF


def csv_rows(grid):
    return ",\n".join(",".join(str(v) for v in row) for row in grid)


def write_map(path, width, height, cells, objects, room_layers, routes, properties):
    """cells/objects: rows of kinds (0 = none); room_layers: [(name, [Piece])];
    routes: [(name, closed, [(col, row)])]; properties: [(name, value)]."""
    oid = 1
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" '
           f'width="{width}" height="{height}" tilewidth="64" tileheight="64" infinite="0" '
           f'nextlayerid="{len(room_layers) + 5}" nextobjectid="@NEXT@">']
    if properties:
        out.append(" <properties>")
        for k, v in properties:
            out.append(f"  <property name={quoteattr(k)} value={quoteattr(v)}/>")
        out.append(" </properties>")
    out += [' <tileset firstgid="1" source="../tilesets/cells.tsx"/>',
            ' <tileset firstgid="5" source="../tilesets/objects.tsx"/>',
            ' <tileset firstgid="210" source="../tilesets/room.tsx"/>',
            ' <group id="1" name="room">']
    lid = 2
    for name, pieces in room_layers:
        out.append(f'  <objectgroup id="{lid}" name={quoteattr(name)} draworder="index">')
        lid += 1
        for p in pieces:
            gid, x, y, rot = p.tiled()
            r = f' rotation="{rot}"' if rot else ""
            out.append(f'   <object id="{oid}" gid="{gid}" x="{x}" y="{y}" width="{p.w}" height="{p.h}"{r}/>')
            oid += 1
        out.append("  </objectgroup>")
    out.append(" </group>")
    cell_gids = [[(CELLS_FIRSTGID + k) if k else 0 for k in row] for row in cells]
    obj_gids = [[(OBJECTS_FIRSTGID + k) if k else 0 for k in row] for row in objects]
    out.append(f' <layer id="{lid}" name="cells" width="{width}" height="{height}" opacity="0.5">')
    out.append('  <data encoding="csv">\n' + csv_rows(cell_gids) + "\n</data>")
    out.append(" </layer>")
    out.append(f' <layer id="{lid + 1}" name="objects" width="{width}" height="{height}">')
    out.append('  <data encoding="csv">\n' + csv_rows(obj_gids) + "\n</data>")
    out.append(" </layer>")
    out.append(f' <objectgroup id="{lid + 2}" name="routes" color="#d8433a">')
    for name, closed, points in routes:
        x0, y0 = points[0][0] * 64 + 32, points[0][1] * 64 + 32
        rel = " ".join(f"{(c * 64 + 32) - x0},{(r * 64 + 32) - y0}" for c, r in points)
        shape = "polygon" if closed else "polyline"
        out.append(f'  <object id="{oid}" name={quoteattr(name)} x="{x0}" y="{y0}">')
        out.append(f'   <{shape} points="{rel}"/>')
        out.append("  </object>")
        oid += 1
    out.append(" </objectgroup>")
    out.append("</map>")
    text = "\n".join(out).replace("@NEXT@", str(oid)) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read_layer(text, name, firstgid):
    m = re.search(r'<layer[^>]*name="%s".*?<data encoding="csv">(.*?)</data>' % name, text, re.S)
    rows = []
    for line in m.group(1).strip().splitlines():
        vals = [int(v) for v in line.strip().strip(",").split(",") if v.strip()]
        rows.append([(v & GID_MASK) - firstgid if v else 0 for v in vals])
    return rows


OBJECT_LINE = re.compile(r'^\s*<object id="(\d+)" gid="(\d+)" x="([-\d.]+)" y="([-\d.]+)" width="(\d+)" height="(\d+)"(?: rotation="([-\d.]+)")?/>\s*$')


def covered_cells(gid, x, y, w, h, rot):
    """Cells under a tile object (bottom-left aligned, turned clockwise about (x, y))."""
    turn = int(round(float(rot or 0) / 90)) % 4
    cos, sin = [1, 0, -1, 0][turn], [0, 1, 0, -1][turn]
    corners = []
    for dx, dy in ((0, 0), (w, 0), (0, -h), (w, -h)):
        corners.append((x + dx * cos - dy * sin, y + dx * sin + dy * cos))
    x0, x1 = min(c[0] for c in corners), max(c[0] for c in corners)
    y0, y1 = min(c[1] for c in corners), max(c[1] for c in corners)
    return [(cx, cy) for cy in range(int(y0) // 64, int(y1) // 64) for cx in range(int(x0) // 64, int(x1) // 64)]
