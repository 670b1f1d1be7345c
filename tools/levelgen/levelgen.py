#!/usr/bin/env python3
"""Makes the Tiled maps of worlds 3 to 11 from the short descriptions in worlds.py, and lays
wall shadows again on maps made by hand.

  levelgen.py build [W[-L] ...]      write levels/world<W>/lev<W>-<L>.tmx (all, a world, a level)
  levelgen.py build --fair W-L ...   the same, keeping a layout only when the game's solver, playing
                                     the real game, finds a run a person can play (it writes the
                                     level's .solution too); needs a build (build/leveltool,
                                     build/crumbtrail; LEVELGEN_BUILD names another build folder)
  levelgen.py show W-L               print the level's map as text and its plan, with every walk
                                     of it (its cells, and when the mouse leaves)
  levelgen.py reshade FILE.tmx ...   lay the wall shadows and doorway sills of maps again
  levelgen.py table [W ...]          a table of the levels as written: size, cats, items, plan
  sheet.sh W OUT.png                 a contact sheet of a world's baked rooms, to look at

The maps it writes are the level sources: they are committed and edited in Tiled afterwards;
running the generator again overwrites them, so only do that for levels nobody has touched.

A description (worlds.py) gives a level's size, how many times the room is split by inner
walls, the cats, the cheeses and the things of its world (tubes, oil, slow floor, spikes,
hiding places, pickups) and a seed. From it the generator:

1. lays the room: outer walls, inner walls splitting it into rooms joined by doorways (or not
   at all, where tubes must carry the mouse), short free walls for cover, furniture of the
   world's theme against the walls and standing free, never closing a way;
2. places the mouse, the door far from it, big and small cheeses spread out, cats on patrol
   routes (a straight walk that turns back, or a loop round furniture), hiding places near
   the routes, tubes in niches between two small pieces of furniture, and the world's traps;
   no cat's route has a line of sight to the mouse's start, so the player can always wait there,
   and the start is never where the camera shows it under the HUD;
3. plays it roughly (sim.py): a mouse walking at 110 units/s must find an order of the
   cheeses, waits and hiding places that takes it to the door unseen within the world's
   time, with slack; a straight stroke from the mouse to each big cheese and the door must
   leave a small cheese uneaten. A layout that fails is laid again from the next seed;
4. composes the room layer (compose.py): the floor picture of the room's size, soft wall
   shadows, doorway sills, rugs on open floor, wall pieces chosen so their bands join,
   windows and pictures on the walls, furniture over exactly the cells it blocks, honey on
   slow floor;
5. writes the map with the plan it found as the map property "route" (cells as Tiled shows
   them, column and row from the top), for whoever writes the level's solution.
"""

import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import compose  # noqa: E402
import gamefacts  # noqa: E402
import reshade  # noqa: E402
import sim  # noqa: E402
import tmx  # noqa: E402
import worlds  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
PACK = compose.Pack(os.path.join(ROOT, "art", "rooms", "pictures.tsv"))

K = gamefacts.KINDS
CHEESE, BIG, DOOR, START = K["Cheese"], K["BigCheese"], K["Door"], K["MouseStart"]
TUBES = (K["GreenTube"], K["BlueTube"], K["RedTube"], K["YellowTube"])
HIDES = (K["Vase"], K["Plant"])
HERO, BLACK, ROBOT = K["HeroCatStart"], K["BlackCatStart"], K["RobotKittenStart"]
FLOORS = {
    (15, 10): ["Floor01", "Floor02", "Floor03", "Floor05"],
    (20, 13): ["Floor01", "Floor02", "Floor03", "Floor04"],
    (24, 16): ["Floor01", "Floor02", "Floor03", "Floor04", "Floor05"],
    (30, 20): ["Floor11", "Floor12", "Floor13", "Floor14", "Floor15"],
}
FLOOR_FOLDER = {(15, 10): "FloorA", (20, 13): "FloorB", (24, 16): "FloorC", (30, 20): "FloorC"}
TUBE_NAMES = {104: "green", 105: "blue", 106: "red", 107: "yellow"}


time_limit = gamefacts.time_limit


