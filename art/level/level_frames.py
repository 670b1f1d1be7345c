"""Writes every picture of the level sheet (pemmet) from the drawings in drawings/, plus the
level's plain picture files. Run by the build:

    python3 -B level_frames.py --out DIR --assets ASSETDIR --rsvg PATH

Frame names and counts are exactly those the game's loaders ask for.
"""

import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "framegen"))
import framegen  # noqa: E402
from framegen import Frame, document, drop_filter, shade_filter  # noqa: E402

DRAWINGS = os.path.join(HERE, "drawings")
_cache = {}


def drawing(name):
    if name not in _cache:
        _cache[name] = framegen.Drawing(os.path.join(DRAWINGS, name))
    return _cache[name]


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


# Sheet entry k of an eight-direction set faces direction (8 - k) mod 8; direction d is d x 45
# degrees clockwise from up. SVG rotations are clockwise on screen, so a drawing facing up turns
# by this many degrees.
def entry_angle(k):
    return 45 * ((8 - k) % 8)


class Rig:
    """How one character drawing is posed: its canvas, the circles that cover its outline
    (used to stand every direction on the canvas floor), its palette and the parts it leaves
    out or shows everywhere."""

    def __init__(self, drawing_name, canvas, outline, floor_margin=9, palette=None, without=(), show=(),
                 rim=None):
        self.rim = rim
        self.drawing = drawing(drawing_name)
        self.w, self.h = canvas
        self.outline = outline
        self.floor_margin = floor_margin
        self.palette = palette or {}
        self.without = tuple(without)
        self.show = tuple(show)

    def variant(self, palette=None, without=(), show=(), rim=None):
        other = Rig.__new__(Rig)
        other.__dict__.update(self.__dict__)
        other.palette = palette if palette is not None else self.palette
        other.rim = rim if rim is not None else self.rim
        other.without = self.without + tuple(without)
        other.show = self.show + tuple(show)
        return other

    def centre(self, theta, stretch=1.0):
        """Canvas point of the body centre when facing theta: the lowest point of the turned
        outline rests just above the canvas bottom, the sprite's anchor line."""
        a = math.radians(theta)
        low = 0.0
        for (x, y, r) in self.outline:
            y *= stretch
            ty = x * math.sin(a) + y * math.cos(a)
            low = max(low, ty + r)
        return self.w / 2, self.h - self.floor_margin - low

    def part(self, pid, show=(), without=(), adjust=None):
        text = self.drawing.part(pid, show=tuple(show) + self.show, without=tuple(without) + self.without,
                                 adjust=adjust)
        return framegen.recolour(text, self.palette) if self.palette else text

    def frame(self, name, theta, layers, whole="", opacity=1.0, centre=None, extra="", shade=1.0,
              extra_defs=""):
        """layers: (part id, transform inside the body[, dict of show/without/adjust])."""
        cx, cy = centre or self.centre(theta)
        body = []
        for layer in layers:
            pid, t = layer[0], layer[1]
            opts = dict(layer[2]) if len(layer) > 2 else {}
            if pid in self.without:
                continue
            recolour = opts.pop("palette", None)
            text = self.part(pid, **opts)
            if recolour:
                text = framegen.recolour(text, recolour)
            body.append(f'<g transform="{t}">{text}</g>' if t else text)
        inner = (f'<g transform="translate({fmt(cx)} {fmt(cy)}) rotate({fmt(theta)}) {whole}">'
                 + "".join(body) + "</g>")
        op = "" if opacity == 1 else f' opacity="{opacity}"'
        group = f'<g filter="url(#drop)"{op}>{inner}</g>'
        defs = self.drawing.defs + shade_filter(theta, shade) + drop_filter(rim=self.rim) + extra_defs
        return Frame(name, document(self.w, self.h, group + extra, defs), self.drawing.path)


