#!/usr/bin/env python3
"""Turns the lines of tools/solver/fairness_all.sh into the figures table of levels/README.md.

    tools/solver/fairness_all.sh | tools/solver/fairness_table.py
"""
import re
import sys

LINE = re.compile(
    r"level (\d+)-(\d+): (?:solved in \d+ runs: )?(fair|unfair): (\d+) frames, (-?\d+) s left, closest cat (-?\d+) \((?:>=|<) \d+\), "
    r"(\d+) sightings, (\d+) strokes; late strokes (\d+)/(\d+) \(largest delay (\d+)\), reaction (\d+)/(\d+), "
    r"off points (\d+)/(\d+); difficulty ([\d.]+)(.*)")

print("| level | fair | seconds | s left | closest cat | sightings | strokes | late strokes won | largest delay "
      "| reaction runs won | off-point runs won | greedy 3 stars | difficulty |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
for line in sys.stdin:
    m = LINE.match(line)
    if not m:
        continue
    (w, l, verdict, frames, left, closest, sightings, strokes, sw, sn, delay, rw, rn, jw, jn, difficulty,
     rest) = m.groups()
    greedy = "yes" if "cats do not matter" in rest else "no"
    near = "none" if closest == "-1" else closest
    print(f"| {w}-{l} | {'yes' if verdict == 'fair' else 'no'} | {int(frames) / 60:.0f} | {left} | {near} | "
          f"{sightings} | {strokes} | {sw}/{sn} | {delay} | {rw}/{rn} | {jw}/{jn} | {greedy} | {difficulty} |")
