#!/usr/bin/env python3
"""Builds the room pictures: writes each picture's SVG from its recipe and rasterises it.

  roomart.py deps ART_DIR                      list every picture with the files it is made from
  roomart.py build ART_DIR PICTURE SVG PNG     write PICTURE's SVG, rasterise it with rsvg-convert

ART_DIR holds pictures.tsv (index, path, width, height: the sizes every picture must have),
sources.tsv (path, kind, arguments: how each picture is made) and palettes.tsv (named colour
maps). Kinds of recipe:

  draw FILE [palette=NAME] [over=FILE ...]   a drawing, optionally recoloured, with drawings on top
  floor TILE [palette=NAME] [inset=N insettile=TILE border=#RRGGBB]
                                             a whole-room floor filled with a repeat tile (its origin
                                             at the picture's top-left corner, so the tile joins fall
                                             on the 64-unit grid), optionally with a bordered inset
                                             N tiles in from every edge, filled with a second tile
  carpet key=value ...                       a carpet drawn from parameters (see carpet())

Every failure names the source file and exits non-zero without leaving a partial output.
"""

import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

GRID = 64
OUTLINE = 'stroke="#2b1d14" stroke-opacity="0.85"'


class ArtError(Exception):
    pass


def read_rows(path, min_fields):
    rows = []
    try:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\r\n")
                if not line.strip() or line.startswith("#"):
                    continue
                fields = line.split("\t")
                if len(fields) < min_fields:
                    raise ArtError(f"{path}:{number}: expected {min_fields} tab-separated fields")
                rows.append((number, fields))
    except OSError as e:
        raise ArtError(f"{path}: cannot be read: {e.strerror}")
    return rows


class Art:
    def __init__(self, art_dir):
        self.dir = art_dir
        self.sizes = {}
        self.order = []
        for _, f in read_rows(os.path.join(art_dir, "pictures.tsv"), 4):
            self.sizes[f[1]] = (int(f[2]), int(f[3]))
            self.order.append(f[1])
        self.recipes = {}
        sources = os.path.join(art_dir, "sources.tsv")
        for number, f in read_rows(sources, 3):
            if f[0] not in self.sizes:
                raise ArtError(f"{sources}:{number}: '{f[0]}' is not in pictures.tsv")
            if f[0] in self.recipes:
                raise ArtError(f"{sources}:{number}: '{f[0]}' has two recipes")
            self.recipes[f[0]] = (f"{sources}:{number}", f[1], f[2].split())
        for path in self.order:
            if path not in self.recipes:
                raise ArtError(f"{sources}: no recipe for '{path}'")
        self.palettes = {}
        palettes = os.path.join(art_dir, "palettes.tsv")
        for number, f in read_rows(palettes, 2):
            pairs = {}
            for pair in f[1].split():
                m = re.fullmatch(r"(#[0-9a-fA-F]{6})>(#[0-9a-fA-F]{6})", pair)
                if not m:
                    raise ArtError(f"{palettes}:{number}: '{pair}' is not #rrggbb>#rrggbb")
                pairs[m.group(1).lower()] = m.group(2).lower()
            self.palettes[f[0]] = pairs

    def parse(self, path):
        """Splits a recipe's arguments into drawing files and options."""
        where, kind, args = self.recipes[path]
        files, opts, overs = [], {}, []
        for a in args:
            if "=" in a:
                k, v = a.split("=", 1)
                if k == "over":
                    overs.append(v)
                else:
                    opts[k] = v
            else:
                files.append(a)
        if "insettile" in opts:
            files.append(opts["insettile"])
        return where, kind, files, overs, opts

    def deps(self, path):
        _, kind, files, overs, _ = self.parse(path)
        return [os.path.join(self.dir, f) for f in files + overs]

    def load(self, name):
        file = os.path.join(self.dir, name)
        try:
            with open(file, encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            raise ArtError(f"{file}: cannot be read: {e.strerror}")
        try:
            root = ET.fromstring(text)
        except ET.ParseError as e:
            raise ArtError(f"{file}: not a well-formed SVG: {e}")
        if root.tag != "{http://www.w3.org/2000/svg}svg":
            raise ArtError(f"{file}: the root element is not an SVG <svg>")
        return file, text, root

    def recolour(self, text, where, opts):
        name = opts.get("palette")
        if name is None:
            return text
        if name not in self.palettes:
            raise ArtError(f"{where}: unknown palette '{name}'")
        table = self.palettes[name]
        return re.sub(r"#[0-9a-fA-F]{6}(?![0-9a-fA-F])", lambda m: table.get(m.group(0).lower(), m.group(0)), text)


def size_of(root, file):
    try:
        return int(root.get("width")), int(root.get("height"))
    except (TypeError, ValueError):
        raise ArtError(f"{file}: the <svg> needs whole-pixel width and height attributes")


def inner(text):
    """The content between the root <svg ...> and </svg>, and the root's namespace declarations."""
    start = text.index("<svg")
    open_end = text.index(">", start)
    namespaces = dict(re.findall(r'(xmlns:[A-Za-z0-9_]+)="([^"]*)"', text[start:open_end]))
    return text[open_end + 1 : text.rindex("</svg>")], namespaces


def prefix_ids(text, prefix):
    ids = set(re.findall(r'\bid="([^"]+)"', text))
    for i in sorted(ids, key=len, reverse=True):
        text = text.replace(f'id="{i}"', f'id="{prefix}{i}"')
        text = text.replace(f"url(#{i})", f"url(#{prefix}{i})")
        text = text.replace(f'href="#{i}"', f'href="#{prefix}{i}"')
    return text


def svg_document(w, h, body, namespaces=None):
    extra = "".join(f' {k}="{v}"' for k, v in sorted((namespaces or {}).items()) if k != "xmlns:xlink")
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"{extra} '
        f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}\n</svg>\n'
    )


