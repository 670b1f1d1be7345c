"""Frame generator core: builds one small SVG document per frame from parts of hand-made
drawings, rasterises it with rsvg-convert and writes <name>.png into an output folder.

Only frames whose SVG text changed are rasterised again, files of frames that no longer exist
are removed, and a failure (a broken drawing, a missing part, rsvg-convert refusing a frame)
stops with a message naming the drawing, leaving no half-written picture behind.
"""

import concurrent.futures
import copy
import math
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
for prefix, uri in (("", SVG_NS), ("xlink", XLINK_NS),
                    ("inkscape", "http://www.inkscape.org/namespaces/inkscape"),
                    ("sodipodi", "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd")):
    ET.register_namespace(prefix, uri)

# Filters every frame document defines itself; drawings carry copies only for previewing.
GENERATED_IDS = {"shade", "drop"}


class ArtError(Exception):
    """A problem with a source drawing; the message names the file."""


class Drawing:
    """One source SVG. Parts are its elements with an id; defs are copied into every frame."""

    def __init__(self, path):
        self.path = path
        try:
            root = ET.parse(path).getroot()
        except (ET.ParseError, OSError) as e:
            raise ArtError(f"{path}: cannot read drawing: {e}")
        if root.tag != f"{{{SVG_NS}}}svg":
            raise ArtError(f"{path}: not an SVG drawing")
        self._parts = {}
        for el in root.iter():
            if el.get("id"):
                self._parts[el.get("id")] = el
        defs = []
        for d in root.iter(f"{{{SVG_NS}}}defs"):
            for child in d:
                if child.get("id") not in GENERATED_IDS:
                    defs.append(ET.tostring(child, encoding="unicode"))
        self.defs = "".join(defs)

    def part(self, part_id, show=(), without=(), adjust=None, place=None):
        """The part's SVG text. show: ids (the part itself or ones inside it) drawn even though
        the drawing hides them with display:none (alternative eyes, the open door); without:
        ids left out; adjust: {id: transform} put in front of those elements' own transforms;
        place: replaces the part's own transform (drawings lay parts out side by side)."""
        el = self._parts.get(part_id)
        if el is None:
            raise ArtError(f"{self.path}: no part with id '{part_id}'")
        for pid in list(show) + list(without) + list((adjust or {}).keys()):
            if pid not in self._parts:
                raise ArtError(f"{self.path}: no part with id '{pid}'")
        el = copy.deepcopy(el)
        if place is not None:
            el.attrib.pop("transform", None)
            if place:
                el.set("transform", place)
        show, without, adjust = set(show), set(without), adjust or {}
        for parent in [el] + list(el.iter()):
            for child in list(parent):
                if child.get("id") in without:
                    parent.remove(child)
        for node in el.iter():
            nid = node.get("id")
            if nid in show:
                style = node.get("style", "")
                style = re.sub(r"display\s*:\s*none;?", "", style).strip()
                if style:
                    node.set("style", style)
                elif "style" in node.attrib:
                    del node.attrib["style"]
                if node.get("display") == "none":
                    del node.attrib["display"]
            if nid in adjust:
                node.set("transform", (adjust[nid] + " " + node.get("transform", "")).strip())
        return ET.tostring(el, encoding="unicode")

    def has(self, part_id):
        return part_id in self._parts


def recolour(text, mapping):
    """Replaces #rrggbb colours (any case) by the mapping's values."""
    lookup = {k.lower(): v for k, v in mapping.items()}
    return re.sub(r"#[0-9a-fA-F]{6}\b", lambda m: lookup.get(m.group(0).lower(), m.group(0)), text)


def darker(hex_colour, amount=0.45, desaturate=0.5):
    """The unlit look: darker by amount and moved toward grey by desaturate."""
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    grey = 0.3 * r + 0.59 * g + 0.11 * b
    out = []
    for c in (r, g, b):
        c = c + (grey - c) * desaturate
        out.append(max(0, min(255, round(c * (1 - amount)))))
    return "#%02x%02x%02x" % tuple(out)


def shade_filter(theta=0.0, strength=1.0):
    """Soft shade on the lower-right inside edge and a highlight on the upper-left one, with
    the light kept at the top-left of the screen for a part turned by theta degrees."""
    def local(dx, dy):
        a = math.radians(-theta)
        return (dx * math.cos(a) - dy * math.sin(a), dx * math.sin(a) + dy * math.cos(a))
    sx, sy = local(-4.0, -4.0)
    hx, hy = local(3.0, 3.0)
    return (
        '<filter id="shade" x="-30%" y="-30%" width="160%" height="160%" '
        'color-interpolation-filters="sRGB">'
        '<feMorphology in="SourceAlpha" operator="erode" radius="2" result="core"/>'
        f'<feOffset in="core" dx="{sx:.2f}" dy="{sy:.2f}" result="o1"/>'
        '<feGaussianBlur in="o1" stdDeviation="2" result="b1"/>'
        '<feComposite in="core" in2="b1" operator="out" result="rim1"/>'
        f'<feFlood flood-color="#2b1d14" flood-opacity="{0.32 * strength:.3f}"/>'
        '<feComposite in2="rim1" operator="in" result="shadeC"/>'
        f'<feOffset in="core" dx="{hx:.2f}" dy="{hy:.2f}" result="o2"/>'
        '<feGaussianBlur in="o2" stdDeviation="1.5" result="b2"/>'
        '<feComposite in="core" in2="b2" operator="out" result="rim2"/>'
        f'<feFlood flood-color="#ffffff" flood-opacity="{0.42 * strength:.3f}"/>'
        '<feComposite in2="rim2" operator="in" result="hiC"/>'
        '<feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="shadeC"/>'
        '<feMergeNode in="hiC"/></feMerge></filter>')


