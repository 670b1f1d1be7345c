"""Looks at the level pictures the way the game shows them: contact sheets of every frame at
its display scale on each floor colour, and a mock-up of a level screen (960 x 640) with
characters, items and HUD placed by the game's anchor rules. Needs ImageMagick.

    python3 -B contact_sheet.py FRAMES_PNG_DIR OUT_DIR
"""

import os
import subprocess
import sys
import tempfile

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FLOORS = {"wood": "#c79a6b", "tiles": "#d8d2c4", "carpet": "#9c3b3b", "teal": "#2f7f7a"}
UNSCALED = ("Game_Key_", "Game_Star", "Skin", "Label", "Baloon", "Cheese_", "Timer_", "Points_", "icat",
            "arrowLt", "arrowUp", "ImpactFX", "Particle", "Star_Particle")


def display_scale(name):
    if name == "oil.png":
        return 0.5
    if name == "Waypoint.png":
        return 0.66
    if name.startswith(UNSCALED):
        return 1.0
    return 0.66


def run(*args):
    subprocess.run(args, check=True)


def contact_sheets(frames, out):
    names = sorted(f for f in os.listdir(frames) if f.endswith(".png"))
    with tempfile.TemporaryDirectory() as tmp:
        scaled = []
        for n in names:
            if n in ("Skin.png", "Baloon.png", "Label.png"):
                continue
            dst = os.path.join(tmp, n)
            run("convert", os.path.join(frames, n), "-resize", f"{display_scale(n) * 100:.0f}%", dst)
            scaled.append(dst)
        for floor, colour in FLOORS.items():
            run("montage", *scaled, "-background", colour, "-geometry", "+3+3", "-tile", "24x",
                os.path.join(out, f"contact_{floor}.png"))


def mockup(frames, out):
    """A 15 x 10 tile room (64 units per tile) with a corridor, shown at 960 x 640."""
    def f(n):
        return os.path.join(frames, n)

    def size(n):
        w, h = subprocess.run(["identify", "-format", "%w %h", f(n)], capture_output=True, text=True,
                              check=True).stdout.split()
        return int(w), int(h)

    cmd = ["convert", "-size", "960x640", "xc:#c79a6b"]
    # Floor boards, a wall border with its face, and an inner wall making a one-tile corridor.
    for y in range(0, 640, 32):
        cmd += ["-fill", "#a97c50" if (y // 32) % 2 else "#c79a6b", "-draw", f"rectangle 0,{y} 960,{y + 31}"]
    walls = [(0, 0, 960, 64), (0, 0, 64, 640), (896, 0, 960, 640), (0, 576, 960, 640), (320, 192, 384, 576),
             (384, 320, 640, 384)]
    for x0, y0, x1, y1 in walls:
        cmd += ["-fill", "#8a7563", "-draw", f"rectangle {x0},{y0} {x1 - 1},{y1 - 1}",
                "-fill", "#6d5a4b", "-draw", f"rectangle {x0},{y0} {x1 - 1},{y1 - 17}"]

    def place(n, cx, cy, scale=0.66, anchor_bottom=False):
        """cx, cy: node position in scene units (y up, origin bottom-left of the screen)."""
        w, h = size(n)
        sw, sh = w * scale, h * scale
        left = cx - sw / 2
        top = 640 - (cy - 8 + sh) if anchor_bottom else 640 - (cy + sh / 2)
        return ["(", f(n), "-resize", f"{scale * 100:.0f}%", ")", "-geometry",
                f"+{round(left)}+{round(top)}", "-composite"]

    tile = lambda c, r: (c * 64 + 32, r * 64 + 32)
    for n, c, r in (("TubeGreen_Up.png", 2, 8), ("Door_Up.png", 12, 8), ("spikes3.png", 7, 2),
                    ("hole.png", 10, 2), ("TubeBlue_Right.png", 13, 4)):
        cmd += place(n, *tile(c, r))
    cmd += place("oil.png", *tile(8, 6), scale=0.5)
    for i in range(12):
        cmd += place("Waypoint.png", 96 + i * 10, 160, scale=0.33)
    for n, c, r in (("cheese.png", 2, 2), ("cheese.png", 3, 2), ("bigcheese.png", 11, 6), ("vase.png", 1, 6),
                    ("plant.png", 13, 2), ("trap.png", 6, 6), ("time.png", 9, 4), ("pepper.png", 4, 6),
                    ("hat.png", 12, 5), ("dog.png", 8, 4), ("cake.png", 7, 4), ("Arrow_Right_Off.png", 4, 4)):
        cmd += place(n, *tile(c, r))
    for n, c, r in (("P_Walk_25.png", 2, 1), ("R_Walk_05.png", 7, 1), ("B_Idle_04.png", 11, 1),
                    ("RobotKitten_Front01.png", 12, 3), ("B_Walk_08.png", 9, 6)):
        cmd += place(n, *tile(c, r), anchor_bottom=True)
    # HUD on the line y = H - 40.
    for i in range(3, 0, -1):
        cmd += place("Cheese_Empty.png", 50 + i * 48 / 4, 600, scale=1)
    cmd += place("Cheese_Take.png", 50 + 12, 600, scale=1)
    cmd += place("Points_Skin.png", 480, 600, scale=1) + place("Points_Icon.png", 480 - 100 + 20, 600, scale=1)
    cmd += place("Timer_Skin.png", 810, 600, scale=1) + place("Timer_Icon.png", 890 - 100 - 27, 600, scale=1)
    cmd += place("Game_Key_Pause.png", 50, 50, scale=1)
    cmd += ["-font", FONT, "-fill", "#000000", "-pointsize", "30", "-annotate", "+495+51", "0150", "-annotate", "+835+51", "2:05"]
    cmd.append(os.path.join(out, "mockup_level.png"))
    run(*cmd)

    panel = ["convert", "-size", "960x640", "xc:#0d73ae",
             "(", f("Skin.png"), ")", "-geometry", "+106+90", "-composite",
             "(", f("Label.png"), ")", "-geometry", "+106+95", "-composite"]
    for n, x, y in (("ImpactFX.png", 223, 245), ("ImpactFX.png", 367, 301), ("Game_Star3.png", 525, 247)):
        w, h = size(n)
        panel += ["(", f(n), ")", "-geometry", f"+{106 + x - w // 2}+{90 + 460 - y - h // 2}", "-composite"]
    panel += ["-font", FONT, "-fill", "#000000", "-pointsize", "32", "-annotate", "+420+152", "Level complete",
              "-annotate", "+420+460", "Time 1:15", os.path.join(out, "mockup_panel.png")]
    run(*panel)


def main():
    frames, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    contact_sheets(frames, out)
    mockup(frames, out)


if __name__ == "__main__":
    main()