def make_draw(art, path, where, files, overs, opts):
    if len(files) != 1:
        raise ArtError(f"{where}: 'draw' takes one drawing file")
    w, h = art.sizes[path]
    file, text, root = art.load(files[0])
    if size_of(root, file) != (w, h):
        raise ArtError(f"{file}: is {size_of(root, file)[0]} x {size_of(root, file)[1]}, pictures.tsv says {w} x {h}")
    if not overs:
        return art.recolour(text, where, opts), file
    body, namespaces = inner(text)
    for n, over in enumerate(overs):
        ofile, otext, oroot = art.load(over)
        if size_of(oroot, ofile) != (w, h):
            raise ArtError(f"{ofile}: must have the size of the drawing it goes on, {w} x {h}")
        obody, ons = inner(otext)
        namespaces.update(ons)
        body += f'\n<g id="over{n}">' + prefix_ids(obody, f"o{n}_") + "</g>"
    return art.recolour(svg_document(w, h, body, namespaces), where, opts), file


def tile_pattern(art, name, pid):
    file, text, root = art.load(name)
    tw, th = size_of(root, file)
    if GRID % tw and tw % GRID or GRID % th and th % GRID:
        raise ArtError(f"{file}: a floor tile must be a multiple or a divisor of {GRID} on each side")
    body, ns = inner(text)
    pattern = (
        f'<pattern id="{pid}" x="0" y="0" width="{tw}" height="{th}" patternUnits="userSpaceOnUse">'
        f"{prefix_ids(body, pid + '_')}</pattern>"
    )
    return file, pattern, ns


