#!/usr/bin/python3
"""Makes docs/compose.png: ten characters composed from the parts of two
Ming fonts (AR PL UMing, Noto Serif CJK SC) and two Hei fonts (WenQuanYi
Zen Hei and Micro Hei), each with its own entry left out of the layout (as
bench_compose composes them), above the fonts' own glyphs, and the two laid
over each other (black both, red composed only, blue real only).

usage: make_compose_picture.py BENCH_COMPOSE [OUT.png]
Needs fonts-arphic-uming, fonts-noto-cjk, fonts-wqy-zenhei,
fonts-wqy-microhei and python3-pil.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

CHARACTERS = "河好林明想花语铜笑意"
FONTS = [
    ("UMing", "/usr/share/fonts/truetype/arphic/uming.ttc"),
    ("Noto Serif", "Noto Serif CJK SC"),
    ("Zen Hei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"),
    ("Micro Hei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
]
CELL = 128  # each 256-cell glyph at half size


def load(path):
    return Image.open(path).convert("L")


def overlay(composed, real):
    out = Image.new("RGB", composed.size, "white")
    a, b, o = composed.load(), real.load(), out.load()
    for x in range(composed.size[0]):
        for y in range(composed.size[1]):
            ca, cb = a[x, y] < 128, b[x, y] < 128
            if ca and cb:
                o[x, y] = (0, 0, 0)
            elif ca:
                o[x, y] = (220, 30, 30)
            elif cb:
                o[x, y] = (40, 110, 255)
    return out


def main():
    bench = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "compose.png")
    rows = []
    with tempfile.TemporaryDirectory() as d:
        for name, path in FONTS:
            subprocess.run([bench, "--quick", "--dump", d, "--characters", CHARACTERS, path],
                           check=True, stdout=subprocess.DEVNULL)
            base = os.path.basename(path)
            composed, real, both = [], [], []
            for c in CHARACTERS:
                stem = os.path.join(d, "%s-%04X" % (base, ord(c)))
                a, b = load(stem + "-composed.pbm"), load(stem + "-real.pbm")
                composed.append(a)
                real.append(b)
                both.append(overlay(a, b))
            rows += [(name + " composed", composed), (name + " real", real),
                     (name + " both", both)]
    label_w, gap = 130, 4
    sheet = Image.new("RGB", (label_w + len(CHARACTERS) * (CELL + gap), len(rows) * (CELL + gap)),
                      (200, 200, 200))
    draw = ImageDraw.Draw(sheet)
    for r, (label, images) in enumerate(rows):
        y = r * (CELL + gap)
        draw.text((6, y + CELL // 2 - 6), label, fill=(0, 0, 0))
        for i, im in enumerate(images):
            sheet.paste(im.convert("RGB").resize((CELL, CELL), Image.LANCZOS),
                        (label_w + i * (CELL + gap), y))
    # A palette of 64 colours keeps the file small.
    sheet.convert("P", palette=Image.ADAPTIVE, colors=64).save(out, optimize=True)


if __name__ == "__main__":
    main()
