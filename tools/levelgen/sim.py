"""A rough run of a level, to judge whether it is fair before the game's own solver plays it:
cats walk their routes (a route with a dead end walks back, a loop goes round), look along
their way with the game's cone and line of sight, and a mouse walking at 110 units per second
looks for an order of the cheeses, waits and hiding places that lets it reach the door
unseen in time. It errs on the careful side (a wider cone, a larger catch distance), so a plan
found here leaves the real game some slack.

Cells are (column, row from the top); positions are in cells (the centre of a cell is at
x + 0.5, y + 0.5)."""

import heapq
import math

import gamefacts

DT = 0.1
MOUSE = gamefacts.MOUSE_SPEED / 64  # cells per second
SLOW = 0.5  # slow floor: the mouse walks at this share of its speed (an estimate)
HALF_CONE = math.radians(66)
CATCH = 0.55  # cells
ROBOT_SIGHT = 1.5  # cells (the kitten notices within 75 units; a margin)
SPIKE_PERIOD = 9.9
TUBE_RIDE = 2.0  # seconds in a tube, tapping the way out
SLICE = 0.25  # seconds: the time step of the search with waits


def spikes_up(kind, t):
    phase = (t - 0.95) % SPIKE_PERIOD if t >= 0.95 else None
    if phase is None:
        return False
    up_first = kind == 141
    in_first_half = phase < 4.95
    return in_first_half if up_first else not in_first_half


class Cat:
    def __init__(self, kind, points, closed, reverse=False):
        self.kind = kind
        speed = (80 if kind == 204 else 40) / 64
        pts = [(x + 0.5, y + 0.5) for x, y in points]
        if closed:
            if reverse:
                pts = [pts[0]] + pts[1:][::-1]
            lap = pts + [pts[0]]
        else:
            lap = pts + pts[-2::-1]
        self.track = []  # (x, y, facing angle) per DT
        seg = list(zip(lap, lap[1:]))
        length = sum(math.dist(a, b) for a, b in seg)
        self.period = length / speed
        n = max(1, int(self.period / DT))
        i, done = 0, 0.0
        for k in range(n):
            d = (k * DT * speed) % length
            acc = 0.0
            for a, b in seg:
                l = math.dist(a, b)
                if acc + l >= d and l > 0:
                    f = (d - acc) / l
                    ang = math.atan2(b[0] - a[0], -(b[1] - a[1]))  # clockwise from up
                    ang = round(ang / (math.pi / 4)) * (math.pi / 4)
                    self.track.append((a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, ang))
                    break
                acc += l
            else:
                self.track.append((lap[0][0], lap[0][1], 0.0))

    def at(self, t):
        return self.track[int(t / DT) % len(self.track)]