def make_floor(art, path, where, files, overs, opts):
    w, h = art.sizes[path]
    if w % GRID or h % GRID:
        raise ArtError(f"{where}: a floor must be a whole number of {GRID}-unit tiles")
    file, pattern, ns = tile_pattern(art, files[0], "floor")
    defs = [pattern]
    body = [f'<rect width="{w}" height="{h}" fill="url(#floor)"/>']
    if "inset" in opts:
        n = int(opts["inset"])
        _, ipattern, ins = tile_pattern(art, opts["insettile"], "inset")
        ns.update(ins)
        defs.append(ipattern)
        x, y, iw, ih = n * GRID, n * GRID, w - 2 * n * GRID, h - 2 * n * GRID
        if iw <= 0 or ih <= 0:
            raise ArtError(f"{where}: inset {n} leaves no room in {w} x {h}")
        border = opts.get("border", "#9c3b3b")
        # The inset's band sits on the tile grid lines: 6 units either side of them.
        body.append(f'<rect x="{x - 6}" y="{y - 6}" width="{iw + 12}" height="{ih + 12}" rx="4" fill="{border}"/>')
        body.append(
            f'<rect x="{x - 4.5}" y="{y - 4.5}" width="{iw + 9}" height="{ih + 9}" rx="3" fill="none" '
            f'stroke="#ffffff" stroke-opacity="0.18" stroke-width="2"/>'
        )
        body.append(f'<rect x="{x + 6}" y="{y + 6}" width="{iw - 12}" height="{ih - 12}" fill="url(#inset)"/>')
        body.append(
            f'<rect x="{x - 6}" y="{y - 6}" width="{iw + 12}" height="{ih + 12}" rx="4" fill="none" {OUTLINE} '
            f'stroke-width="3"/>'
        )
        body.append(
            f'<rect x="{x + 6}" y="{y + 6}" width="{iw - 12}" height="{ih - 12}" fill="none" {OUTLINE} '
            f'stroke-width="2"/>'
        )
    doc = svg_document(w, h, "<defs>" + "".join(defs) + "</defs>\n" + "\n".join(body), ns)
    return art.recolour(doc, where, opts), file


