#!/usr/bin/env python3
"""Composes mock front-end screens from the built pictures, to look at the art in place.

Pictures are placed the way the menu places them (scene units, y up, anchors); texts that the
game draws are stood in for by a plain font. Not part of the build.

usage: preview.py BUILD_DIR OUT_DIR [--width 960]
  BUILD_DIR is the CMake build folder (frames under art/menu/sheets, files under assets).
"""
import argparse
import os
import random
import struct
import subprocess

H = 640


class Screen:
    def __init__(self, build, width, background):
        self.build = build
        self.W = width
        self.args = ["convert", "-size", f"{width}x{H}", f"xc:{background}"]

    def path(self, name):
        for sub in ("art/menu/sheets/kqMenu", "art/menu/sheets/levSelect", "assets", ""):
            p = os.path.join(self.build, sub, name)
            if os.path.exists(p):
                return p
        raise SystemExit(f"preview: {name} not built")

    def size(self, name):
        with open(self.path(name), "rb") as f:
            head = f.read(24)
        if head[:8] == b"\x89PNG\r\n\x1a\n":
            return struct.unpack(">II", head[16:24])
        out = subprocess.run(["identify", "-format", "%w %h", self.path(name)],
                             capture_output=True, text=True).stdout.split()
        return int(out[0]), int(out[1])

    def sprite(self, name, x, y, anchor=(0.5, 0.5), scale=1.0, rotate=0, opacity=1.0):
        """Places a picture with its anchor at scene point (x, y); returns its bottom-left corner
        in scene units, the origin of its children."""
        w, h = self.size(name)
        sw, sh = w * scale, h * scale
        left = x - anchor[0] * sw
        bottom = y - anchor[1] * sh
        img = ["(", self.path(name), "-background", "none"]
        if scale != 1.0:
            img += ["-resize", f"{scale * 100:.3f}%"]
        if opacity != 1.0:
            img += ["-channel", "A", "-evaluate", "multiply", str(opacity), "+channel"]
        cx, cy = left + sw / 2, bottom + sh / 2
        if rotate:
            img += ["-rotate", str(rotate)]
            rw, rh = self._rotated(sw, sh, rotate)
            tl = (cx - rw / 2, H - cy - rh / 2)
        else:
            tl = (left, H - (bottom + sh))
        img += [")", "-geometry", f"{tl[0]:+.0f}{tl[1]:+.0f}", "-composite"]
        self.args += img
        return left, bottom

    @staticmethod
    def _rotated(w, h, deg):
        import math
        a = math.radians(deg)
        return abs(w * math.cos(a)) + abs(h * math.sin(a)), abs(w * math.sin(a)) + abs(h * math.cos(a))

    def text(self, s, x, y, size=28, color="black"):
        dx, dy = x - self.W / 2, (H - y) - H / 2
        self.args += ["-font", "DejaVu-Sans-Bold", "-pointsize", str(size), "-fill", color,
                      "-gravity", "center", "-annotate", f"{dx:+.0f}{dy:+.0f}", s, "-gravity", "NorthWest"]

    def save(self, out):
        subprocess.run(self.args + [out], check=True)


def home(b, W, out, panel=None):
    s = Screen(b, W, "rgb(12,115,174)")
    s.sprite("Bulleye.png", 490, 375)
    s.sprite("Dirty.png", W / 2, H / 2)
    s.sprite("Menu_Pemmet_01.png", 280, 330)
    s.sprite("Menu_Roskar_01.png", 570, 400)
    s.sprite("Title_Roskar&Pemmet.png", 300, 530)
    s.sprite("Title_Crumbtrail.png", 300, 450)
    s.sprite("Key_Play.png", W / 2, 200)
    s.text("Play", W / 2, 200, 40, "white")
    s.sprite("Key_Help.png", W / 2, 70)
    s.sprite("Key_Options.png", W / 2 + 250, 70)
    s.sprite("Key_Exit.png", W / 2 - 250, 70)
    if panel:
        pw, ph = s.size("SkinMore.png")
        top = H + (240 if panel != "text" else 300)
        left, bottom = s.sprite("SkinMore.png", W / 2, top, anchor=(0.5, 1.0))
        s.sprite("Key_MiniExit.png", left + 60, bottom + ph - 60)
        if panel == "exit":
            s.sprite("Key_YES.png", left + pw - 150, bottom + 280)
            s.sprite("Key_NO.png", left + 150, bottom + 280)
        elif panel == "options":
            s.sprite("Key_SoundON.png", left + pw / 2, bottom + 280)
        else:
            s.text("You have 12 stars. Collect 20\nin the Kitchen to open\nthe Living room!", left + pw / 2, bottom + 250, 32)
    s.save(out)