def T(dx=0.0, dy=0.0, rot=0.0, pivot=(0, 0), sx=1.0, sy=1.0):
    """A transform: move by (dx, dy), turn by rot around pivot, scale around pivot."""
    parts = []
    if dx or dy:
        parts.append(f"translate({fmt(dx)} {fmt(dy)})")
    if rot or sx != 1 or sy != 1:
        px, py = pivot
        parts.append(f"translate({fmt(px)} {fmt(py)})")
        if rot:
            parts.append(f"rotate({fmt(rot)})")
        if sx != 1 or sy != 1:
            parts.append(f"scale({fmt(sx)} {fmt(sy)})")
        parts.append(f"translate({fmt(-px)} {fmt(-py)})")
    return " ".join(parts)


# ---------------------------------------------------------------- mouse hero ("P_")

MOUSE = Rig("mouse.svg", (100, 100),
            [(0, -30, 8), (0, -16, 12.5), (-12.5, -16, 11), (12.5, -16, 11), (0, 6, 17.5),
             (0, 20, 11), (10, 42, 6)])
GAIT = [1, 0, -1, 0]  # walk cycle: +1 front-left and back-right paws forward


def mouse_pose(step, tail_swing, bob=0.0, head=None):
    s = step
    return [
        ("tail", T(rot=tail_swing, pivot=(0, 20))),
        ("paw_fl", T(dy=-5 * s)),
        ("paw_br", T(dy=-5 * s)),
        ("paw_fr", T(dy=5 * s)),
        ("paw_bl", T(dy=5 * s)),
        ("body", T(sx=1 + bob, sy=1 - bob, pivot=(0, 6))),
        ("head", T(dy=-abs(s) * 0.8), head or {}),
    ]


def mouse_frames():
    out = []
    for k in range(8):
        theta = entry_angle(k)
        for p in range(4):
            pose = mouse_pose(GAIT[p], 14 * math.sin(math.pi / 2 * (p - 1)), 0.025 * abs(GAIT[p]))
            out.append(MOUSE.frame(f"P_Walk_{4 * k + p:02d}.png", theta, pose, whole=T(rot=3 * GAIT[p])))
        out.append(MOUSE.frame(f"P_Idle_{k:02d}.png", theta, mouse_pose(0, 8)))
    # The ghost that rises after a death: pale, eyes crossed out, a halo, swaying.
    ghost = MOUSE.variant(palette={"#8d7f74": "#e4ebf4", "#9d8f83": "#d3dce8", "#e8a3a3": "#f2d2dc",
                                   "#d99a9a": "#e9cfd8", "#d4666b": "#e7a2b0"})
    for i in range(4):
        sway = [0, 7, 0, -7][i]
        pose = mouse_pose(0, 10 + sway, head={"show": ("eyes_dead",), "without": ("eyes",)})
        pose.append(("halo", T(dy=-14 - [0, 1.5, 3, 1.5][i]), {"show": ("halo",)}))
        out.append(ghost.frame(f"P_Death_{i:02d}.png", 0, pose, whole=T(rot=sway), opacity=0.88))
    return out


# ---------------------------------------------------------------- hero cat ("R_") and black cat ("B_")

CAT = Rig("cat.svg", (180, 180),
          [(0, -50, 10), (0, -35, 21), (-20, -50, 9), (20, -50, 9), (0, 9, 23), (0, 30, 14),
           (18, 66, 8), (12, 76, 6)])
# The black cat wears a pale rim outside its dark outline, so that it reads on dark carpets
# and in shade as well as on light floors.
BLACK_CAT = CAT.variant(palette={"#e08a3c": "#2e2b33", "#b0602a": "#2e2b33", "#f5d3a8": "#56505e",
                                 "#9ccc3c": "#c6e35a", "#e8a3a3": "#8a6a7a"},
                        rim=("#e6e0f0", 2.8, 0.92))


