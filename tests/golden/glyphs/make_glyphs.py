#!/usr/bin/python3
"""Renders the CJK glyph fixtures once from Debian's CJK fonts.

Each glyph is drawn into a 256 x 256 monochrome BMP (ink as bit 1), and
glyphed-tool resample turns the BMP into a dot-matrix file over the square
frame of the whole picture (one pixel per cell). The committed .dm files are
the fixtures; this script only records how they were made. Running it after
a font update may give other files.

usage: make_glyphs.py GLYPHED_TOOL [OUT_DIR]
Needs fonts-arphic-uming, fonts-wqy-zenhei and python3-pil.
"""
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

FONTS = {
    "uming": "/usr/share/fonts/truetype/arphic/uming.ttc",
    "zenhei": "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
}

# Busy glyphs, glyphs with holes and a few plain ones, by font.
GLYPHS = {
    "uming": "龍鬱齉國圖書慶贏鑿馨囊纛永",
    "zenhei": "龍鬱靐爨聽龘器鼎麤羅回田",
}

SIZE = 256
FONT_SIZE = 232


def render(font_path, char):
    font = ImageFont.truetype(font_path, FONT_SIZE, index=0)
    grey = Image.new("L", (SIZE, SIZE), 0)
    draw = ImageDraw.Draw(grey)
    left, top, right, bottom = draw.textbbox((0, 0), char, font=font)
    x = (SIZE - (right - left)) // 2 - left
    y = (SIZE - (bottom - top)) // 2 - top
    draw.text((x, y), char, fill=255, font=font)
    return grey.point(lambda v: 255 if v >= 128 else 0).convert("1")


def write_bmp(path, image):
    """A 1-bit BMP with the palette black, white (reserved bytes 0, which the
    editor's reader looks for) and ink stored as 1, bottom row first."""
    row_bytes = (SIZE + 31) // 32 * 4
    rows = []
    for y in reversed(range(SIZE)):
        row = bytearray(row_bytes)
        for x in range(SIZE):
            if image.getpixel((x, y)):
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    offset = 14 + 40 + 8
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 1, 0, len(pixels), 2835, 2835, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


def read_matrix(path):
    """The ink cells of a dot-matrix file as a set of (x, y)."""
    with open(path, "rb") as f:
        data = f.read()
    assert len(data) == 4 + SIZE * 32, path
    cells = set()
    for y in range(SIZE):
        for x in range(SIZE):
            if data[4 + y * 32 + x // 8] & (0x80 >> (x % 8)):
                cells.add((x, y))
    return cells


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    tool = sys.argv[1]
    out_dir = sys.argv[2] if len(sys.argv) == 3 else os.path.dirname(os.path.abspath(__file__))
    corners = "0,0,0,%d,%d,%d,%d,0" % (SIZE, SIZE, SIZE, SIZE)
    with tempfile.TemporaryDirectory() as tmp:
        for font_name, chars in GLYPHS.items():
            for char in chars:
                image = render(FONTS[font_name], char)
                bmp = os.path.join(tmp, "glyph.bmp")
                write_bmp(bmp, image)
                out = os.path.join(out_dir, "%s-%04x.dm" % (font_name, ord(char)))
                subprocess.run([tool, "resample", bmp, "--corners", corners, "-o", out], check=True)
                # The square frame maps each pixel onto its own cell.
                ink = {(x, y) for x in range(SIZE) for y in range(SIZE) if image.getpixel((x, y))}
                if read_matrix(out) != ink:
                    sys.exit("%s: the dot matrix differs from the rendered glyph" % out)
                print(out, char, len(ink))


if __name__ == "__main__":
    main()
