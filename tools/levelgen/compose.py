"""Lays the room layer of a level from its cells: which blocked cells are walls and which are
furniture, and where the floor is. Used by levelgen.py for new levels and by its `reshade`
verb for maps made by hand.

Coordinates are (column, row) with rows counted from the top, as Tiled shows them. A picture
is placed by its centre in map pixels (y down) and by where its drawn top and left edges go
(see art/rooms/README.md, "Laying pieces"); `Piece` turns that into a Tiled tile object.
"""

GRID = 64
ROOM_FIRSTGID = 210
FLIP_H = 0x80000000
FLIP_V = 0x40000000

# (where the drawing's top edge goes, where its left edge goes) -> room-file flags
# (turn in quarters clockwise, flipX, flipY), from the table in art/rooms/README.md.
ORIENT = {
    ("top", "left"): (0, 0, 0),
    ("top", "right"): (0, 1, 0),
    ("bottom", "left"): (0, 0, 1),
    ("bottom", "right"): (2, 0, 0),
    ("left", "top"): (1, 0, 0),
    ("right", "bottom"): (3, 0, 0),
    ("right", "top"): (1, 0, 1),
    ("left", "bottom"): (3, 0, 1),
}
# A true turn (no mirror) that puts the drawing's top edge on a side.
TURN_TO = {"top": ("top", "left"), "bottom": ("bottom", "right"), "left": ("left", "bottom"), "right": ("right", "top")}

DIRS = {"L": (-1, 0), "R": (1, 0), "U": (0, -1), "D": (0, 1)}
SIDE = {"L": "left", "R": "right", "U": "top", "D": "bottom"}


class Pack:
    """The room pictures: index in the pack and size in pixels, by path without the leading
    "items/" ("Objs/Sofa.png", "Room/Walls/Walls01/Wall_Center.png")."""

    def __init__(self, pictures_tsv):
        self.index, self.size = {}, {}
        with open(pictures_tsv, encoding="utf-8") as f:
            for line in f:
                if not line.strip() or line.startswith("#"):
                    continue
                i, path, w, h = line.rstrip("\n").split("\t")[:4]
                key = path[len("items/"):]
                self.index[key] = int(i)
                self.size[key] = (int(w), int(h))

    def cells(self, name):
        w, h = self.size[name]
        return w // GRID, h // GRID


class Piece:
    def __init__(self, pack, name, cx, cy, top="top", left="left"):
        self.name = name
        self.idx = pack.index[name]
        self.w, self.h = pack.size[name]
        self.cx, self.cy = cx, cy
        self.turn, self.flip_x, self.flip_y = ORIENT[(top, left)]

    def tiled(self):
        """gid with its flip bits, x, y, rotation of the Tiled tile object (bottom-left aligned)."""
        mirror_x = bool(self.flip_x)
        mirror_y = bool(self.flip_y) != (self.turn % 2 == 1)
        cos, sin = [1, 0, -1, 0][self.turn], [0, 1, 0, -1][self.turn]
        dx, dy = self.w / 2, -self.h / 2
        rx, ry = dx * cos - dy * sin, dx * sin + dy * cos
        gid = ROOM_FIRSTGID + self.idx
        if mirror_x:
            gid |= FLIP_H
        if mirror_y:
            gid |= FLIP_V
        return gid, round(self.cx - rx), round(self.cy - ry), self.turn * 90


def at_cell(pack, name, x, y, cw=1, ch=1, top="top", left="left"):
    """A picture over the cells x..x+cw-1, y..y+ch-1."""
    return Piece(pack, name, (x + cw / 2) * GRID, (y + ch / 2) * GRID, top, left)