class World:
    def __init__(self, width, height, blocked, slow, items, cats, tubes):
        self.w, self.h = width, height
        self.blocked = blocked  # set of cells
        self.slow = slow
        self.items = items  # cell -> kind
        self.cats = cats
        self.tubes = tubes  # cell -> (kind, exit cell)
        self.los_cache = {}
        self.danger_cache = {}

    def walkable(self, c):
        x, y = c
        return 0 <= x < self.w and 0 <= y < self.h and c not in self.blocked

    def sight_blocked(self, a, b):
        key = (a, b)
        r = self.los_cache.get(key)
        if r is not None:
            return r
        (x0, y0), (x1, y1) = a, b
        dx, dy = abs(x1 - x0), abs(y1 - y0)
        sx, sy = (1 if x1 > x0 else -1), (1 if y1 > y0 else -1)
        x, y, err = x0, y0, dx - dy
        r = False
        # One axis at a time, y on a tie, so a line through the corner of two blocked cells stops.
        for _ in range(1 + dx + dy):
            if (x, y) in self.blocked:
                r = True
                break
            if err > 0:
                x += sx
                err -= 2 * dy
            else:
                y += sy
                err += 2 * dx
        self.los_cache[key] = r
        return r

    def seen(self, p, t, hidden=False):
        """True when the mouse at position p (cells) is in danger at time t."""
        if hidden:
            return False
        cell = (int(p[0]), int(p[1]))
        kind = self.items.get(cell)
        if kind in (141, 142) and spikes_up(kind, t) and math.dist(p, (cell[0] + 0.5, cell[1] + 0.5)) < 0.45:
            return True
        for cat in self.cats:
            cx, cy, ang = cat.at(t)
            d = math.dist(p, (cx, cy))
            if d < CATCH:
                return True
            if cat.kind == 204 and d > ROBOT_SIGHT:
                continue
            vx, vy = p[0] - cx, p[1] - cy
            a = math.atan2(vx, -vy)
            off = abs((a - ang + math.pi) % (2 * math.pi) - math.pi)
            if off > HALF_CONE:
                continue
            if not self.sight_blocked((int(cx), int(cy)), cell):
                return True
        return False

    def danger(self, cell, ti):
        """seen() for the mouse standing on cell at time ti * SLICE, remembered."""
        key = (cell, ti)
        r = self.danger_cache.get(key)
        if r is None:
            r = self.seen((cell[0] + 0.5, cell[1] + 0.5), ti * SLICE)
            self.danger_cache[key] = r
        return r

    def search(self, a, b, t0, hides, horizon=45.0):
        """Earliest way from a to b leaving at t0, with waits on any cell where the mouse is not
        seen (or hides): a search over cells and time slices. Returns (arrival, cells with the
        time the mouse leaves each) or None."""
        start = (a, 0)
        best = {start: t0}
        prev = {}
        heap = [(t0, a, 0)]
        while heap:
            t, c, k = heapq.heappop(heap)
            if c == b:
                out, s = [], (c, k)
                while s in prev:
                    s, cell_time = prev[s]
                    out.append(cell_time)
                return t, out[::-1]
            if t - t0 > horizon or best.get((c, k), 1e18) < t:
                continue
            moves = []
            ti = int(t / SLICE)
            if c in hides or not any(self.danger(c, ti + j) for j in range(1, int(0.5 / SLICE) + 1)):
                moves.append((c, 0.5, True))
            for n, w in self.neighbours(c):
                moves.append((n, w / MOUSE, False))
            if c in self.tubes and c != a:
                kind = self.tubes[c][0]
                for tt, (kk, ex) in self.tubes.items():
                    if kk == kind and tt != c:
                        moves.append((ex, TUBE_RIDE, None))
            for n, dur, waiting in moves:
                nt = t + dur
                if waiting is False:
                    half = int((t + dur / 2) / SLICE)
                    end = int(nt / SLICE) + 1
                    if any(self.danger(c, j) for j in range(ti, half + 1)) or any(
                            self.danger(n, j) for j in range(half, end + 1)):
                        continue
                elif waiting is None and any(self.danger(n, j) for j in range(int(nt / SLICE), int(nt / SLICE) + 3)):
                    continue
                nk = int((nt - t0) / 0.5)
                if nt < best.get((n, nk), 1e18):
                    best[(n, nk)] = nt
                    prev[(n, nk)] = ((c, k), (c, t, n))
                    heapq.heappush(heap, (nt, n, nk))
        return None

    def neighbours(self, c):
        x, y = c
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if dx == dy == 0:
                    continue
                n = (x + dx, y + dy)
                if not self.walkable(n) or self.items.get(n) in (138, 139, 140):
                    continue
                if dx and dy and (not self.walkable((x + dx, y)) or not self.walkable((x, y + dy))):
                    continue  # keep clear of corners: the drawn line is traced cell by cell
                yield n, math.hypot(dx, dy) * (1 / SLOW if n in self.slow else 1)

    def path(self, a, b):
        """Cells from a to b (walking, riding tubes), or None."""
        dist, prev = {a: 0.0}, {}
        heap = [(0.0, a)]
        while heap:
            d, c = heapq.heappop(heap)
            if c == b:
                break
            if d > dist[c]:
                continue
            steps = list(self.neighbours(c))
            if c in self.tubes and c != a:
                kind = self.tubes[c][0]
                for t, (k, exit) in self.tubes.items():
                    if k == kind and t != c:
                        steps.append((exit, TUBE_RIDE * MOUSE))
            for n, w in steps:
                nd = d + w
                if nd < dist.get(n, 1e18):
                    dist[n] = nd
                    prev[n] = c
                    heapq.heappush(heap, (nd, n))
        if b not in dist:
            return None
        out = [b]
        while out[-1] != a:
            out.append(prev[out[-1]])
        return out[::-1]

    def walk(self, cells, t0, wait, hide_at_start):
        """Walks the cells after waiting; returns the arrival time or None when seen."""
        t = t0
        p = (cells[0][0] + 0.5, cells[0][1] + 0.5)
        end = t0 + wait
        while t < end:
            if self.seen(p, t, hidden=hide_at_start):
                return None
            t += DT
        for a, b in zip(cells, cells[1:]):
            if a in self.tubes and math.dist(a, b) > 1.5:
                t += TUBE_RIDE
                continue
            pa, pb = (a[0] + 0.5, a[1] + 0.5), (b[0] + 0.5, b[1] + 0.5)
            speed = MOUSE * (SLOW if b in self.slow else 1)
            steps = max(1, int(math.dist(pa, pb) / speed / DT))
            for k in range(1, steps + 1):
                f = k / steps
                q = (pa[0] + (pb[0] - pa[0]) * f, pa[1] + (pb[1] - pa[1]) * f)
                t += DT
                if self.seen(q, t):
                    return None
        return t