def cat_pose(step=0, tail=0.0, spread=0.0, reach=0.0, head=None, bob=0.0):
    s = step
    return [
        ("tail", T(rot=tail, pivot=(0, 34))),
        ("paw_fl", T(dx=-spread, dy=-7 * s - reach)),
        ("paw_br", T(dx=spread, dy=-7 * s + reach)),
        ("paw_fr", T(dx=spread, dy=7 * s - reach)),
        ("paw_bl", T(dx=-spread, dy=7 * s + reach)),
        ("body", T(sx=1 + bob, sy=1 - bob, pivot=(0, 9))),
        ("head", T(dy=-abs(s)), head or {}),
    ]


def cat_frames(rig, prefix):
    out = []
    for k in range(8):
        theta = entry_angle(k)
        for p in range(4):
            pose = cat_pose(GAIT[p], 10 * math.sin(math.pi / 2 * (p - 1)), bob=0.02 * abs(GAIT[p]))
            out.append(rig.frame(f"{prefix}Walk_{4 * k + p:02d}.png", theta, pose, whole=T(rot=2 * GAIT[p])))
        out.append(rig.frame(f"{prefix}Idle_{k:02d}.png", theta, cat_pose(tail=6)))
        # Take-off: stretched long and thin, paws reaching; landing: squashed, paws splayed.
        out.append(rig.frame(f"{prefix}Jump_{k:02d}.png", theta, cat_pose(tail=-8, reach=8),
                             whole=T(sx=0.9, sy=1.12), centre=rig.centre(theta, 1.12)))
        out.append(rig.frame(f"{prefix}Jump_Down_{k:02d}.png", theta, cat_pose(tail=14, spread=6),
                             whole=T(sx=1.12, sy=0.88)))
    # Stunned: flat on the floor, facing the player, wobbling; 0-4 dizzy eyes, 5-9 crossed out.
    for i in range(10):
        wobble = [0, 6, 0, -6, 0][i % 5]
        if i < 5:
            spin = {"spiral_l": T(rot=-72 * i, pivot=(-8.5, -42)), "spiral_r": T(rot=-72 * i, pivot=(8.5, -42))}
            head = {"show": ("eyes_dizzy",), "without": ("eyes",), "adjust": spin}
        else:
            head = {"show": ("eyes_x",), "without": ("eyes",)}
        pose = cat_pose(tail=20 + wobble, spread=7, head=head)
        for j in range(3):  # stars circling the dazed head
            a = math.radians(72 * i + 120 * j)
            pose.append(("dizzy_star", T(dx=26 * math.cos(a), dy=-36 + 11 * math.sin(a), sx=1.5, sy=1.5),
                         {"show": ("dizzy_star",)}))
        out.append(rig.frame(f"{prefix}Crush_{i:02d}.png", 180, pose, whole=T(rot=wobble, sx=1.1, sy=0.9)))
    return out


# ---------------------------------------------------------------- robot kitten

ROBOT = Rig("robot.svg", (140, 140),
            [(0, -35, 22), (-20, -50, 7), (20, -50, 7), (0, 7, 24), (0, 25, 16), (0, 50, 7),
             (-20, -10, 8), (20, -10, 8), (-20, 21, 9), (20, 21, 9)])
LIGHT_DIM = {"#5bd1f0": "#3d7888"}


def robot_pose(step, tail, blink, head=None):
    s = step
    light = {} if blink else {"palette": LIGHT_DIM}
    return [
        ("tail", T(rot=tail, pivot=(0, 28))),
        ("leg_fl", T(dy=-5 * s)),
        ("leg_br", T(dy=-5 * s)),
        ("leg_fr", T(dy=5 * s)),
        ("leg_bl", T(dy=5 * s)),
        ("body", "", light),
        ("head", T(dy=-0.8 * abs(s)), dict(head or {}, **light)),
    ]


