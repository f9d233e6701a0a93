"""Makes box.ttf, the fixture font of the installed-font tests: 1000 units
per em, ascender 880, descender -120, three glyphs whose outlines fall on
whole cells of the 256-cell grid (0.256 cells a unit):

  U+4E00  a box from (250, -125) to (500, 375): cells 64..127 by rows 128..255
          at baseline row 224
  U+20000 the same box moved right by 250 units (64 cells): Extension B,
          reached through the font's full Unicode map
  U+0041  a box with a square hole: (0, 0)-(1000, 500), hole (250, 125)-(750, 375)

usage: /usr/bin/python3 tests/fontsource/make_box_font.py [OUT.ttf]
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(pen, x0, y0, x1, y1, clockwise=True):
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    if not clockwise:
        points.reverse()
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def glyph(*boxes):
    pen = TTGlyphPen(None)
    for b in boxes:
        box(pen, *b)
    return pen.glyph()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "box.ttf")
    names = [".notdef", "uni4E00", "u20000", "A"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x4E00: "uni4E00", 0x20000: "u20000", 0x41: "A"})
    glyphs = {
        ".notdef": glyph(),
        "uni4E00": glyph((250, -125, 500, 375)),
        "u20000": glyph((500, -125, 750, 375)),
        "A": glyph((0, 0, 1000, 500), (250, 125, 750, 375, False)),
    }
    fb.setupGlyf(glyphs)
    # The left side bearings are the glyphs' left edges (FreeType places a
    # TrueType glyph by its bearing).
    fb.setupHorizontalMetrics({n: (1000, getattr(glyphs[n], "xMin", 0)) for n in names})
    fb.setupHorizontalHeader(ascent=880, descent=-120)
    fb.setupNameTable({"familyName": "Glyphed Box", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    fb.setupPost()
    fb.save(out)


if __name__ == "__main__":
    main()
