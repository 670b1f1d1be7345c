#!/usr/bin/env python3
"""One rule for the cell a room point lies on, checked on the sources.

TiledMap::cellIndex / cellOf (Classes/level/TiledMap.cpp) is the only place that divides a
room coordinate by the tile size to find a cell; everything else (strokes, sight, the floor
under a character, items, the solver, the level tool) asks the map. Two places that each did
the sum their own way once put a point in two different cells. This check fails, naming file
and line, on a division by the tile size anywhere else in Classes/ or tools/leveltool/: by
the field itself (`/ map->tileSize`, `/ float(tileSize)`) or by a local copy of it
(`const float t = map->tileSize; ... v / t`).

A division that is not a room point's cell (a position in tile units, Tiled's own pixel
grid) says so on its line with "(not the room's cell rule)".

usage: cell_rule_check.py [REPO_ROOT]    exit 0 when the rule holds, 1 with one line per
                                         breach otherwise
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
TOPS = ("Classes", os.path.join("tools", "leveltool"))
HOME = "Classes/level/TiledMap.cpp"
EXEMPT = "(not the room's cell rule)"
# A name bound to an expression that reads a tile size: `const float t = ...tileSize...;`.
ALIAS = re.compile(r"\b([A-Za-z_]\w*)\s*=\s*[^;=]*\btileSize\b[^;]*;")
# A division and the first name of its divisor, through casts and brackets.
DIVISION = re.compile(r"/(?![/*=])\s*(?:static_cast<\s*\w+\s*>\s*\(|float\s*\(|double\s*\(|int\s*\(|\()*\s*"
                      r"([A-Za-z_][\w]*(?:\s*(?:->|\.)\s*[A-Za-z_]\w*)*)")


def strip(text):
    """Comments and string literals blanked, lines kept."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def breaches(text):
    """(line number, divisor) of every division by a tile size in one source's text."""
    raw = text.split("\n")
    code = strip(text)
    aliases = {m.group(1) for m in ALIAS.finditer(code)}
    found = []
    for number, line in enumerate(code.split("\n"), start=1):
        if EXEMPT in raw[number - 1]:
            continue
        for m in DIVISION.finditer(line):
            divisor = re.sub(r"\s+", "", m.group(1))
            last = re.split(r"->|\.", divisor)[-1]
            if last == "tileSize" or divisor in aliases:
                found.append((number, divisor))
    return found


def check(root):
    problems = []
    for top in TOPS:
        for base, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(base, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if rel == HOME:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for number, divisor in breaches(text):
                    problems.append(f"{rel}:{number}: divides by the tile size ({divisor}); "
                                    f"ask the map for the cell (TiledMap::cellOf / cellIndex)")
    return problems


def self_test():
    """The check on made-up lines: each breach it must see, and each line it must leave."""
    caught = [
        "int c = int(p.x / float(tileSize));",
        "const float t = static_cast<float>(map->tileSize);\nint c = static_cast<int>(p.x / t);",
        "AstarNode* n = nodeAt(x / map.tileSize, 0);",
        "const int tile = map->tileSize;\nfloat f = v / (tile);",
    ]
    left = [
        "const float half = float(map.tileSize / 2);",
        "const ct::Vec2 q = cell * float(map->tileSize);",
        "float f = v / 2;  // tileSize",
        "return getPosition() / float(tileSize);  // tile units " + EXEMPT,
        'log("x / tileSize");',
    ]
    bad = [t for t in caught if not breaches(t)] + [t for t in left if breaches(t)]
    for t in bad:
        print(f"cell rule check misjudges: {t!r}")
    return not bad


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    if not self_test():
        return 1
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"cell rule: {len(problems)} breach(es)")
        return 1
    print("cell rule: holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