def robot_frames():
    out = []
    for side, theta in (("Back", 0), ("Right", 90), ("Front", 180), ("Left", 270)):
        for p in range(4):
            pose = robot_pose(GAIT[p], 12 * math.sin(math.pi / 2 * p), p % 2 == 0)
            out.append(ROBOT.frame(f"RobotKitten_{side}{p + 1:02d}.png", theta, pose))
    for side, theta in (("Left", 270), ("Right", 90)):
        for i in range(4):
            wobble = [-7, 7, -4, 4][i]
            pose = robot_pose(0, 20 * (1 if i % 2 else -1), i % 2 == 1,
                              head={"show": ("eyes_x",), "without": ("eyes",)})
            for j in range(3):
                a = math.radians(120 * j + 50 * i)
                pose.append(("spark", T(dx=30 * math.sin(a), dy=-25 - 26 * math.cos(a), rot=90 * j + 40 * i)))
            out.append(ROBOT.frame(f"KittenRobot_Stunned{side}_{i + 1:02d}.png", theta, pose, whole=T(rot=wobble)))
    return out


# ---------------------------------------------------------------- catch cloud, hiding eyes, shadow

def cloud_frames(prefix, paw_colour):
    """The scuffle when a cat catches the mouse: a dust cloud with paws, tails and stars."""
    fight = drawing("fight.svg")
    w, h = CAT.w, CAT.h
    cx, cy = w / 2, h - CAT.floor_margin - 50
    colours = {"#e08a3c": paw_colour}
    out = []
    for i in range(8):
        spin = 45 * i
        puffs = []
        for j in range(9):
            a = math.radians(40 * j + spin * 0.5)
            r = 17 + 4 * math.sin(2.3 * j + i)
            d = 27 + 3 * math.cos(1.7 * j + 2 * i)
            puffs.append((cx + d * math.sin(a), cy - d * math.cos(a) * 0.85, r))
        puffs.append((cx, cy, 30))
        outline = "".join(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r + 3)}"/>' for x, y, r in puffs)
        fill = "".join(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r)}"/>' for x, y, r in puffs)
        lights = "".join(f'<circle cx="{fmt(x - r * 0.3)}" cy="{fmt(y - r * 0.3)}" r="{fmt(r * 0.45)}"/>'
                         for x, y, r in puffs[:-1])

        def piece(pid, angle, dist, turn=0.0, palette=None):
            a = math.radians(angle)
            x, y = cx + dist * math.sin(a), cy - dist * math.cos(a) * 0.85
            text = fight.part(pid)
            if palette:
                text = framegen.recolour(text, palette)
            return f'<g transform="translate({fmt(x)} {fmt(y)}) rotate({fmt(angle + turn)})">{text}</g>'

        under = (piece("paw", 60 + 97 * i, 54, palette=colours) + piece("paw", 200 + 71 * i, 54, palette=colours)
                 + piece("cat_tail", 300 + 53 * i, 44, palette=colours)
                 + piece("mouse_tail", 130 + 83 * i, 46) + piece("mouse_ear", 250 + 61 * i, 44))
        over = piece("hit_star", 20 + 75 * i, 30, turn=15 * i) + piece("hit_star", 180 + 55 * i, 24, turn=-20 * i)
        cloud = (f'<g fill="#2b1d14" fill-opacity="0.85">{outline}</g><g fill="#f3eee6">{fill}</g>'
                 f'<g fill="#ffffff" fill-opacity="0.55">{lights}</g>')
        body = f'<g filter="url(#drop)">{under}{cloud}{over}</g>'
        defs = fight.defs + shade_filter() + drop_filter()
        out.append(Frame(f"{prefix}{i:02d}.png", document(w, h, body, defs), fight.path))
    return out


def eyes_frames():
    eyes = drawing("eyes.svg")
    out = []
    for n, look in ((1, "open"), (2, "closed")):
        body = eyes.part("dark") + eyes.part(look, show=(look,))
        out.append(Frame(f"Eyes_Frame{n}.png", document(64, 64, body, eyes.defs), eyes.path))
    return out


def shadow_frame():
    """The cat's shadow on the floor while it leaps (its sprite rises above it)."""
    body = ('<filter id="soft" x="-20%" y="-40%" width="140%" height="180%"><feGaussianBlur stdDeviation="3"/>'
            '</filter><ellipse cx="48" cy="22" rx="38" ry="14" fill="#000000" fill-opacity="0.35" filter="url(#soft)"/>')
    return Frame("R_Shadow.png", document(96, 44, body), "level_frames.py (shadow)")


