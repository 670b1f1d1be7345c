#!/usr/bin/env python3
"""Adds the Latin punctuation and digits a script font lacks, taken from a second font.

The Thai and Arabic faces carry only their own script, but the game's texts in those
languages also hold "!", "?", ":", digits and brackets. This copies the missing characters
from the Latin face of the same family into the script face, so one file draws the whole
text. Hinting is dropped (the two faces' hinting programs cannot be combined). The output is
deterministic and appears whole or not at all.

usage: merge_fonts.py SCRIPT_FONT LATIN_FONT OUTPUT
"""
import os
import sys
import tempfile

from fontTools import merge, subset
from fontTools.ttLib import TTFont

# What the script face must also draw: ASCII, Latin-1 punctuation and signs, general punctuation.
WANTED = (list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + list(range(0x2010, 0x2028)) +
          list(range(0x2030, 0x203B)) + [0x20AC])


def subset_font(path, unicodes, out_path, keep_layout):
    options = subset.Options()
    options.hinting = False
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.glyph_names = True
    options.layout_features = ["*"] if keep_layout else []
    options.drop_tables += ["DSIG"]
    font = TTFont(path, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    font.save(out_path)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    script_path, latin_path, output = argv[1:]
    for path in (script_path, latin_path):
        if not os.path.exists(path):
            sys.stderr.write("merge_fonts: %s is missing; install the Debian packages listed in "
                             "tools/install-deps.sh\n" % path)
            return 1
    script = TTFont(script_path, recalcTimestamp=False)
    have = set(script.getBestCmap())
    latin_have = set(TTFont(latin_path).getBestCmap())
    missing = sorted(cp for cp in WANTED if cp not in have and cp in latin_have)
    # The merge stamps the time; keep the source's dates so every build gives the same bytes.
    created, modified = script["head"].created, script["head"].modified

    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, "base.ttf")
        extra = os.path.join(tmp, "extra.ttf")
        subset_font(script_path, sorted(have), base, keep_layout=True)
        fonts = [base]
        if missing:
            subset_font(latin_path, missing, extra, keep_layout=False)
            fonts.append(extra)
        merged = merge.Merger().merge(fonts) if len(fonts) > 1 else TTFont(base)
        merged["head"].created = created
        merged["head"].modified = modified
        merged.recalcTimestamp = False
        part = output + ".part"
        merged.save(part)
    os.replace(part, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