class Layout:
    """One attempt at a level: cells, furniture, items and routes."""

    def __init__(self, desc, theme, world, seed):
        self.d, self.theme, self.world = desc, theme, world
        self.rnd = random.Random(seed)
        self.W, self.H = desc["size"]
        self.wall = set()
        self.furn = {}  # cell -> block id
        self.blocks = []  # (x, y, w, h, picture, top, left)
        self.items = {}
        self.slow = set()
        self.routes = []  # (name, closed, points, cat kind)
        self.gaps = set()  # doorway cells
        self.regions = []
        self.tube_sites = []
        self.reserved = set()  # tube cells and the cells in front of them

    # -- cells --------------------------------------------------------------------------
    def inside(self, c):
        return 0 <= c[0] < self.W and 0 <= c[1] < self.H

    def blocked(self, c):
        return not self.inside(c) or c in self.wall or c in self.furn

    def floor_cells(self):
        return [(x, y) for y in range(self.H) for x in range(self.W) if not self.blocked((x, y))]

    def components(self):
        cells = set(self.floor_cells())
        comps = []
        while cells:
            first = cells.pop()
            comp, todo = {first}, [first]
            while todo:
                x, y = todo.pop()
                for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if n in cells:
                        cells.remove(n)
                        comp.add(n)
                        todo.append(n)
            comps.append(comp)
        return comps

    # -- walls --------------------------------------------------------------------------
    def build_walls(self):
        for x in range(self.W):
            self.wall |= {(x, 0), (x, self.H - 1)}
        for y in range(self.H):
            self.wall |= {(0, y), (self.W - 1, y)}
        splits = self.d.get("split", 0)
        sealed = self.d.get("sealed", 0)
        leaves = [(1, 1, self.W - 2, self.H - 2)]
        for i in range(splits):
            leaves.sort(key=lambda r: -(r[2] - r[0] + 1) * (r[3] - r[1] + 1))
            for k, r in enumerate(leaves):
                parts = self.split(r, seal=i < sealed)
                if parts:
                    leaves[k:k + 1] = parts
                    break
        self.regions = leaves
        for _ in range(self.d.get("cover", 0)):
            self.add_cover()

    def split(self, r, seal):
        x0, y0, x1, y1 = r
        w, h = x1 - x0 + 1, y1 - y0 + 1
        vertical = w > h * 1.3 or (not h > w * 1.3 and self.rnd.random() < 0.5)
        span = w if vertical else h
        if span < 7:
            vertical = not vertical
            span = w if vertical else h
            if span < 7:
                return None
        for _ in range(20):
            p = self.rnd.randint((x0 if vertical else y0) + 3, (x1 if vertical else y1) - 3)
            if vertical:
                ends = [(p + k, y0 - 1) for k in (-1, 0, 1)] + [(p + k, y1 + 1) for k in (-1, 0, 1)]
            else:
                ends = [(x0 - 1, p + k) for k in (-1, 0, 1)] + [(x1 + 1, p + k) for k in (-1, 0, 1)]
            if all(e in self.wall for e in ends):
                break
        else:
            return None
        line = [(p, y) for y in range(y0, y1 + 1)] if vertical else [(x, p) for x in range(x0, x1 + 1)]
        self.wall |= set(line)
        if not seal:
            doors = 1 if len(line) < 9 else 2
            slots = list(range(2, len(line) - 3))
            self.rnd.shuffle(slots)
            used = []
            for s in slots:
                if len(used) == doors:
                    break
                width = 1 if self.rnd.random() < 0.5 else 2
                if any(abs(s - u) < 4 for u in used) or s + width > len(line) - 1:
                    continue
                used.append(s)
                for k in range(width):
                    self.wall.discard(line[s + k])
                    self.gaps.add(line[s + k])
        if vertical:
            return [(x0, y0, p - 1, y1), (p + 1, y0, x1, y1)]
        return [(x0, y0, x1, p - 1), (x0, p + 1, x1, y1)]

    def add_cover(self):
        """A short free-standing wall in a large room, clear of every other wall."""
        big = [r for r in self.regions if r[2] - r[0] >= 6 and r[3] - r[1] >= 5]
        if not big:
            return
        for _ in range(30):
            x0, y0, x1, y1 = self.rnd.choice(big)
            length = self.rnd.randint(2, 4)
            horizontal = self.rnd.random() < 0.5
            x = self.rnd.randint(x0 + 2, x1 - 2 - (length - 1 if horizontal else 0))
            y = self.rnd.randint(y0 + 2, y1 - 2 - (0 if horizontal else length - 1))
            cells = [(x + k, y) if horizontal else (x, y + k) for k in range(length)]
            ring = {(cx + dx, cy + dy) for cx, cy in cells for dx in (-2, -1, 0, 1, 2) for dy in (-2, -1, 0, 1, 2)}
            if any(c in self.wall or c in self.gaps or not self.inside(c) for c in ring):
                continue
            self.wall |= set(cells)
            return

    # -- furniture ----------------------------------------------------------------------
    def near_gap(self, c):
        return any((c[0] + dx, c[1] + dy) in self.gaps for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    def try_block(self, x, y, w, h, picture, top, left):
        cells = [(x + i, y + j) for i in range(w) for j in range(h)]
        if any(self.blocked(c) or c in self.items or c in self.reserved or self.near_gap(c) for c in cells):
            return False
        before = len(self.components())
        for c in cells:
            self.furn[c] = len(self.blocks)
        if len(self.components()) > before or self.pockets():
            for c in cells:
                del self.furn[c]
            return False
        self.blocks.append((x, y, w, h, picture, top, left))
        return True

    def pockets(self):
        """A floor cell shut in on three sides makes a nook nobody needs; keep the floor open."""
        for c in self.floor_cells():
            if c in self.gaps:
                continue
            x, y = c
            closed = sum(self.blocked(n) for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)))
            if closed >= 3 and not any(c == t for t, _ in self.tube_sites):
                return True
        return False

    def furnish(self):
        want = self.d.get("furniture", 3 + 2 * len(self.regions))
        placed, tries = 0, 0
        while placed < want and tries < 400:
            tries += 1
            x0, y0, x1, y1 = self.rnd.choice(self.regions)
            if self.rnd.random() < 0.6:
                picture = self.rnd.choice(self.theme["against"])
                pw, ph = PACK.cells(picture)
                side = self.rnd.choice("UDLR")
                if side in "UD":
                    w, h = pw, ph
                    x = self.rnd.randint(x0, max(x0, x1 - w + 1))
                    y = y0 if side == "U" else y1 - h + 1
                else:
                    w, h = ph, pw
                    y = self.rnd.randint(y0, max(y0, y1 - h + 1))
                    x = x0 if side == "L" else x1 - w + 1
                # Stands with its back to a wall: every cell along that side touches one.
                back = {"U": [(x + i, y - 1) for i in range(w)], "D": [(x + i, y + h) for i in range(w)],
                        "L": [(x - 1, y + j) for j in range(h)], "R": [(x + w, y + j) for j in range(h)]}[side]
                if not all(b in self.wall for b in back):
                    continue
                top, left = compose.TURN_TO[compose.SIDE[side]]
            else:
                picture = self.rnd.choice(self.theme["free"])
                pw, ph = PACK.cells(picture)
                turned = pw != ph and self.rnd.random() < 0.4
                w, h = (ph, pw) if turned else (pw, ph)
                if x1 - x0 + 1 < w + 4 or y1 - y0 + 1 < h + 4:
                    continue
                x = self.rnd.randint(x0 + 2, x1 - w - 1)
                y = self.rnd.randint(y0 + 2, y1 - h - 1)
                ring = [(x + i, y + j) for i in range(-1, w + 1) for j in range(-1, h + 1)]
                if any(self.blocked(c) for c in ring):
                    continue
                top, left = ("left", "bottom") if turned else ("top", "left")
            if self.try_block(x, y, w, h, picture, top, left):
                placed += 1

    # -- tubes --------------------------------------------------------------------------
    def tube_site(self, comp):
        """A cell against a wall in comp, with room for a small piece of furniture on either
        side and three free cells in front (where the tube lets the mouse out)."""
        cells = list(comp)
        self.rnd.shuffle(cells)
        for c in cells:
            x, y = c
            for back, flanks, front in (
                ((x, y - 1), [(x - 1, y), (x + 1, y)], [(x, y + k) for k in (1, 2, 3)]),
                ((x, y + 1), [(x - 1, y), (x + 1, y)], [(x, y - k) for k in (1, 2, 3)]),
                ((x - 1, y), [(x, y - 1), (x, y + 1)], [(x + k, y) for k in (1, 2, 3)]),
                ((x + 1, y), [(x, y - 1), (x, y + 1)], [(x - k, y) for k in (1, 2, 3)]),
            ):
                if back not in self.wall or c in self.gaps or self.near_gap(c):
                    continue
                if not all(f in comp and f not in self.items and f not in self.reserved and not self.near_gap(f)
                           for f in flanks):
                    continue
                if c in self.reserved or not all(f in comp and f not in self.items for f in front):
                    continue
                # The flanks must themselves stand against the same wall.
                if not all((f[0] + back[0] - x, f[1] + back[1] - y) in self.wall for f in flanks):
                    continue
                placed = []
                ok = True
                for f in flanks:
                    picture = self.rnd.choice(self.theme["small"])
                    side = "U" if back[1] < y else "D" if back[1] > y else "L" if back[0] < x else "R"
                    top, left = compose.TURN_TO[compose.SIDE[side]]
                    before = len(self.components())
                    self.furn[f] = len(self.blocks)
                    if len(self.components()) > before:
                        del self.furn[f]
                        ok = False
                        break
                    self.blocks.append((f[0], f[1], 1, 1, picture, top, left))
                    placed.append(f)
                if not ok:
                    for f in placed:
                        del self.furn[f]
                        self.blocks.pop()
                    continue
                self.reserved |= set(front) | {c}
                return c, front[-1]
        return None

    def lay_tubes(self):
        """Tubes join the rooms that no doorway joins, and add the extra networks asked for."""
        colours = list(TUBES)
        self.rnd.shuffle(colours)
        comps = self.components()
        start_comp = max(comps, key=len)
        joined = [start_comp]
        rest = [c for c in comps if c is not start_comp and len(c) > 6]
        colour_i = 0
        while rest:
            comp = rest.pop(0)
            colour = colours[colour_i % len(colours)]
            colour_i += 1
            a = self.tube_site(self.rnd.choice(joined) - set(self.items))
            b = self.tube_site(comp - set(self.items))
            if not a or not b:
                return False
            for t, _ in (a, b):
                self.items[t] = colour
                self.tube_sites.append((t, colour))
            joined.append(comp)
        for _ in range(self.d.get("tubes", 0)):
            colour = colours[colour_i % len(colours)]
            colour_i += 1
            count = self.rnd.choice((2, 2, 3))
            sites = []
            for k in range(count):
                comp = self.rnd.choice(joined)
                s = self.tube_site(comp - set(self.items))
                if s:
                    self.items[s[0]] = colour
                    self.tube_sites.append((s[0], colour))
                    sites.append(s)
            if len(sites) == 1:
                del self.items[sites[0][0]]
                self.tube_sites.pop()
        return True

    # -- items --------------------------------------------------------------------------
    def distances(self, start):
        world = self.sim_world([])
        dist = {start: 0}
        todo = [start]
        for c in todo:
            for n, _ in world.neighbours(c):
                if n not in dist:
                    dist[n] = dist[c] + 1
                    todo.append(n)
            if c in world.tubes:
                kind = world.tubes[c][0]
                for t, (k, ex) in world.tubes.items():
                    # A tube whose exit found no free cell leads nowhere.
                    if k == kind and ex is not None and ex not in dist:
                        dist[ex] = dist[c] + 3
                        todo.append(ex)
        return dist

    def spread(self, count, candidates, avoid, min_gap):
        chosen = []
        cands = list(candidates)
        self.rnd.shuffle(cands)
        for _ in range(count):
            best, best_d = None, -1
            for c in cands[:80]:
                if c in self.items or c in chosen:
                    continue
                d = min([math.dist(c, o) for o in chosen + avoid] or [99])
                d += self.rnd.random() * 1.5
                if d > best_d:
                    best, best_d = c, d
            if best is None or best_d < min_gap:
                break
            chosen.append(best)
            cands.remove(best)
            self.rnd.shuffle(cands)
        return chosen

    def place_items(self):
        d = self.d
        floor = [c for c in self.floor_cells() if c not in self.items and c not in self.gaps]
        corners = [(1, 1), (self.W - 2, 1), (1, self.H - 2), (self.W - 2, self.H - 2)]
        corner = self.rnd.choice(corners)
        # Every cell draws its share of chance first, so that leaving out the cells under the
        # HUD changes nothing for a level whose start was clear of it anyway.
        keys = {c: math.dist(c, corner) + self.rnd.random() for c in floor}
        clear = [c for c in floor if not under_hud(self.W, self.H, c, d.get("big", 1))]
        if not clear:
            raise LayoutError("every start lies under the HUD")
        start = min(clear, key=keys.get)
        self.items[start] = START
        dist = self.distances(start)
        reach = [c for c in floor if c in dist and c != start]
        edge = [c for c in reach if any(n in self.wall for n in ((c[0], c[1] - 1), (c[0], c[1] + 1)))
                and c not in self.items and not self.near_gap(c)]
        far = sorted(edge, key=lambda c: -dist[c])
        door = far[self.rnd.randint(0, min(3, len(far) - 1))]
        self.items[door] = DOOR
        far_cells = sorted((c for c in reach if c not in self.items), key=lambda c: -dist[c])
        far_cells = far_cells[: max(4, len(far_cells) * 2 // 3)]
        bigs = self.spread(d.get("big", 1), far_cells, [start, door], 3)
        for c in bigs:
            self.items[c] = BIG
        self.start, self.door, self.bigs = start, door, bigs
        # Cats first, so the cheeses can be put where the cats walk.
        self.place_cats(start)
        open_cells = [c for c in reach if c not in self.items and math.dist(c, start) > 2.5]
        cheeses = self.spread(d.get("cheese", 6), open_cells, [start, door] + bigs, 2.5)
        for c in cheeses:
            self.items[c] = CHEESE
        self.cheeses = cheeses
        self.place_hides(d.get("hide", 0), start)
        self.place_traps(start)
        for kind in d.get("pickups", []):
            spot = self.spread(1, [c for c in open_cells if c not in self.items], [start] + cheeses, 2)
            if spot:
                self.items[spot[0]] = kind
        return True

    def route_cells(self):
        return {c for _, _, pts, _ in self.routes for c in self.line_cells(pts)}

    def line_cells(self, pts):
        out = []
        for a, b in zip(pts, pts[1:] + ([pts[0]] if len(pts) > 2 else [])):
            n = max(abs(b[0] - a[0]), abs(b[1] - a[1]))
            for k in range(n + 1):
                out.append((a[0] + (b[0] - a[0]) * k // max(n, 1), a[1] + (b[1] - a[1]) * k // max(n, 1)))
        return out

    def place_cats(self, start):
        kinds = [HERO] * self.d.get("hero", 0) + [BLACK] * self.d.get("black", 0) + [ROBOT] * self.d.get("robot", 0)
        taken = set()
        for i, kind in enumerate(kinds):
            options = self.route_options(start, taken)
            if not options:
                raise LayoutError("no room for a cat's route")
            pts, closed = self.rnd.choice(options[:12])
            cells = self.line_cells(pts)
            taken |= {(x + dx, y + dy) for x, y in cells for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
            name = {HERO: "hero", BLACK: "black cat", ROBOT: "kitten"}[kind] + f" {i + 1}"
            self.routes.append((name, closed, pts, kind))
            self.items[pts[0]] = kind

    def route_options(self, start, taken, hidden_start=True):
        floor = set(self.floor_cells())
        out = []
        loops_wanted = self.d.get("loops", 0.3)
        sight = sim.World(self.W, self.H, set(self.wall) | set(self.furn), set(), {}, [], {})
        around = [(start[0] + dx, start[1] + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        around = [c for c in around if c in floor]

        def ok(cells):
            # No cat may see the mouse where it starts, whatever the moment it begins.
            return all(c in floor and c not in taken and math.dist(c, start) > 4 for c in cells) and \
                not any(c in self.items and self.items[c] not in (CHEESE,) for c in cells) and \
                (not hidden_start or all(sight.sight_blocked(c, a) for c in cells for a in around))

        # Straight walks that turn back.
        for y in range(1, self.H - 1):
            for x in range(1, self.W - 1):
                for dx, dy in ((1, 0), (0, 1)):
                    for length in range(4, 11):
                        cells = [(x + dx * k, y + dy * k) for k in range(length)]
                        if ok(cells):
                            out.append(([cells[0], cells[-1]], False))
        # L-shaped walks.
        for (pts, _) in list(out):
            if self.rnd.random() < 0.05:
                a, b = pts
                for turn in (3, 4, 5):
                    if a[1] == b[1]:
                        c = (b[0], b[1] + turn)
                    else:
                        c = (b[0] + turn, b[1])
                    if ok(self.line_cells([b, c])[1:]):
                        out.append(([a, b, c], False))
                        break
        # Loops round furniture or free walls.
        loops = []
        for y0 in range(1, self.H - 3):
            for x0 in range(1, self.W - 3):
                for w in range(3, 9):
                    for h in range(3, 7):
                        pts = [(x0, y0), (x0 + w - 1, y0), (x0 + w - 1, y0 + h - 1), (x0, y0 + h - 1)]
                        ring = self.line_cells(pts)
                        if not ok(ring):
                            continue
                        inner = [(x, y) for x in range(x0 + 1, x0 + w - 1) for y in range(y0 + 1, y0 + h - 1)]
                        if any(self.blocked(c) for c in inner):
                            loops.append((pts, True))
        self.rnd.shuffle(out)
        self.rnd.shuffle(loops)
        # Prefer walks that pass near cheese-worthy places: far from the start.
        out.sort(key=lambda o: -min(math.dist(o[0][0], start), math.dist(o[0][-1], start)) * self.rnd.random())
        if loops and self.rnd.random() < loops_wanted:
            return loops + out
        return out + loops

    def place_hides(self, n, start):
        near = []
        for _, _, pts, _ in self.routes:
            cells = self.line_cells(pts)
            for c in self.floor_cells():
                if c in self.items or c in self.gaps or c in cells:
                    continue
                d = min(math.dist(c, r) for r in cells)
                snug = sum(self.blocked(n) for n in ((c[0] + 1, c[1]), (c[0] - 1, c[1]), (c[0], c[1] + 1), (c[0], c[1] - 1)))
                if 1.5 <= d <= 4 and snug >= 1:
                    near.append(c)
        spots = self.spread(n, near or [c for c in self.floor_cells() if c not in self.items], [start], 3)
        for c in spots:
            self.items[c] = self.rnd.choice(HIDES)

    def place_traps(self, start):
        d = self.d
        route = self.route_cells()
        opens = [c for c in self.floor_cells() if c not in self.items and math.dist(c, start) > 3]
        # Slow floor: patches of honey.
        for _ in range(d.get("slow", 0)):
            for _ in range(30):
                x, y = self.rnd.choice(opens)
                w, h = self.rnd.choice(((2, 2), (3, 2), (2, 3), (3, 3)))
                cells = [(x + i, y + j) for i in range(w) for j in range(h)]
                if all(c in opens and c not in self.items and c not in self.gaps for c in cells):
                    self.slow |= set(cells)
                    break
        for kind, key in ((139, "oil"), (138, "traps"), (140, "holes")):
            for _ in range(d.get(key, 0)):
                cands = [c for c in opens if c not in self.items and c not in self.slow and c not in self.gaps
                         and c not in route and not self.near_item(c)]
                if cands:
                    self.items[self.rnd.choice(cands)] = kind
        spikes = d.get("spikes", 0)
        gap_cells = [c for c in self.gaps if c not in self.items]
        self.rnd.shuffle(gap_cells)
        corridor = [c for c in opens if c not in self.items and self.corridor(c)]
        self.rnd.shuffle(corridor)
        for c in (gap_cells + corridor)[:spikes]:
            self.items[c] = self.rnd.choice((141, 142))
        for _ in range(d.get("arrows", 0)):
            cands = [c for c in opens if c not in self.items and c not in self.gaps]
            self.rnd.shuffle(cands)
            for c in cands:
                x, y = c
                if (x, y - 1) in self.wall and not self.blocked((x, y + 1)):
                    self.items[c] = 156
                elif (x, y + 1) in self.wall and not self.blocked((x, y - 1)):
                    self.items[c] = 153
                elif (x - 1, y) in self.wall and not self.blocked((x + 1, y)):
                    self.items[c] = 154
                elif (x + 1, y) in self.wall and not self.blocked((x - 1, y)):
                    self.items[c] = 155
                else:
                    continue
                break

    def near_item(self, c):
        return any(self.items.get((c[0] + dx, c[1] + dy)) in (CHEESE, BIG, DOOR, START) + TUBES
                   for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    def corridor(self, c):
        x, y = c
        return (self.blocked((x - 1, y)) and self.blocked((x + 1, y))) or (self.blocked((x, y - 1)) and self.blocked((x, y + 1)))

    # -- judging ------------------------------------------------------------------------
    def sim_world(self, cats):
        blocked = set(self.wall) | set(self.furn)
        tubes = {}
        for c, kind in self.items.items():
            if kind in TUBES:
                tubes[c] = (kind, tube_exit(c, lambda q: q in blocked or not self.inside(q)))
        return sim.World(self.W, self.H, blocked, self.slow, dict(self.items), cats, tubes)

    def judge(self):
        limit = time_limit(self.world)
        hides = [c for c, k in self.items.items() if k in HIDES]
        targets = self.cheeses + self.bigs
        results = []
        variants = [False, True] if any(closed for _, closed, _, _ in self.routes) else [False]
        for reverse in variants:
            cats = [sim.Cat(kind, pts, closed, reverse) for _, closed, pts, kind in self.routes]
            world = self.sim_world(cats)
            orders = [self.nearest_order(world, targets, k) for k in range(4)]
            found = sim.plan(world, self.start, [], self.door, hides, limit * 0.7, [[]]) if not targets else \
                sim.plan(world, self.start, targets, self.door, hides, limit * 0.7, orders)
            if not found:
                return None
            results.append(found)
        return results[0]

    def nearest_order(self, world, targets, k):
        rnd = random.Random(k)
        left, here, order = list(targets), self.start, []
        while left:
            left.sort(key=lambda c: math.dist(c, here) + (rnd.random() * 3 if k else 0))
            nxt = left.pop(0)
            order.append(nxt)
            here = nxt
        # Big cheeses last, when they lie near the door.
        return order

    def tubes_lead_out(self):
        blocked = lambda q: not self.inside(q) or self.blocked(q)
        for c, kind in self.items.items():
            if kind in TUBES:
                ex = tube_exit(c, blocked)
                if ex is None or blocked(ex) or c[0] in (0, self.W - 1) or c[1] in (0, self.H - 1):
                    return False
        return sum(1 for k in self.items.values() if k in TUBES) != 1 and all(
            sum(1 for k in self.items.values() if k == t) != 1 for t in TUBES)

    def straight_stroke_fails(self):
        pts = [self.start] + self.bigs + [self.door]
        for c in self.cheeses:
            if all(seg_dist(c, a, b) > 1.0 for a, b in zip(pts, pts[1:])):
                return True
        return False


class LayoutError(Exception):
    pass


def seg_dist(p, a, b):
    ax, ay, bx, by, px, py = *a, *b, *p
    l2 = (bx - ax) ** 2 + (by - ay) ** 2
    t = 0 if l2 == 0 else max(0, min(1, ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / l2))
    return math.dist(p, (ax + t * (bx - ax), ay + t * (by - ay)))


# The HUD as the game lays it out on the 960 x 640 screen (Classes/hud/Gui), y up: the boxes of
# the pictures and texts that show during play, and the round pause button. The mouse's picture
# (its box around the centre of its cell) must meet none of them. tests/hud_start_test.cpp
# checks the drawn frame of every level, pixel by pixel.
SCREEN_W, SCREEN_H, TILE = 960, 640, 64
HUD_POINTS = (375, 570, 580, 630)  # plate and star icon
HUD_TIMER = (710, 570, 910, 630)  # plate and stopwatch
PAUSE_CENTRE, PAUSE_RADIUS = (51, 48), 48
MOUSE_BOX = (-16, -8, 20, 58)


def hud_boxes(bigs):
    """The cheese icons (one per big cheese, a quarter of their width apart from x = 50), the
    points and the timer."""
    icons = (50 + 12 - 22, 582, 50 + 12 * bigs + 22, 616)
    return [icons, HUD_POINTS, HUD_TIMER]


def on_screen(W, H, c):
    """Where the level's camera shows the centre of cell c (rows from the top) at the start:
    a room that fits is centred; a larger one follows the mouse inside the room's bounds."""
    mx, my = c[0] * TILE, (H - 1 - c[1]) * TILE
    h = TILE // 2
    if W * TILE <= SCREEN_W and H * TILE <= SCREEN_H:
        return mx + SCREEN_W / 2 - W * h + h, my + SCREEN_H / 2 - H * h + h

    def axis(m, room, screen):
        low, high = screen - (room - 2 * h), h
        return m + ((low + high) / 2 if low > high else min(max(screen / 2 - m, low), high))

    return axis(mx, W * TILE, SCREEN_W), axis(my, H * TILE, SCREEN_H)


def under_hud(W, H, c, bigs):
    x, y = on_screen(W, H, c)
    box = (x + MOUSE_BOX[0], y + MOUSE_BOX[1], x + MOUSE_BOX[2], y + MOUSE_BOX[3])
    if any(box[0] < b[2] and b[0] < box[2] and box[1] < b[3] and b[1] < box[3] for b in hud_boxes(bigs)):
        return True
    near = (min(max(PAUSE_CENTRE[0], box[0]), box[2]), min(max(PAUSE_CENTRE[1], box[1]), box[3]))
    return math.dist(near, PAUSE_CENTRE) < PAUSE_RADIUS


def tube_exit(c, blocked):
    """Where the game lets the mouse out of a tube (rows from the top here)."""
    x, y = c
    if blocked((x - 1, y)) and blocked((x + 1, y)):
        return (x, y - 3) if blocked((x, y + 1)) else (x, y + 3)
    if blocked((x, y - 1)) and blocked((x, y + 1)):
        return (x + 3, y) if blocked((x - 1, y)) else (x - 3, y)
    return None


def make(world, level, desc, theme, accept=None, attempts=60):
    base = desc.get("seed", world * 100 + level)
    for attempt in range(attempts):
        seed = base * 1000 + attempt
        lay = Layout(desc, theme, world, seed)
        try:
            lay.build_walls()
            if not lay.lay_tubes():
                continue
            lay.furnish()
            lay.place_items()
        except (LayoutError, ValueError, IndexError):
            continue
        if lay.d.get("sealed") and len(lay.components()) < 2:
            continue
        if not lay.straight_stroke_fails() or not lay.tubes_lead_out():
            continue
        found = lay.judge()
        if not found:
            continue
        if accept and not accept(lay, found, seed):
            continue
        return lay, found, seed
    raise SystemExit(f"lev{world}-{level}: no fair layout found from seed {base}")


def plan_text(lay, found):
    seconds, steps = found
    words = []
    names = {CHEESE: "cheese", BIG: "big cheese", DOOR: "door"}
    for s in steps:
        if s[0] == "leg":
            continue
        if s[0] == "wait":
            words.append(f"wait {s[1]:g} s at {s[2][0]},{s[2][1]}")
        elif s[0] == "hide":
            kind = "vase" if lay.items.get(s[1]) == 136 else "plant"
            words.append(f"hide in the {kind} {s[1][0]},{s[1][1]}" + (f" {s[2]:g} s" if s[2] else ""))
        elif s[0] == "tube":
            words.append(f"{TUBE_NAMES[lay.items[s[1]]]} tube {s[1][0]},{s[1][1]} out at {s[2][0]},{s[2][1]}")
        else:
            words.append(f"{names.get(lay.items.get(s[1]), 'cell')} {s[1][0]},{s[1][1]}")
    return f"from the start {lay.start[0]},{lay.start[1]}: " + "; ".join(words) + f" (about {seconds:.0f} s)"


def compose_room(lay, world, level):
    W, H = lay.W, lay.H
    theme = lay.theme
    # The room's own draws (floor, rugs, things on the walls) follow the level's place in its
    # world, or "room" in its description when the level has moved from where it was made.
    rnd = random.Random(lay.d.get("room", world * 100 + level))
    folder = FLOOR_FOLDER[(W, H)]
    floor_name = theme["floors"].get((W, H)) or rnd.choice(FLOORS[(W, H)])
    floor = compose.Piece(PACK, f"Room/Floors/{folder}/{floor_name}.png", W * 32, H * 32)
    is_wall = lambda x, y: (x, y) in lay.wall
    walls = compose.Walls(PACK, W, H, is_wall)
    wall_pieces, kinds = walls.pieces(theme["walls"])
    open_end = {c for c, k in kinds.items() if k[0] in ("ext", "free")}
    is_floor = lambda x, y: (x, y) not in lay.wall and (x, y) not in lay.furn
    shaded = lambda x, y: (x, y) not in lay.wall or (x, y) in open_end
    under = [floor]
    # Rugs on open floor, clear of walls and furniture.
    rugs = 0
    for name in rnd.sample(theme["rugs"], len(theme["rugs"])):
        if rugs >= theme.get("rug_count", 1) + (W * H) // 300:
            break
        cw, ch = PACK.cells(name)
        for _ in range(60):
            turned = cw != ch and rnd.random() < 0.3
            w, h = (ch, cw) if turned else (cw, ch)
            x, y = rnd.randint(2, W - w - 2), rnd.randint(2, H - h - 2)
            cells = [(x + i, y + j) for i in range(-1, w + 1) for j in range(-1, h + 1)]
            if all(is_floor(*c) and lay.items.get(c) not in TUBES and c not in lay.slow for c in cells):
                under.append(compose.at_cell(PACK, name, x, y, w, h, *(("left", "top") if turned else ("top", "left"))))
                rugs += 1
                for c in cells:
                    lay.furn.setdefault(c, -1)  # keep the next rug off this one
                break
    for c in [c for c, b in lay.furn.items() if b == -1]:
        del lay.furn[c]
    for c in sorted(lay.slow):
        under.append(compose.at_cell(PACK, "Objs/SlowFloor.png", c[0], c[1]))
    for name in theme.get("decor", []):
        cw, ch = PACK.cells(name)
        for _ in range(40):
            x, y = rnd.randint(1, W - cw - 1), rnd.randint(1, H - ch - 1)
            cells = [(x + i, y + j) for i in range(cw) for j in range(ch)]
            if all(is_floor(*c) for c in cells):
                under.append(compose.at_cell(PACK, name, x, y, cw, ch))
                break
    if "Objs/Web.png" in theme.get("corners", []):
        for (x, y) in ((1, 1),):
            if is_floor(1, 1) and is_floor(2, 1) and is_floor(1, 2) and is_floor(2, 2):
                under.append(compose.at_cell(PACK, "Objs/Web.png", 1, 1, 2, 2))
    shade = compose.thresholds(PACK, W, H, is_wall, is_floor)
    shade += compose.shadows(PACK, W, H, is_wall, shaded)
    # Windows and pictures along the top wall, pictures on inner walls facing down.
    on_walls = []
    top_run = [x for x in range(1, W - 1) if kinds.get((x, 0)) == ("straight", "D") and (x, 1) not in lay.wall]
    x = 1 + rnd.randint(0, 2)
    while x < W - 2:
        name = rnd.choice(theme["wall_top"])
        cw, _ = PACK.cells(name)
        if all(xx in top_run for xx in range(x, x + cw)):
            on_walls.append(compose.at_cell(PACK, name, x, 0, cw, 1))
            x += cw + rnd.randint(3, 6)
        else:
            x += 1
    inner = sorted(c for c, k in kinds.items() if c[1] > 0 and c[1] < H - 1 and k == ("straight", "D")
                   and kinds.get((c[0] + 1, c[1])) == ("straight", "D") and 0 < c[0] < W - 2)
    for c in rnd.sample(inner, min(len(inner), 1 + W // 12)):
        if rnd.random() < 0.6:
            on_walls.append(compose.at_cell(PACK, rnd.choice(theme["wall_inner"]), c[0], c[1], 1, 1))
    holes = [c for c, k in kinds.items() if k == ("straight", "D") and c[1] == 0]
    if holes and rnd.random() < 0.5:
        c = rnd.choice(holes)
        if not any(abs(p.cx - (c[0] + 0.5) * 64) < 128 and p.cy < 64 for p in on_walls):
            on_walls.append(compose.at_cell(PACK, "Objs/WallHoles.png", c[0], c[1]))
    furniture = []
    for (x, y, w, h, picture, top, left) in lay.blocks:
        furniture.append(compose.at_cell(PACK, picture, x, y, w, h, top, left))
    return [("floor", under), ("shade", shade), ("walls", wall_pieces + on_walls), ("furniture", furniture)]


def write_level(world, level, write=True, fair=False):
    desc = worlds.LEVELS[world][level]
    theme = worlds.THEMES[worlds.WORLD_THEME[world]]
    if not fair:
        lay, found, seed = make(world, level, desc, theme)
        path = write_map(world, level, desc, lay, found, seed) if write else level_path(world, level)
        return path, lay, found
    # Each layout the rough play keeps is written, built and solved on the real game; the
    # first the solver finds a fair run of stays, with its solution. When none does, the
    # level's map and solution stay as they were.
    path = level_path(world, level)
    solution = path[:-len(".tmx")] + ".solution"
    kept = {f: open(f, "rb").read() for f in (path, solution) if os.path.exists(f)}

    def accept(lay, found, seed):
        write_map(world, level, desc, lay, found, seed)
        ok, line = real_game_fair(world, level, path, solution)
        print(f"lev{world}-{level} seed {seed}: {line}", flush=True)
        return ok

    try:
        lay, found, seed = make(world, level, desc, theme, accept, attempts=int(os.environ.get("LEVELGEN_TRIES", 60)))
    except SystemExit:
        for f, data in kept.items():
            open(f, "wb").write(data)
        real_game_fair(world, level, path, None)  # the build's level is the kept map again
        raise
    return path, lay, found


def level_path(world, level):
    return os.path.join(ROOT, "levels", f"world{world}", f"lev{world}-{level}.tmx")


def real_game_fair(world, level, path, solution):
    """Builds the map into the build's data and, with `solution`, lets the game's solver look
    for a fair run of it, written to `solution`. (fair, the solver's line)."""
    import subprocess
    build = os.environ.get("LEVELGEN_BUILD", os.path.join(ROOT, "build"))
    made = subprocess.run([os.path.join(build, "leveltool"), "compile", path, os.path.join(build, "assets")],
                          capture_output=True, text=True)
    if made.returncode != 0:
        return False, "leveltool: " + (made.stderr.strip() or made.stdout.strip())
    if solution is None:
        return True, ""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    solved = subprocess.run([os.path.join(build, "crumbtrail"), "--solve", f"{world}-{level}", "--out", solution],
                            capture_output=True, text=True, cwd=ROOT, env=env)
    line = (solved.stdout.strip().splitlines() or ["no solution: " + solved.stderr.strip()[-200:]])[-1]
    # From world 3 on the cats must matter: the greedy player may not win.
    cats_matter = world < 3 or "cats do not matter" not in line
    return solved.returncode == 0 and ": fair:" in line and cats_matter, line


def write_map(world, level, desc, lay, found, seed):
    layers = compose_room(lay, world, level)
    cells = [[0] * lay.W for _ in range(lay.H)]
    objects = [[0] * lay.W for _ in range(lay.H)]
    for (x, y) in lay.wall | set(lay.furn):
        cells[y][x] = 1
    for (x, y) in lay.slow:
        cells[y][x] = 3
    for (x, y), k in lay.items.items():
        objects[y][x] = k
    routes = [(name, closed, pts) for name, closed, pts, _ in lay.routes]
    props = [("teaches", desc["idea"]), ("route", plan_text(lay, found)), ("seed", str(seed))]
    path = level_path(world, level)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmx.write_map(path, lay.W, lay.H, cells, objects, layers, routes, props)
    return path


def show(world, level):
    path, lay, found = write_level(world, level, write=False)
    glyph = {CHEESE: "o", BIG: "@", DOOR: "E", START: "m", HERO: "0", BLACK: "1", ROBOT: "2", 136: "v", 137: "f",
             138: "x", 139: "l", 140: "u", 141: "s", 142: "z", 130: "t", 131: "p", 132: "h", 133: "k", 134: "w",
             135: "a", 153: "^", 154: ">", 155: "<", 156: "!", 104: "g", 105: "b", 106: "r", 107: "y"}
    route = lay.route_cells()
    for y in range(lay.H):
        row = ""
        for x in range(lay.W):
            c = (x, y)
            if c in lay.wall:
                row += "#"
            elif c in lay.furn:
                row += "F"
            elif c in lay.items:
                row += glyph.get(lay.items[c], "?")
            elif c in lay.slow:
                row += "~"
            elif c in route:
                row += ":"
            else:
                row += "."
        print(row)
    print(plan_text(lay, found))
    for step in found[1]:
        if step[0] == "leg":
            print(f"  leave at {step[2]:.2f} s: " + " ".join(f"{x},{y}" for x, y in step[1]))


def table(worlds_wanted):
    """One line per level, read back from the maps."""
    import re
    kinds = {"cheese": (CHEESE,), "big": (BIG,), "black": (BLACK,), "robot": (ROBOT,), "hero": (HERO,),
             "hide": HIDES, "tube": TUBES, "oil": (139,), "spikes": (141, 142), "arrows": (153, 154, 155, 156),
             "traps": (138, 140)}
    print("| level | size | cats (black/robot/hero) | cheeses | big | hiding | tubes | oil | slow | spikes | "
          "traps+holes | plan s / limit | idea |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for w in worlds_wanted:
        for l in range(10):
            path = os.path.join(ROOT, "levels", f"world{w}", f"lev{w}-{l}.tmx")
            text = open(path, encoding="utf-8").read()
            objects = [k for row in tmx.read_layer(text, "objects", tmx.OBJECTS_FIRSTGID) for k in row]
            cells = [k for row in tmx.read_layer(text, "cells", tmx.CELLS_FIRSTGID) for k in row]
            n = {name: sum(objects.count(k) for k in ks) for name, ks in kinds.items()}
            size = re.search(r'width="(\d+)" height="(\d+)"', text).groups()
            idea = re.search(r'name="teaches" value="([^"]*)"', text).group(1)
            secs = re.search(r"about (\d+) s", text).group(1)
            print(f"| {w}-{l} | {size[0]}x{size[1]} | {n['black']}/{n['robot']}/{n['hero']} | {n['cheese']} | "
                  f"{n['big']} | {n['hide']} | {n['tube']} | {n['oil']} | {cells.count(3)} | {n['spikes']} | "
                  f"{n['traps']} | {secs} / {time_limit(w)} | {idea} |")


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(argv) >= 2 else 2
    verb = argv[1]
    if verb == "reshade":
        for f in argv[2:]:
            for note in reshade.reshade(f, PACK):
                print(note)
        return 0
    if verb == "table":
        table([int(w) for w in argv[2:]] or sorted(worlds.LEVELS))
        return 0
    if verb == "show":
        w, l = map(int, argv[2].split("-"))
        show(w, l)
        return 0
    if verb == "build":
        fair = "--fair" in argv[2:]
        wanted = [a for a in argv[2:] if a != "--fair"] or [str(w) for w in sorted(worlds.LEVELS)]
        for item in wanted:
            if "-" in item:
                w, l = map(int, item.split("-"))
                jobs = [(w, l)]
            else:
                w = int(item)
                jobs = [(w, l) for l in range(len(worlds.LEVELS[w]))]
            for w, l in jobs:
                path, lay, found = write_level(w, l, fair=fair)
                cats = len(lay.routes)
                print(f"lev{w}-{l}: {lay.W}x{lay.H}, {cats} cats, {len(lay.cheeses)} cheeses, "
                      f"{len(lay.bigs)} big, plan {found[0]:.0f} s of {time_limit(w)}")
        return 0
    print(f"levelgen: unknown verb '{verb}'", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
