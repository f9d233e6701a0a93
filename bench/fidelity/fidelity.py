#!/usr/bin/python3
"""Fidelity of glyphed's picture path against potrace on the fidelity set
(make_set.py): every input is traced by glyphed-tool vectorize in several
ways and by potrace on the frame rectified at full resolution; each result
and the ground truth are rendered by FreeType at 256 px (the outlines built
into a CFF font by fontTools on a 4096-unit em, so that their fractions
survive) and compared by IoU of their ink.

    fidelity.py SET_DIR TOOL [--json OUT.json]

prints a Markdown table per measure: IoU median / worst per kind and way,
the largest and median IoU loss of --smooth against --no-smooth, segment
counts, and the median time of a whole process.
"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

import freetype
import numpy as np
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.basePen import BasePen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.svgLib.path import parse_path
from PIL import Image

from make_set import KINDS, homography

BASELINE = 224


class CountPen(BasePen):
    def __init__(self):
        super().__init__(None)
        self.segments = 0

    def _moveTo(self, p):
        pass

    def _lineTo(self, p):
        self.segments += 1

    def _curveToOne(self, a, b, c):
        self.segments += 1

    def _qCurveToOne(self, a, b):
        self.segments += 1

    def _closePath(self):
        pass


def svg_paths(svg_text):
    """[(path data, transform)] of an SVG from glyphed (grid units) or potrace."""
    out = []
    m = re.search(r'<g transform="translate\(([-\d.]+),([-\d.]+)\) scale\(([-\d.]+),([-\d.]+)\)"', svg_text)
    t = (1, 0, 0, 1, 0, 0)
    if m:
        tx, ty, sx, sy = map(float, m.groups())
        t = (sx, 0, 0, sy, tx, ty)
    for d in re.findall(r'<path[^>]* d="([^"]*)"', svg_text, re.S):
        out.append((d, t))
    return out


def draw_svg(svg_text, pen, to_grid, units=256):
    """Draws the SVG's paths onto pen in font units of an em of `units`
    (y up, baseline at 224/256 of the em from the top), to_grid being the
    factor from the SVG's own units (after its transform) to the 256 grid."""
    u = units / 256.0
    for d, (a, b, c, dd, e, f) in svg_paths(svg_text):
        # SVG units -> grid (y down) -> font units (y up).
        k = to_grid * u
        transform = (a * k, -b * k, c * k, -dd * k, e * k, (BASELINE - f * to_grid) * u)
        parse_path(d, TransformPen(pen, transform))


def segment_count(svg_text):
    pen = CountPen()
    draw_svg(svg_text, pen, 1.0)
    return pen.segments


# The em of the font the results are rendered from: FreeType's unhinted
# CFF outlines are read in whole font units (a 256-unit em would lose every
# fraction of the outlines, a 1/256 em at 256 px), so the coordinates are
# scaled onto a finer em: whole units of 4096 are 1/16 of a pixel.
RENDER_UNITS = 4096


