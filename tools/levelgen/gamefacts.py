"""The game's own numbers, read from its C++ headers so the generator never keeps a copy.

Object kinds come from Classes/level/ObjectKinds.h (kCheese = 101 -> KINDS["Cheese"]), the
time limits from Classes/play/LevelRules.h, the mouse's speed from Classes/characters/Actor.h.
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _read(relative):
    with open(os.path.join(ROOT, relative), encoding="utf-8") as f:
        return f.read()


def _constant(text, name, where):
    m = re.search(r"\b" + name + r"\s*=\s*([0-9.]+)f?\s*;", text)
    if not m:
        raise SystemExit("gamefacts: %s not found in %s" % (name, where))
    return float(m.group(1))


KINDS = {m.group(1): int(m.group(2))
         for m in re.finditer(r"\bk(\w+)\s*=\s*(\d+)\s*,", _read("Classes/level/ObjectKinds.h"))}

_RULES = _read("Classes/play/LevelRules.h")
SECONDS_WORLD1 = int(_constant(_RULES, "kSecondsWorld1", "LevelRules.h"))
SECONDS_WORLD3 = int(_constant(_RULES, "kSecondsWorld3", "LevelRules.h"))
SECONDS_OTHER = int(_constant(_RULES, "kSecondsOther", "LevelRules.h"))

MOUSE_SPEED = _constant(_read("Classes/characters/Actor.h"), "kMouseSpeed", "Actor.h")  # units per second


def time_limit(world):
    """The seconds a level of this world gives, as the game's LevelRules::secondsFor."""
    if world == 1:
        return SECONDS_WORLD1
    return SECONDS_WORLD3 if world == 3 else SECONDS_OTHER
