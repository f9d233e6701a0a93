"""Makes docs/font_glyph.png for the README: a glyph's source bitmap beside
the same glyph compiled into an OpenType font by glyphed-tool font and
rendered by FreeType at 256 pixels per em, and the two laid over each other
(black both, red only the bitmap, blue only the font).

usage: /usr/bin/python3 docs/make_font_picture.py TOOL [SOURCE.dm] [OUT.png]
"""
import os
import subprocess
import sys
import tempfile

import freetype
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
BASELINE = 224


def read_dm(path):
    data = open(path, "rb").read()[4:]
    ink = set()
    for y in range(256):
        for x in range(256):
            if data[32 * y + x // 8] & (0x80 >> (x % 8)):
                ink.add((x, y))
    return ink


def main():
    tool = sys.argv[1]
    source = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        HERE, "..", "tests", "golden", "glyphs", "zenhei-9f8d.dm")
    out = sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "font_glyph.png")
    with tempfile.TemporaryDirectory() as work:
        glyph = os.path.join(work, "u9F8D.dm")
        with open(source, "rb") as src, open(glyph, "wb") as dst:
            dst.write(src.read())
        otf = os.path.join(work, "dragon.otf")
        subprocess.run([tool, "font", glyph, "--fit", "-o", otf], check=True,
                       stdout=subprocess.DEVNULL)
        face = freetype.Face(otf)
        face.set_char_size(256 * 64, 256 * 64, 72, 72)
        face.load_char("\u9f8d", freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
        g = face.glyph
        bm = g.bitmap
        buffer = bm.buffer
        rendered = Image.new("L", (256, 256), 255)
        for row in range(bm.rows):
            for col in range(bm.width):
                x, y = g.bitmap_left + col, BASELINE - g.bitmap_top + row
                if 0 <= x < 256 and 0 <= y < 256:
                    rendered.putpixel((x, y), 255 - buffer[row * bm.pitch + col])
    ink = read_dm(source)
    bitmap = Image.new("L", (256, 256), 255)
    for p in ink:
        bitmap.putpixel(p, 0)
    overlay = Image.new("RGB", (256, 256), "white")
    for x in range(256):
        for y in range(256):
            a, b = (x, y) in ink, rendered.getpixel((x, y)) < 128
            if a or b:
                overlay.putpixel((x, y), (0, 0, 0) if a and b else (220, 0, 0) if a else (0, 0, 220))
    gap, label = 16, 20
    picture = Image.new("RGB", (3 * 256 + 4 * gap, 256 + 2 * gap + label), "white")
    draw = ImageDraw.Draw(picture)
    for i, (image, text) in enumerate(((bitmap, "source bitmap (256 x 256)"),
                                       (rendered, "font --fit, FreeType 256 ppem"),
                                       (overlay, "both (red: bitmap only, blue: font only)"))):
        x = gap + i * (256 + gap)
        picture.paste(image.convert("RGB"), (x, gap))
        draw.rectangle([x - 1, gap - 1, x + 256, gap + 256], outline=(160, 160, 160))
        draw.text((x, gap + 256 + 4), text, fill=(0, 0, 0))
    picture.save(out)


if __name__ == "__main__":
    main()