# ---------------------------------------------------------------- items, effects, HUD

def picture(name, drawing_name, part, canvas, theta=0, scale=1.0, drop=True, palette=None, show=(),
            without=(), at=None, opacity=1.0, extra_defs="", shade=1.0, drop_opacity=0.25):
    """One still picture: a part of a drawing centred on (or placed at) a canvas point."""
    d = drawing(drawing_name)
    w, h = canvas
    x, y = at or (w / 2, h / 2)
    text = d.part(part, show=show, without=without, place="")
    if palette:
        text = framegen.recolour(text, palette)
    sc = f" scale({fmt(scale)})" if scale != 1 else ""
    body = f'<g transform="translate({fmt(x)} {fmt(y)}) rotate({fmt(theta)}){sc}">{text}</g>'
    if opacity != 1:
        body = f'<g opacity="{opacity}">{body}</g>'
    if drop:
        body = f'<g filter="url(#drop)">{body}</g>'
    defs = d.defs + shade_filter(theta, shade) + drop_filter(drop_opacity) + extra_defs
    return Frame(name, document(w, h, body, defs), d.path)


def item_frames():
    out = [
        picture("cheese.png", "items.svg", "cheese", (56, 48)),
        picture("bigcheese.png", "items.svg", "bigcheese", (80, 60)),
        picture("vase.png", "items.svg", "vase", (64, 86)),
        picture("plant.png", "items.svg", "plant", (84, 90)),
        picture("time.png", "items.svg", "time", (60, 64)),
        picture("pepper.png", "items.svg", "pepper", (60, 64)),
        picture("heart.png", "items.svg", "heart", (58, 54)),
        picture("cake.png", "items.svg", "cake", (58, 52)),
        picture("dog.png", "items.svg", "dog", (70, 58)),
        picture("hat.png", "items.svg", "hat", (64, 60)),
        picture("hole.png", "items.svg", "hole", (80, 76), drop=False),
        picture("oil.png", "items.svg", "oil", (112, 80), drop=False),
        picture("honey.png", "items.svg", "honey", (104, 84), drop=False),
    ]
    return out


def composite(name, drawing_name, layers, canvas, theta=0, at=None, drop=True, extra_defs="", drop_opacity=0.25,
              scale=1.0):
    """A picture made of several parts of one drawing: layers are (part, transform, options)."""
    d = drawing(drawing_name)
    w, h = canvas
    x, y = at or (w / 2, h / 2)
    texts = []
    for layer in layers:
        pid, t = layer[0], layer[1]
        opts = dict(layer[2]) if len(layer) > 2 else {}
        palette = opts.pop("palette", None)
        text = d.part(pid, place=t, **opts)
        texts.append(framegen.recolour(text, palette) if palette else text)
    sc = f" scale({fmt(scale)})" if scale != 1 else ""
    body = f'<g transform="translate({fmt(x)} {fmt(y)}) rotate({fmt(theta)}){sc}">{"".join(texts)}</g>'
    if drop:
        body = f'<g filter="url(#drop)">{body}</g>'
    defs = d.defs + shade_filter(theta) + drop_filter(drop_opacity) + extra_defs
    return Frame(name, document(w, h, body, defs), d.path)