def plan(world, start, targets, door, hides, limit, orders):
    """Finds a way through the targets (each order in orders is tried) to the door.
    Returns (seconds, steps) or None; steps are ('wait', s, cell), ('go', cell),
    ('hide', cell, s), ('tube', from, to), and after each ('go', cell) the walks that got
    there, ('leg', cells, seconds at which the mouse leaves)."""
    best = None
    for order in orders:
        t, here, steps, ok = 0.0, start, [], True
        hidden_here = False
        for goal in list(order) + [door]:
            leg = world.path(here, goal)
            if leg is None:
                ok = False
                break
            done = None
            searched = False
            for wait in [w * 0.5 for w in range(0, 41)]:
                arrive = world.walk(leg, t, wait, hidden_here)
                if arrive is not None:
                    done = (wait, arrive, None)
                    legs = [(leg, t + wait)]
                    break
            if done is None:
                for h in sorted(hides, key=lambda h: math.dist(h, here) + math.dist(h, goal)):
                    a, b = world.path(here, h), world.path(h, goal)
                    if not a or not b:
                        continue
                    for wait in [w * 0.5 for w in range(0, 21)]:
                        arrive = world.walk(a, t, wait, hidden_here)
                        if arrive is None:
                            continue
                        for wait2 in [w * 0.5 for w in range(0, 41)]:
                            arrive2 = world.walk(b, arrive, wait2, True)
                            if arrive2 is not None:
                                done = (wait, arrive2, (h, wait2, a, b))
                                legs = [(a, t + wait), (b, arrive + wait2)]
                                break
                        if done:
                            break
                    if done:
                        break
            if done is None:
                found = world.search(here, goal, t, set(hides))
                if found:
                    arrive, moves = found
                    waits = 0.0
                    legs, run = [], None
                    for (c, leave, n) in moves:
                        if c == n or (c in world.tubes and math.dist(c, n) > 1.5):
                            run = None
                        elif run is None:
                            run = ([c, n], leave)
                            legs.append(run)
                        else:
                            run[0].append(n)
                    for (c, leave, n) in moves:
                        if c == n:
                            waits += 0.5
                            continue
                        if waits:
                            steps.append(("hide", c, waits) if c in hides else ("wait", waits, c))
                            waits = 0.0
                        if c in world.tubes and math.dist(c, n) > 1.5:
                            steps.append(("tube", c, n))
                    done = (0, arrive, None)
                    searched = True
            if done is None:
                ok = False
                break
            wait, arrive, via = done
            if wait:
                steps.append(("wait", wait, here))
            rides = lambda cells: [("tube", p, q) for p, q in zip(cells, cells[1:])
                                   if p in world.tubes and math.dist(p, q) > 1.5]
            if via:
                steps += rides(via[2])
                steps.append(("hide", via[0], via[1]))
                steps += rides(via[3])
            elif not searched:
                steps += rides(leg)
            steps.append(("go", goal))
            steps += [("leg", cells, depart) for cells, depart in legs]
            t, here = arrive, goal
            hidden_here = False
        if ok and t <= limit and (best is None or t < best[0]):
            best = (t, steps)
    return best