class Walls:
    """Chooses a wall piece for every wall cell so that bands join: faces look into the room,
    free-standing runs take their face from the corner they turn at, and a thin wall that
    meets another one ends just before it."""

    def __init__(self, pack, width, height, is_wall):
        self.pack = pack
        self.w, self.h = width, height
        self.wall = is_wall

    def room(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h and not self.wall(x, y)

    def faces(self, x, y):
        return {d for d, (dx, dy) in DIRS.items() if self.room(x + dx, y + dy)}

    def pieces(self, set_name):
        base = f"Room/Walls/{set_name}/"
        kinds = {}
        for y in range(self.h):
            for x in range(self.w):
                if self.wall(x, y):
                    kinds[(x, y)] = self.classify(x, y)
        self.free_facing(kinds)
        out = []
        for (x, y), k in sorted(kinds.items(), key=lambda kv: (kv[0][1], kv[0][0])):
            out.append(self.piece(base, x, y, k, kinds))
        return out, kinds

    def classify(self, x, y):
        f = self.faces(x, y)
        if len(f) == 4:
            return ("free", "H")
        if {"U", "D"} <= f:
            return ("free", "H")
        if {"L", "R"} <= f:
            return ("free", "V")
        if len(f) == 1:
            d = next(iter(f))
            # A wall standing free on both sides that another wall meets from one side stays
            # part of its free run, so the run keeps one face across the junction.
            along = ("U", "D") if d in "LR" else ("L", "R")
            across = {"L", "R"} if d in "LR" else {"U", "D"}
            near = [(x + DIRS[a][0], y + DIRS[a][1]) for a in along]
            if all(self.wall(*n) for n in near) and any(across <= self.faces(*n) for n in near):
                return ("free", "V" if d in "LR" else "H")
            return ("straight", d)
        if len(f) == 2:
            return ("ext", frozenset(f))
        diag = {
            (dx, dy)
            for dx in (-1, 1)
            for dy in (-1, 1)
            if self.room(x + dx, y + dy)
        }
        if len(diag) == 1:
            return ("inner", next(iter(diag)))
        if len(diag) == 2:
            (ax, ay), (bx, by) = sorted(diag)
            if ay == by:
                return ("straight", "D" if ay > 0 else "U")
            if ax == bx:
                return ("straight", "R" if ax > 0 else "L")
        return ("straight", "D")

    def free_facing(self, kinds):
        """Faces of free-standing runs: from a corner at either end, else down / right."""
        for axis, step, default in (("H", (1, 0), "D"), ("V", (0, 1), "R")):
            seen = set()
            for cell, k in sorted(kinds.items()):
                if k != ("free", axis) or cell in seen:
                    continue
                run = [cell]
                while True:
                    n = (run[-1][0] + step[0], run[-1][1] + step[1])
                    if kinds.get(n) == ("free", axis):
                        run.append(n)
                    else:
                        break
                while True:
                    p = (run[0][0] - step[0], run[0][1] - step[1])
                    if kinds.get(p) == ("free", axis):
                        run.insert(0, p)
                    else:
                        break
                seen.update(run)
                facing = None
                for end, beyond in ((run[0], (-step[0], -step[1])), (run[-1], step)):
                    b = (end[0] + beyond[0], end[1] + beyond[1])
                    bk = kinds.get(b)
                    if bk and bk[0] == "ext":
                        # The corner's room side across the run is the run's face.
                        perp = [d for d in bk[1] if (d in "UD") == (axis == "H")]
                        if perp:
                            facing = perp[0]
                    elif bk and bk[0] == "inner":
                        dx, dy = bk[1]
                        facing = ("D" if dy > 0 else "U") if axis == "H" else ("R" if dx > 0 else "L")
                for c in run:
                    kinds[c] = ("free", axis, facing or default)

    def joins(self, kinds, cell, d):
        """True when the wall piece next to cell in direction d continues its bands."""
        n = (cell[0] + DIRS[d][0], cell[1] + DIRS[d][1])
        k = kinds.get(n)
        if k is None:
            return False
        horizontal = d in "LR"
        if k[0] == "free":
            return (k[1] == "H") == horizontal
        if k[0] == "straight":
            return (k[1] in "UD") == horizontal
        return True  # corners join both ways

    def piece(self, base, x, y, k, kinds):
        kind = k[0]
        if kind == "straight":
            return self.center(base, x, y, k[1])
        if kind == "free":
            # A free-standing wall: an end piece where it stops (the first piece when it
            # stops at both ends), else a straight piece.
            axis, face = k[1], k[2]
            if axis == "H":
                first, second, top, left = "L", "R", ("top" if face == "D" else "bottom"), "left"
            else:
                first, second, top, left = "U", "D", ("left" if face == "R" else "right"), "top"
            if not self.joins(kinds, (x, y), first):
                return at_cell(self.pack, base + "Wall_End_Prospective1.png", x, y, top=top, left=left)
            if not self.joins(kinds, (x, y), second):
                return at_cell(self.pack, base + "Wall_End_Prospective2.png", x, y, top=top, left=left)
            return self.center(base, x, y, face)
        if kind == "ext":
            f = k[1]
            # Drawn with the block to the bottom-right (room up and left).
            flags = {frozenset("UL"): ("top", "left"), frozenset("UR"): ("top", "right"),
                     frozenset("DL"): ("bottom", "left"), frozenset("DR"): ("bottom", "right")}
            if f in flags:
                top, left = flags[f]
                return at_cell(self.pack, base + "WallAngleExt.png", x, y, top=top, left=left)
            return self.center(base, x, y, "D")
        dx, dy = k[1]  # inner corner, room diagonally at (dx, dy)
        top = "top" if dy > 0 else "bottom"
        left = "left" if dx > 0 else "right"
        return at_cell(self.pack, base + "WallAngle.png", x, y, top=top, left=left)

    def center(self, base, x, y, face):
        top = {"D": "top", "U": "bottom", "R": "left", "L": "right"}[face]
        left = {"D": "left", "U": "right", "R": "top", "L": "bottom"}[face]
        return at_cell(self.pack, base + "Wall_Center.png", x, y, top=top, left=left)


SHADOW = "Room/Floors/FloorA/WallSide01.png"
SHADOW_START = "Room/Floors/FloorC/WallSide01.png"
SHADOW_CORNER = "Room/Floors/FloorC/WallSide03.png"
SHADOW_ROUND = "Room/Floors/FloorB/WallSide03.png"
THRESHOLD = "Room/Floors/FloorB/WallSide02.png"
SHADE_PICTURES = (SHADOW, SHADOW_START, SHADOW_CORNER, SHADOW_ROUND, THRESHOLD)


def shadows(pack, width, height, is_wall, is_shaded):
    """The walls' shadows, with the light from the top-left: below and right of every wall,
    rounding ends and corners, each piece joining its neighbours. Laid on every cell that
    is_shaded: floor, furniture (small pieces show the floor round them) and the wall cells
    whose pieces leave a corner open (ends, outside corners)."""
    wall = lambda x, y: 0 <= x < width and 0 <= y < height and is_wall(x, y)
    out = []
    for y in range(height):
        for x in range(width):
            if not is_shaded(x, y):
                continue
            n, w, nw = wall(x, y - 1), wall(x - 1, y), wall(x - 1, y - 1)
            if n and w:
                out.append(at_cell(pack, SHADOW_CORNER, x, y))
            elif n:
                out.append(at_cell(pack, SHADOW if nw else SHADOW_START, x, y))
            elif w:
                out.append(at_cell(pack, SHADOW if nw else SHADOW_START, x, y, top="left", left="top"))
            elif nw:
                out.append(at_cell(pack, SHADOW_ROUND, x, y))
    return out


def thresholds(pack, width, height, is_wall, is_floor, widest=2):
    """A sill in every doorway of a straight wall: a gap of one or two floor cells in a line of
    wall at least two cells long on both sides, with floor on both sides of the gap."""
    wall = lambda x, y: 0 <= x < width and 0 <= y < height and is_wall(x, y)
    out = []
    for horizontal in (True, False):
        lines, along = (height, width) if horizontal else (width, height)
        for line in range(1, lines - 1):
            cell = (lambda i: (i, line)) if horizontal else (lambda i: (line, i))
            i = 2
            while i < along - 2:
                if not (wall(*cell(i - 1)) and wall(*cell(i - 2)) and not wall(*cell(i))):
                    i += 1
                    continue
                j = i
                while j < along and not wall(*cell(j)):
                    j += 1
                gap = [cell(k) for k in range(i, j)]
                ok = len(gap) <= widest and j + 1 < along and wall(*cell(j)) and wall(*cell(j + 1))
                for c in gap if ok else []:
                    sides = [(c[0], c[1] - 1), (c[0], c[1] + 1)] if horizontal else [(c[0] - 1, c[1]), (c[0] + 1, c[1])]
                    ok = ok and is_floor(*c) and all(is_floor(*a) for a in sides)
                for c in gap if ok else []:
                    if horizontal:
                        out.append(at_cell(pack, THRESHOLD, c[0], c[1]))
                    else:
                        out.append(at_cell(pack, THRESHOLD, c[0], c[1], top="left", left="top"))
                i = j
    return out