def mix(c, other, t):
    a = [int(c[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(other[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(x + (y - x) * t) for x, y in zip(a, b))


SIDES = (("Up", 0), ("Right", 90), ("Dw", 180), ("Left", 270))
TUBE_COLOURS = (("Green", "#4caf50"), ("Blue", "#3d7fd6"), ("Red", "#d8433a"), ("Yellow", "#f2c230"))
SPIKE_HOLES = [(x, y) for y in (-18, 2, 22) for x in (-20, 0, 20)]


def trap_frames():
    out = []
    for name, bar, bait in (("trap.png", "bar_armed", True), ("trap2.png", "bar_snapping", False),
                            ("trap3.png", "bar_snapped", False)):
        layers = [("trap_board", "")] + ([("trap_bait", "")] if bait else []) + [(bar, "")]
        out.append(composite(name, "traps.svg", layers, (80, 72), at=(40, 42)))
    for n, height in ((1, 0), (2, 0.45), (3, 1.0)):
        layers = [("spike_plate", "")]
        if height:
            layers += [("spike", f"translate({x} {y + 1}) scale(1 {height})") for x, y in SPIKE_HOLES]
        out.append(composite(f"spikes{n}.png", "traps.svg", layers, (96, 96), drop=n == 3, drop_opacity=0.2))
    for side, theta in SIDES:
        word = "Down" if side == "Dw" else side
        for look, lamp in (("Off", "lamp_off"), ("On", "lamp_on")):
            out.append(composite(f"Arrow_{word}_{look}.png", "traps.svg",
                                 [("launcher", ""), (lamp, "", {"show": (lamp,)})], (84, 84), theta=theta))
        canvas = (28, 70) if theta in (0, 180) else (70, 28)
        out.append(picture(f"Arrow_{word}.png", "traps.svg", "arrow", canvas, theta=theta))
    return out


def tube_and_door_frames():
    out = []
    for colour, main in TUBE_COLOURS:
        lit = {"#4caf50": main, "#2e7d32": mix(main, "#000000", 0.32), "#8fd694": mix(main, "#ffffff", 0.45)}
        unlit = {k: framegen.darker(v) for k, v in lit.items()}
        for side, theta in SIDES:
            out.append(picture(f"Tube{colour}_{side}.png", "floorgear.svg", "tube", (96, 96), theta=theta,
                               palette=lit, drop_opacity=0.2))
            out.append(picture(f"Tube{colour}_{side}_OFF.png", "floorgear.svg", "tube", (96, 96), theta=theta,
                               palette=unlit, drop_opacity=0.2))
    for side, theta in SIDES:
        out.append(composite(f"Door_{side}.png", "floorgear.svg", [("door_frame", ""), ("door_closed", "")],
                             (96, 96), theta=theta, drop_opacity=0.2, scale=1.12))
        out.append(composite(f"Door_{side}_OPEN.png", "floorgear.svg",
                             [("door_frame", ""), ("door_open", "", {"show": ("door_open",)})], (96, 96),
                             theta=theta, drop_opacity=0.2, scale=1.12))
    return out


def effect_frames():
    return [
        picture("Hit.png", "effects.svg", "hit", (112, 112)),
        picture("UnderFX.png", "effects.svg", "under", (108, 108), drop=False),
        picture("Star_Particle1.png", "effects.svg", "star_big", (30, 30), drop_opacity=0.2),
        picture("Star_Particle2.png", "effects.svg", "star_small", (24, 24), drop_opacity=0.2),
        picture("OpenFX.png", "effects.svg", "openfx", (200, 200), drop=False),
        picture("ImpactFX.png", "effects.svg", "impactfx", (140, 140), drop=False),
        picture("Particle1.png", "effects.svg", "confetti1", (22, 18), drop=False),
        picture("Particle2.png", "effects.svg", "confetti2", (16, 16), drop=False),
        picture("Waypoint.png", "effects.svg", "waypoint", (26, 26), drop=False),
    ]


BUTTONS = (("Pause", "sym_pause", None), ("Play", "sym_play", None), ("SoundON", "sym_sound_on", None),
           ("SoundOFF", "sym_sound_off", None), ("EXIT", "sym_exit", None),
           ("Restart", "sym_restart", None), ("Next", "sym_next", None), ("Fast", "sym_fast", None),
           ("YES", "sym_yes", ("#4caf50", "#8fd694", "#2e7d32")), ("NO", "sym_no", ("#d8433a", "#f08a7a", "#8e2a24")))


def hud_frames():
    out = [
        picture("Cheese_Take.png", "hud.svg", "cheese_taken", (48, 36), drop_opacity=0.2),
        picture("Cheese_Empty.png", "hud.svg", "cheese_empty", (48, 36), drop=False),
        picture("Timer_Icon.png", "hud.svg", "timer_icon", (54, 58)),
        picture("Points_Icon.png", "hud.svg", "points_icon", (54, 54)),
        picture("Points_Skin.png", "hud.svg", "plate", (200, 60), drop_opacity=0.2),
        picture("Timer_Skin.png", "hud.svg", "plate", (200, 60), drop_opacity=0.2),
        picture("Game_Star1.png", "hud.svg", "game_star", (112, 108)),
        picture("Game_Star2.png", "hud.svg", "game_star", (124, 120), scale=1.12),
        picture("Game_Star3.png", "hud.svg", "game_star", (112, 108)),
        picture("arrowLt.png", "hud.svg", "pointer", (106, 66)),
        picture("arrowUp.png", "hud.svg", "pointer", (66, 106), theta=90),
    ]
    for word, symbol, colours in BUTTONS:
        base = {"palette": {"#ffc46a": colours[1], "#ff8c42": colours[0], "#c8622a": colours[2]}} if colours else {}
        out.append(composite(f"Game_Key_{word}.png", "hud.svg", [("button_base", "", base), (symbol, "")],
                             (100, 100), at=(48, 48)))
    for name, colour, eyes in (("icat1.png", "#3d7fd6", "icat_calm_eyes"), ("icat0.png", "#d8433a", "icat_chase_eyes")):
        out.append(composite(name, "hud.svg", [("icat_badge", "", {"palette": {"#3d7fd6": colour}}),
                                               ("icat_face", ""), (eyes, "translate(0 2)")], (58, 58)))
    return out


def panel_frames():
    return [
        picture("Skin.png", "panels.svg", "skin", (748, 460), at=(0, 0), drop=False),
        picture("Label.png", "panels.svg", "label", (748, 90), at=(0, 0), drop=False),
        picture("Baloon.png", "panels.svg", "balloon", (600, 380), at=(0, 0), drop=False),
    ]


def spotlight_picture():
    """The plain picture "shadesquareres.png" of the start spotlight: clear in the middle, the
    same black at alpha 127 as the four dim layers the game lays around it at its edges."""
    body = ('<defs><radialGradient id="spot" cx="0.5" cy="0.5" r="0.5">'
            '<stop offset="0" stop-color="#000000"/><stop offset="0.55" stop-color="#000000"/>'
            '<stop offset="0.92" stop-color="#ffffff"/></radialGradient>'
            '<mask id="hole" maskUnits="userSpaceOnUse" x="0" y="0" width="240" height="240">'
            '<rect width="240" height="240" fill="#ffffff"/><circle cx="120" cy="120" r="120" fill="url(#spot)"/>'
            '</mask></defs><rect width="240" height="240" fill="#000000" fill-opacity="0.498" mask="url(#hole)"/>')
    return Frame("shadesquareres.png", document(240, 240, body), "level_frames.py (spotlight)")


def all_frames():
    return (mouse_frames() + cat_frames(CAT, "R_") + cat_frames(BLACK_CAT, "B_") + robot_frames()
            + cloud_frames("P_Crush_", "#e08a3c") + cloud_frames("Black_Crush_", "#2e2b33") + eyes_frames()
            + [shadow_frame()] + item_frames() + trap_frames() + tube_and_door_frames() + effect_frames()
            + hud_frames() + panel_frames())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="folder for the generated frames")
    ap.add_argument("--assets", help="asset folder for the plain picture files")
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--stamp", help="file touched after a complete run")
    args = ap.parse_args()

    def run():
        if args.stamp and os.path.exists(args.stamp):
            os.remove(args.stamp)
        framegen.write_frames(all_frames(), args.out, args.rsvg)
        if args.assets:
            framegen.write_plain(spotlight_picture(), os.path.join(args.assets, "shadesquareres.png"), args.rsvg)
        if args.stamp:
            with open(args.stamp, "w") as f:
                f.write("done\n")

    framegen.main_guard(run)


if __name__ == "__main__":
    main()