def drop_filter(opacity=0.25, dx=3, dy=4, blur=1.5, rim=None):
    """The soft drop shadow of characters and items: black, offset right and down. rim, a
    (colour, width, opacity), also lays a light band of that width around the outline, under
    the picture and over its shadow."""
    band = ""
    merged = '<feMergeNode in="sh"/>'
    if rim:
        colour, width, alpha = rim
        band = (f'<feMorphology in="SourceAlpha" operator="dilate" radius="{width}" result="grown"/>'
                f'<feFlood flood-color="{colour}" flood-opacity="{alpha}"/>'
                '<feComposite in2="grown" operator="in" result="rim"/>')
        merged += '<feMergeNode in="rim"/>'
    return (
        '<filter id="drop" x="-30%" y="-30%" width="160%" height="160%" '
        'color-interpolation-filters="sRGB">'
        f'<feGaussianBlur in="SourceAlpha" stdDeviation="{blur}"/>'
        f'<feOffset dx="{dx}" dy="{dy}" result="s"/>'
        f'<feFlood flood-color="#000000" flood-opacity="{opacity}"/>'
        '<feComposite in2="s" operator="in" result="sh"/>'
        + band +
        f'<feMerge>{merged}<feMergeNode in="SourceGraphic"/></feMerge></filter>')


def document(width, height, body, defs=""):
    return (f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}"><defs>{defs}</defs>{body}</svg>\n')


class Frame:
    def __init__(self, name, svg, source):
        self.name = name      # output file name, e.g. "P_Walk_00.png"
        self.svg = svg        # the complete SVG document
        self.source = source  # drawing(s) it came from, for messages


def _render(frame, png_dir, svg_dir, rsvg):
    svg_path = os.path.join(svg_dir, frame.name[:-4] + ".svg")
    png_path = os.path.join(png_dir, frame.name)
    try:
        with open(svg_path, encoding="utf-8") as f:
            if f.read() == frame.svg and os.path.exists(png_path):
                return None
    except OSError:
        pass
    tmp_svg = svg_path + ".tmp"
    tmp_png = png_path + ".tmp"
    with open(tmp_svg, "w", encoding="utf-8") as f:
        f.write(frame.svg)
    result = subprocess.run([rsvg, "-o", tmp_png, tmp_svg], capture_output=True, text=True)
    if result.returncode != 0 or not os.path.exists(tmp_png):
        for p in (tmp_png, tmp_svg):
            if os.path.exists(p):
                os.remove(p)
        return f"{frame.source}: frame {frame.name} does not render: {result.stderr.strip()}"
    os.replace(tmp_png, png_path)
    os.replace(tmp_svg, svg_path)
    return None


def write_frames(frames, out_dir, rsvg, jobs=None):
    """Renders frames into out_dir/png (the folder to pack), keeping their SVG text in
    out_dir/svg. Raises ArtError on the first failures."""
    names = [f.name for f in frames]
    dupes = sorted({n for n in names if names.count(n) > 1})
    if dupes:
        raise ArtError(f"frame names made twice: {', '.join(dupes)}")
    png_dir = os.path.join(out_dir, "png")
    svg_dir = os.path.join(out_dir, "svg")
    os.makedirs(png_dir, exist_ok=True)
    os.makedirs(svg_dir, exist_ok=True)
    wanted = set(names)
    for folder, ext in ((png_dir, ".png"), (svg_dir, ".svg")):
        for f in os.listdir(folder):
            if not f.endswith(ext) or f[:-len(ext)] + ".png" not in wanted:
                os.remove(os.path.join(folder, f))
    if not jobs:
        cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
        jobs = min(8, cores or 2)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        errors = [e for e in pool.map(lambda fr: _render(fr, png_dir, svg_dir, rsvg), frames) if e]
    if errors:
        raise ArtError("\n".join(errors[:10]))


def write_plain(frame, out_path, rsvg):
    """Renders one picture straight to out_path (a packaged plain file)."""
    tmp_svg = out_path + ".svg.tmp"
    tmp_png = out_path + ".tmp"
    os.makedirs(os.path.dirname(out_path) or ".", exist_ok=True)
    with open(tmp_svg, "w", encoding="utf-8") as f:
        f.write(frame.svg)
    result = subprocess.run([rsvg, "-o", tmp_png, tmp_svg], capture_output=True, text=True)
    os.remove(tmp_svg)
    if result.returncode != 0 or not os.path.exists(tmp_png):
        if os.path.exists(tmp_png):
            os.remove(tmp_png)
        raise ArtError(f"{frame.source}: {frame.name} does not render: {result.stderr.strip()}")
    os.replace(tmp_png, out_path)


def main_guard(fn):
    """Runs fn(), turning ArtError into a one-line message and exit status 1."""
    try:
        fn()
    except ArtError as e:
        print(f"error: {e}", file=sys.stderr)
        sys.exit(1)
