#!/usr/bin/env python3
"""Marks a sheet's frame folder as complete: removes frames that are no longer listed (a frame
dropped from the manifest must not linger in the sheet) and touches the stamp the packer hangs on.

usage: sheet_stamp.py DIR STAMP FRAME.png...
"""
import os
import sys


def main():
    folder, stamp, frames = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    missing = [f for f in sorted(frames) if not os.path.isfile(os.path.join(folder, f))]
    if missing:
        sys.stderr.write(f"sheet_stamp: {folder}: frames not drawn: {', '.join(missing)}\n")
        sys.exit(1)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".png") and name not in frames:
            os.remove(os.path.join(folder, name))
    with open(stamp, "w") as f:
        f.write("\n".join(sorted(frames)) + "\n")


if __name__ == "__main__":
    main()