def world(b, W, out, unlocked=3):
    s = Screen(b, W, "rgb(12,115,174)")
    s.sprite("Bkg_Big.png", W / 2, H / 2, scale=2)
    left, bottom = s.sprite("Home_BluePrint.png", W / 2, H / 2)
    tw, th = s.size("0_Tutorial.png")
    tl, tb = s.sprite("0_Tutorial.png", left - 50, bottom + 324, anchor=(0, 1))
    s.text("Tutorial", tl + 110, tb + 50, 32)
    rooms = [(338, 236), (371, 391), (415, 110), (428, 522), (507, 124), (525, 514), (520, 280),
             (507, 404), (610, 278), (604, 412)]
    kw, kh = s.size("Key_Plus.png")
    for k, (x, y) in enumerate(rooms, 1):
        bl, bb = s.sprite("Key_Plus.png", left + x, bottom + y)
        locked = k > unlocked
        color = "rgb(180,180,180)" if locked else ("rgb(255,0,0)" if k == 9 else "black")
        s.text(str(k), bl + kw / 2, bb + kh / 2, 28, color)
        if locked:
            s.sprite("Locked.png", bl + 23, bb + 26, anchor=(1, 1), scale=0.5)
    s.save(out)


def grid(b, W, out):
    s = Screen(b, W, "rgb(12,115,174)")
    s.sprite("Bkg_Big.png", W / 2, H / 2, scale=2)
    left, bottom = s.sprite("Rooms_Blueprint.png", W / 2, H / 2)
    star_base = [(95, 398), (328, 369), (588, 461), (653, 360), (619, 206), (445, 196), (237, 226),
                 (154, 76), (380, 72), (617, 80)]
    buttons = [(155, 580), (280, 550), (650, 570), (520, 400), (720, 330), (425, 320), (80, 360),
               (40, 120), (320, 180), (740, 190)]
    earned = [3, 2, 3, 1, 2, 0, 0, 0, 0, 0]
    for i, ((sx, sy), (bx, by)) in enumerate(zip(star_base, buttons)):
        for k, (dx, dy) in enumerate([(10, 10), (55, 25), (105, 7)]):
            if k < earned[i]:
                s.sprite(f"Star{k + 1}.png", left + sx + dx, bottom + sy + dy)
        nw, nh = s.size("Rooms_NumberLabel.png")
        bl, bb = s.sprite("Rooms_NumberLabel.png", left + bx, bottom + by, anchor=(0, 1))
        s.text(str(i + 1), bl + nw / 2, bb + nh / 2, 32)
    fw, fh = s.size("FloorTitle.png")
    fl, fb = s.sprite("FloorTitle.png", left + 300, bottom + 650, anchor=(0, 1))
    s.text("Kitchen", fl + fw / 2, fb + fh / 2 - 2, 30)
    s.sprite("Icon_Back.png", left + 812, bottom + 570)
    s.save(out)


def help_pages(b, W, out, pages=9):
    s = Screen(b, W, "rgb(12,115,174)")
    s.sprite("Bulleye.png", 490, 375)
    cx, cy = int(W / 2), int(H / 2)
    lands = [(cx, cy), (cx + 50, cy - 50), (cx - 50, cy + 50), (cx + 65, cy + 65), (cx - 120, cy - 55),
             (cx + 120, cy - 70), (cx - 140, cy + 120), (cx + 140, cy + 100), (cx - 160, cy - 65)]
    names = ["help0", "help1", "help2", "help3", "help4", "help5", "help6", "help7", "help9"]
    for n, (x, y) in list(zip(names, lands))[:pages]:
        s.sprite(n + ".png", x, y)
    s.sprite("IntroBaloon.png", W / 2, 80)
    s.text("Draw a path from the mouse with your finger:\nit runs along it!", W / 2, 80, 22)
    s.sprite("Key_MiniExit.png", 60, H - 60)
    s.save(out)


def single(b, W, out, name, background):
    s = Screen(b, W, background)
    s.sprite(name, W / 2, H / 2)
    s.save(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("out")
    ap.add_argument("--width", type=int, default=960)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    W = a.width
    jobs = [
        ("home", lambda o: home(a.build, W, o)),
        ("home_exit", lambda o: home(a.build, W, o, "exit")),
        ("home_options", lambda o: home(a.build, W, o, "options")),
        ("home_message", lambda o: home(a.build, W, o, "text")),
        ("worldmap", lambda o: world(a.build, W, o)),
        ("levelgrid", lambda o: grid(a.build, W, o)),
        ("help", lambda o: help_pages(a.build, W, o)),
        ("loading", lambda o: single(a.build, W, o, "Loading.jpg", "rgb(13,115,174)")),
        ("logo1", lambda o: single(a.build, W, o, "vxlogo.png", "white")),
        ("logo2", lambda o: single(a.build, W, o, "kestrel.png", "white")),
        ("logo3", lambda o: single(a.build, W, o, "qm_logo.png", "black")),
    ]
    for name, job in jobs:
        try:
            job(os.path.join(a.out, f"{name}_{W}.png"))
        except SystemExit as e:
            print(f"{name}: skipped ({e})")


if __name__ == "__main__":
    main()