def render_svgs(svgs, to_grids, units=RENDER_UNITS):
    """FreeType renderings at 256 px (0..255 arrays) of SVG texts."""
    names = [".notdef"] + ["g%d" % i for i in range(len(svgs))]
    fb = FontBuilder(units, isTTF=False)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0xE000 + i: "g%d" % i for i in range(len(svgs))})
    charstrings = {".notdef": T2CharStringPen(units, None).getCharString()}
    for i, (svg, k) in enumerate(zip(svgs, to_grids)):
        pen = T2CharStringPen(units, None)
        draw_svg(svg, pen, k, units)
        charstrings["g%d" % i] = pen.getCharString()
    fb.setupCFF("Fidelity", {"FullName": "Fidelity"}, charstrings, {})
    u = units // 256
    fb.setupHorizontalMetrics({n: (units, 0) for n in names})
    fb.setupHorizontalHeader(ascent=224 * u, descent=-32 * u)
    fb.setupOS2(sTypoAscender=224 * u, sTypoDescender=-32 * u, usWinAscent=224 * u,
                usWinDescent=32 * u)
    fb.setupNameTable({"familyName": "Fidelity", "styleName": "Regular"})
    fb.setupPost()
    with tempfile.NamedTemporaryFile(suffix=".otf", delete=False) as f:
        path = f.name
    fb.save(path)
    face = freetype.Face(path)
    face.set_pixel_sizes(256, 256)
    out = []
    for i in range(len(svgs)):
        img = np.zeros((256, 256), np.uint8)
        face.load_char(0xE000 + i, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
        bm = face.glyph.bitmap
        if bm.rows:
            a = np.array(bm.buffer, np.uint8).reshape(bm.rows, bm.pitch)[:, : bm.width]
            top, left = BASELINE - face.glyph.bitmap_top, face.glyph.bitmap_left
            for y in range(bm.rows):
                yy = top + y
                if not 0 <= yy < 256:
                    continue
                x0, x1 = max(left, 0), min(left + bm.width, 256)
                if x1 > x0:
                    img[yy, x0:x1] = a[y, x0 - left : x1 - left]
        out.append(img)
    os.unlink(path)
    return out


def iou(a, b):
    a, b = a >= 128, b >= 128
    union = np.logical_or(a, b).sum()
    return float(np.logical_and(a, b).sum()) / union if union else 1.0


def run_timed(argv, **kw):
    start = time.perf_counter()
    r = subprocess.run(argv, capture_output=True, **kw)
    return r, time.perf_counter() - start


def rectified(picture_path, corners, work):
    """The frame rectified at its own resolution as a PGM for potrace."""
    img = Image.open(picture_path).convert("L")
    side = int(np.ceil(max(np.hypot(corners[(i + 1) % 4][0] - corners[i][0],
                                     corners[(i + 1) % 4][1] - corners[i][1]) for i in range(4))))
    square = [(0, 0), (0, side), (side, side), (side, 0)]
    h = homography(square, [tuple(c) for c in corners])  # output -> picture
    coeffs = tuple((h / h[2, 2]).flatten()[:8])
    out = img.transform((side, side), Image.PERSPECTIVE, coeffs, Image.BICUBIC, fillcolor=255)
    path = os.path.join(work, "rect.pgm")
    out.save(path)
    return path, side


WAYS = ["default", "no-smooth", "grid256", "legacy", "legacy-perspective", "potrace"]


def main():
    set_dir, tool = sys.argv[1], sys.argv[2]
    json_out = sys.argv[sys.argv.index("--json") + 1] if "--json" in sys.argv else None
    entries = json.load(open(os.path.join(set_dir, "set.json")))
    work = tempfile.mkdtemp(prefix="fidelity-")
    results = []
    for e in entries:
        pic = os.path.join(set_dir, e["file"])
        corners = e["corners"]
        flat = ",".join("%.2f" % v for c in corners for v in c)
        whole = ",".join(str(int(round(v))) for c in corners for v in c)
        row = {"glyph": e["glyph"], "kind": e["kind"], "svg": {}, "to_grid": {}, "time": {}}
        for way in WAYS[:-1]:
            argv = [tool, "vectorize", pic, "-o", "-", "--format", "svg"]
            argv += {"default": ["--corners", flat], "no-smooth": ["--corners", flat, "--no-smooth"],
                     "grid256": ["--corners", flat, "--grid", "256"],
                     "legacy": ["--legacy-resample", "--corners", whole],
                     "legacy-perspective": ["--legacy-resample", "--perspective", "--corners", whole]}[way]
            r, t = run_timed(argv)
            if r.returncode not in (0, 4):
                sys.stderr.write("%s %s: %s\n" % (pic, way, r.stderr.decode()))
            row["svg"][way] = r.stdout.decode()
            row["to_grid"][way] = 1.0
            row["time"][way] = t
        pgm, side = rectified(pic, corners, work)
        r, t = run_timed(["potrace", "-s", "-o", "-", pgm])
        row["svg"]["potrace"] = r.stdout.decode()
        row["to_grid"]["potrace"] = 256.0 / side
        row["time"]["potrace"] = t
        results.append(row)
        sys.stderr.write(".")
    sys.stderr.write("\n")
    truths = {}
    for row in results:
        if row["glyph"] not in truths:
            truths[row["glyph"]] = np.array(Image.open(os.path.join(set_dir, "truth", row["glyph"] + ".png")))
    for way in WAYS:
        renders = render_svgs([r["svg"][way] for r in results], [r["to_grid"][way] for r in results])
        for r, img in zip(results, renders):
            r.setdefault("iou", {})[way] = iou(img, truths[r["glyph"]])
            r.setdefault("segments", {})[way] = segment_count(r["svg"][way])
    report(results)
    if json_out:
        for r in results:
            del r["svg"]
        json.dump(results, open(json_out, "w"), indent=1)


def report(results):
    print("IoU against the clean rendering, median / worst of %d glyphs:\n" %
          len({r["glyph"] for r in results}))
    print("| input | " + " | ".join(WAYS) + " |")
    print("|---" * (len(WAYS) + 1) + "|")
    for kind in KINDS:
        rows = [r for r in results if r["kind"] == kind]
        cells = []
        for way in WAYS:
            v = [r["iou"][way] for r in rows]
            cells.append("%.3f / %.3f" % (statistics.median(v), min(v)))
        print("| %s | %s |" % (kind, " | ".join(cells)))
    print("\n--smooth against --no-smooth (IoU loss: largest of any glyph, median), segments "
          "(median), time of a whole process (median, ms):\n")
    print("| input | largest loss | median loss | segments default | segments no-smooth | "
          "segments potrace | time default | time no-smooth | time potrace |")
    print("|---|---|---|---|---|---|---|---|---|")
    for kind in KINDS:
        rows = [r for r in results if r["kind"] == kind]
        losses = [r["iou"]["no-smooth"] - r["iou"]["default"] for r in rows]
        seg = lambda w: statistics.median(r["segments"][w] for r in rows)
        tm = lambda w: 1000 * statistics.median(r["time"][w] for r in rows)
        print("| %s | %.4f | %.4f | %d | %d | %d | %.0f | %.0f | %.0f |" % (
            kind, max(losses), statistics.median(losses), seg("default"), seg("no-smooth"),
            seg("potrace"), tm("default"), tm("no-smooth"), tm("potrace")))


if __name__ == "__main__":
    main()