def carpet(w, h, o):
    """A carpet seen from above: fringed short ends, a border band, a field with a motif.

    Parameters: style (medallion, diamonds, stripes, vintage, runner), field, border, accent,
    light (colours), fringe (1 or 0). Fringes sit on the short ends; the body fills the rest
    less a margin for the drop shadow.
    """
    field = o.get("field", "#9c3b3b")
    border = o.get("border", "#6e2a2a")
    accent = o.get("accent", "#e9c77b")
    light = o.get("light", "#f3e3c3")
    style = o.get("style", "medallion")
    fringe = o.get("fringe", "1") == "1"
    across = w >= h  # fringes on the left and right ends when wider than tall
    fx = 10 if (fringe and across) else 4
    fy = 10 if (fringe and not across) else 4
    x0, y0, x1, y1 = fx, fy, w - fx - 3, h - fy - 4
    bw, bh = x1 - x0, y1 - y0
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    band = max(10, min(bw, bh) // 8)
    s = []
    s.append(f'<rect x="{x0 + 3}" y="{y0 + 4}" width="{bw}" height="{bh}" rx="6" fill="#000000" fill-opacity="0.25"/>')
    if fringe:
        if across:
            for y in range(int(y0) + 5, int(y1) - 3, 6):
                s.append(f'<rect x="2" y="{y}" width="{fx}" height="3" rx="1.5" fill="{light}"/>')
                s.append(f'<rect x="{x1 - 2}" y="{y}" width="{fx}" height="3" rx="1.5" fill="{light}"/>')
        else:
            for x in range(int(x0) + 5, int(x1) - 3, 6):
                s.append(f'<rect x="{x}" y="2" width="3" height="{fy}" rx="1.5" fill="{light}"/>')
                s.append(f'<rect x="{x}" y="{y1 - 2}" width="3" height="{fy}" rx="1.5" fill="{light}"/>')
    s.append(f'<rect x="{x0}" y="{y0}" width="{bw}" height="{bh}" rx="6" fill="{border}"/>')
    ix0, iy0, ix1, iy1 = x0 + band, y0 + band, x1 - band, y1 - band
    s.append(f'<rect x="{ix0}" y="{iy0}" width="{ix1 - ix0}" height="{iy1 - iy0}" rx="3" fill="{field}"/>')
    # the accent line running round inside the border band
    a = band / 2
    s.append(
        f'<rect x="{x0 + a}" y="{y0 + a}" width="{bw - 2 * a}" height="{bh - 2 * a}" rx="4" fill="none" '
        f'stroke="{accent}" stroke-width="2.5" stroke-dasharray="{"7 5" if style == "vintage" else "none"}"/>'
    )
    fw, fh = ix1 - ix0, iy1 - iy0
    if style in ("medallion", "vintage"):
        rx, ry = fw * 0.30, fh * 0.30
        s.append(f'<path d="M{cx} {cy - ry} L{cx + rx} {cy} L{cx} {cy + ry} L{cx - rx} {cy} Z" fill="{border}"/>')
        s.append(
            f'<path d="M{cx} {cy - ry * 0.72} L{cx + rx * 0.72} {cy} L{cx} {cy + ry * 0.72} L{cx - rx * 0.72} {cy} Z" '
            f'fill="{accent}"/>'
        )
        s.append(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx * 0.30}" ry="{ry * 0.30}" fill="{field}"/>')
        c = min(fw, fh) * 0.22
        for (px, py, sx, sy) in ((ix0, iy0, 1, 1), (ix1, iy0, -1, 1), (ix0, iy1, 1, -1), (ix1, iy1, -1, -1)):
            s.append(
                f'<path d="M{px} {py} L{px + sx * c} {py} A{c} {c} 0 0 {1 if sx * sy > 0 else 0} {px} {py + sy * c} Z" '
                f'fill="{border}" fill-opacity="0.8"/>'
            )
        if style == "vintage":
            for dx, dy in ((rx * 0.5, 0), (-rx * 0.5, 0), (0, ry * 0.5), (0, -ry * 0.5)):
                s.append(f'<circle cx="{cx + dx}" cy="{cy + dy}" r="3" fill="{light}"/>')
            # faded, worn patches of an old carpet
            s.append(
                f'<ellipse cx="{ix0 + fw * 0.22}" cy="{iy0 + fh * 0.7}" rx="{fw * 0.12}" ry="{fh * 0.1}" '
                f'fill="{light}" fill-opacity="0.12"/>'
            )
            s.append(
                f'<ellipse cx="{ix0 + fw * 0.78}" cy="{iy0 + fh * 0.28}" rx="{fw * 0.1}" ry="{fh * 0.08}" '
                f'fill="{light}" fill-opacity="0.10"/>'
            )
    elif style in ("diamonds", "runner"):
        long_side = fw if across else fh
        count = max(2, int(long_side // (min(fw, fh) * 0.9)))
        step = long_side / count
        r = min(fw, fh) * 0.34
        for k in range(count):
            px = ix0 + step * (k + 0.5) if across else cx
            py = cy if across else iy0 + step * (k + 0.5)
            s.append(f'<path d="M{px} {py - r} L{px + r} {py} L{px} {py + r} L{px - r} {py} Z" fill="{border}"/>')
            s.append(
                f'<path d="M{px} {py - r * 0.6} L{px + r * 0.6} {py} L{px} {py + r * 0.6} L{px - r * 0.6} {py} Z" '
                f'fill="{accent}"/>'
            )
            s.append(f'<circle cx="{px}" cy="{py}" r="{max(3, r * 0.18)}" fill="{light}"/>')
    elif style == "stripes":
        count = 5
        if across:
            step = fw / count
            for k in range(count):
                if k % 2 == 1:
                    s.append(f'<rect x="{ix0 + k * step}" y="{iy0}" width="{step}" height="{fh}" fill="{accent}"/>')
            s.append(f'<rect x="{ix0}" y="{cy - 4}" width="{fw}" height="8" fill="{light}" fill-opacity="0.7"/>')
        else:
            step = fh / count
            for k in range(count):
                if k % 2 == 1:
                    s.append(f'<rect x="{ix0}" y="{iy0 + k * step}" width="{fw}" height="{step}" fill="{accent}"/>')
            s.append(f'<rect x="{cx - 4}" y="{iy0}" width="8" height="{fh}" fill="{light}" fill-opacity="0.7"/>')
    # one soft highlight from the top-left and one shade towards the bottom-right
    s.append(
        f'<path d="M{x0 + 6} {y0 + 3} L{x1 - 6} {y0 + 3}" stroke="#ffffff" stroke-opacity="0.22" stroke-width="3" '
        f'stroke-linecap="round"/>'
    )
    s.append(
        f'<path d="M{x0 + 6} {y1 - 3} L{x1 - 6} {y1 - 3}" stroke="#000000" stroke-opacity="0.18" stroke-width="3" '
        f'stroke-linecap="round"/>'
    )
    s.append(f'<rect x="{ix0}" y="{iy0}" width="{fw}" height="{fh}" rx="3" fill="none" {OUTLINE} stroke-width="2"/>')
    s.append(f'<rect x="{x0}" y="{y0}" width="{bw}" height="{bh}" rx="6" fill="none" {OUTLINE} stroke-width="3"/>')
    return "\n".join(s)


def make_carpet(art, path, where, files, overs, opts):
    w, h = art.sizes[path]
    return svg_document(w, h, carpet(w, h, opts)), where.rsplit(":", 1)[0]


MAKERS = {"draw": make_draw, "floor": make_floor, "carpet": make_carpet}


def png_size(png):
    with open(png, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def write_atomically(target, data):
    os.makedirs(os.path.dirname(target) or ".", exist_ok=True)
    temp = target + ".tmp"
    with open(temp, "w", encoding="utf-8") as f:
        f.write(data)
    os.replace(temp, target)


def build(art_dir, picture, svg_out, png_out):
    art = Art(art_dir)
    if picture not in art.recipes:
        raise ArtError(f"{art_dir}/pictures.tsv: no picture '{picture}'")
    where, kind, files, overs, opts = art.parse(picture)
    if kind not in MAKERS:
        raise ArtError(f"{where}: unknown recipe kind '{kind}'")
    if kind != "carpet" and not files:
        raise ArtError(f"{where}: names no drawing file")
    doc, source = MAKERS[kind](art, picture, where, files, overs, opts)
    try:
        ET.fromstring(doc)
    except ET.ParseError as e:
        raise ArtError(f"{source}: the SVG made from it is not well-formed: {e}")
    write_atomically(svg_out, doc)
    rsvg = os.environ.get("RSVG_CONVERT", "rsvg-convert")
    temp = png_out + ".tmp"
    os.makedirs(os.path.dirname(png_out) or ".", exist_ok=True)
    result = subprocess.run([rsvg, "-f", "png", "-o", temp, svg_out], capture_output=True, text=True)
    w, h = art.sizes[picture]
    if result.returncode != 0 or png_size(temp) != (w, h):
        if os.path.exists(temp):
            os.remove(temp)
        detail = result.stderr.strip() or f"the picture is not {w} x {h}"
        raise ArtError(f"{source}: rsvg-convert cannot draw it: {detail}")
    os.replace(temp, png_out)


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "deps":
            art = Art(argv[2])
            for path in art.order:
                print("|".join([path] + art.deps(path)))
            return 0
        if len(argv) == 6 and argv[1] == "build":
            build(argv[2], argv[3], argv[4], argv[5])
            return 0
    except ArtError as e:
        print(f"roomart: {e}", file=sys.stderr)
        return 1
    print(__doc__.strip().splitlines()[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
