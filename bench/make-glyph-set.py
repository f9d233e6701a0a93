#!/usr/bin/python3
"""Writes the benchmark set of dot-matrix glyphs: real CJK glyphs rendered
from Debian's CJK faces at several sizes and positions, and stress bitmaps
(noise fields, combs, checkerboards, grids of holes). Each glyph is a .dm
file (four header bytes, then 256 rows of 32 bytes, most significant bit
leftmost, 1 for ink) and the same bitmap as a .pbm for potrace.

usage: make-glyph-set.py OUT_DIR [--per-face N]
Needs python3-pil and the faces below that are installed (at least eight):
fonts-arphic-uming fonts-arphic-ukai fonts-arphic-gbsn00lp fonts-arphic-gkai00mp
fonts-arphic-bsmi00lp fonts-arphic-bkai00mp fonts-wqy-zenhei fonts-wqy-microhei
fonts-ipafont-gothic fonts-ipafont-mincho fonts-cns11643-kai fonts-cns11643-sung
"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFont

FACES = [
    ("uming", "/usr/share/fonts/truetype/arphic/uming.ttc"),
    ("ukai", "/usr/share/fonts/truetype/arphic/ukai.ttc"),
    ("gbsn", "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf"),
    ("gkai", "/usr/share/fonts/truetype/arphic-gkai00mp/gkai00mp.ttf"),
    ("bsmi", "/usr/share/fonts/truetype/arphic-bsmi00lp/bsmi00lp.ttf"),
    ("bkai", "/usr/share/fonts/truetype/arphic-bkai00mp/bkai00mp.ttf"),
    ("zenhei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"),
    ("microhei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
    ("ipag", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"),
    ("ipam", "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"),
    ("twkai", "/usr/share/fonts/truetype/cns11643/TW-Kai-98_1.ttf"),
    ("twsung", "/usr/share/fonts/truetype/cns11643/TW-Sung-98_1.ttf"),
]

# Common characters of every weight of structure: a few strokes to many,
# with and without holes; each face has them all in its traditional or
# simplified form.
CHARS = ("一人口日月山水火木中国永東南西北書畫圖龍鳳鬱靈體觀聽讀寫學問"
         "開關電話車馬魚鳥愛情想意識語言國家園林森品晶器羅曜麗鷹鑿"
         "龜齒齊齋鹽灣變戀蠶爨囊纛黌鼎鬥鬧蠻驚讓")

SIZE = 256
HEADER = bytes(4)


def write_glyph(out_dir, name, cells):
    """cells: 256 rows of 256 booleans, row y at index y."""
    rows = []
    for y in range(SIZE):
        row = bytearray(32)
        for x in range(SIZE):
            if cells[y][x]:
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
    data = b"".join(rows)
    with open(os.path.join(out_dir, name + ".dm"), "wb") as f:
        f.write(HEADER + data)
    with open(os.path.join(out_dir, name + ".pbm"), "wb") as f:
        f.write(b"P4\n256 256\n" + data)


def render(path, char, size, dx, dy):
    font = ImageFont.truetype(path, size, index=0)
    grey = Image.new("L", (SIZE, SIZE), 0)
    draw = ImageDraw.Draw(grey)
    left, top, right, bottom = draw.textbbox((0, 0), char, font=font)
    if right <= left:
        return None
    x = (SIZE - (right - left)) // 2 - left + dx
    y = (SIZE - (bottom - top)) // 2 - top + dy
    draw.text((x, y), char, fill=255, font=font)
    px = grey.load()
    cells = [[px[x, y] >= 128 for x in range(SIZE)] for y in range(SIZE)]
    return cells if any(any(r) for r in cells) else None


def stress(rng):
    out = {}
    for density in (0.5, 0.2, 0.05):
        out["noise-%02d" % int(density * 100)] = [
            [rng.random() < density for _ in range(SIZE)] for _ in range(SIZE)]
    for pitch in (2, 3, 4, 8):
        out["comb-%d" % pitch] = [[(x % pitch) == 0 and 8 <= y < 248 for x in range(SIZE)]
                                  for y in range(SIZE)]
    for cell in (1, 2, 4, 16):
        out["checker-%d" % cell] = [[((x // cell) + (y // cell)) % 2 == 0 for x in range(SIZE)]
                                    for y in range(SIZE)]
    for pitch in (3, 5, 9):
        out["holes-%d" % pitch] = [
            [not (x % pitch == 1 and y % pitch == 1) and 4 <= x < 252 and 4 <= y < 252
             for x in range(SIZE)] for y in range(SIZE)]
    return out


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        sys.exit(__doc__)
    out_dir = args[0]
    per_face = 40
    if len(args) >= 3 and args[1] == "--per-face":
        per_face = int(args[2])
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(2027)
    faces = [(n, p) for n, p in FACES if os.path.exists(p)]
    if len(faces) < 8:
        sys.exit("make-glyph-set: %d of the faces are installed, at least 8 are wanted" % len(faces))
    written = 0
    for name, path in faces:
        chars = rng.sample(CHARS, min(per_face, len(CHARS)))
        for i, ch in enumerate(chars):
            size = rng.choice((96, 144, 192, 232, 250))
            room = max(0, (SIZE - size) // 2)
            dx, dy = rng.randint(-room, room), rng.randint(-room, room)
            cells = render(path, ch, size, dx, dy)
            if cells is None:
                continue
            write_glyph(out_dir, "%s-%02d-U%04X-%d" % (name, i, ord(ch), size), cells)
            written += 1
    for name, cells in stress(rng).items():
        write_glyph(out_dir, "stress-" + name, cells)
        written += 1
    print("%d glyphs from %d faces into %s" % (written, len(faces), out_dir))


if __name__ == "__main__":
    main()
