"""Intersection over union of the glyphs of two folders of .glif files (as
vectorize --sheet writes them), each rendered by FreeType onto a 256 x 256
bitmap of the 256-unit em (the baseline at row 224), pixels at least half
covered.

usage: /usr/bin/python3 bench/sheet/glif_iou.py DIR_A DIR_B
       prints one line a glyph (name and IoU), then the count, median and least
"""
import os
import statistics
import sys

from fontTools.pens.freetypePen import FreeTypePen
from fontTools.pens.pointPen import PointToSegmentPen
from fontTools.ufoLib.glifLib import readGlyphFromString


class Glyph:
    pass


def bitmap(path):
    pen = FreeTypePen(None)
    readGlyphFromString(open(path, encoding="utf-8").read(), Glyph(), PointToSegmentPen(pen))
    # x from 0 to 256, y from -32 to 224, rows top down.
    a = pen.array(width=256, height=256, transform=(1, 0, 0, 1, 0, 32), contain=False)
    return {(x, y) for y in range(256) for x in range(256) if a[y][x] >= 0.5}


def iou(a, b):
    u = len(a | b)
    return len(a & b) / u if u else 1.0


def main():
    da, db = sys.argv[1], sys.argv[2]
    names = sorted(n for n in os.listdir(da) if n.endswith(".glif"))
    values = []
    missing = [n for n in names if not os.path.exists(os.path.join(db, n))]
    for n in names:
        if n in missing:
            continue
        v = iou(bitmap(os.path.join(da, n)), bitmap(os.path.join(db, n)))
        values.append(v)
        print(f"{n} {v:.4f}")
    print(f"glyphs {len(values)} of {len(names)} median {statistics.median(values):.4f} "
          f"least {min(values):.4f}")
    if missing:
        print("missing in " + db + ": " + " ".join(missing))


if __name__ == "__main__":
    main()
