"""The installed-font round trip: for each font, characters of the CJK block
(every 89th code point from U+4E00 that the font has, COUNT of them) taken
with glyphed-tool font 'font:FAMILY:U+XXXX' ... into an OpenType font, and
each glyph of that font rendered by FreeType at 256 pixels per em beside the
original font's glyph at the same size (the baseline at row 224, pixels at
least half covered); prints the median and least intersection over union.
Exits 1 unless every font has a median of at least 0.97 and no glyph under
0.93.

usage: /usr/bin/python3 bench/sheet/font_roundtrip.py TOOL [COUNT] [--fit] [--ttf] [--grid N]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import freetype

FONTS = [("AR PL UMing CN", "/usr/share/fonts/truetype/arphic/uming.ttc", 0),
         ("WenQuanYi Zen Hei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0)]


def face_of(path, family):
    for i in range(8):
        try:
            f = freetype.Face(path, i)
        except freetype.FT_Exception:
            break
        if f.family_name.decode() == family:
            return f
    return freetype.Face(path, 0)


def ink(face, cp):
    face.set_char_size(256 * 64, 256 * 64, 72, 72)
    face.load_char(cp, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING |
                   freetype.FT_LOAD_NO_BITMAP)
    g = face.glyph
    bm = g.bitmap
    buf = bm.buffer
    out = set()
    for r in range(bm.rows):
        for c in range(bm.width):
            if buf[r * bm.pitch + c] >= 128:
                out.add((g.bitmap_left + c, 224 - g.bitmap_top + r))
    return out


def main():
    tool = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2].isdigit() else 220
    fit = "--fit" in sys.argv
    flavour = ".ttf" if "--ttf" in sys.argv else ".otf"
    extra = []
    if "--grid" in sys.argv:
        extra = ["--grid", sys.argv[sys.argv.index("--grid") + 1]]
    ok = True
    with tempfile.TemporaryDirectory() as work:
        for family, path, _ in FONTS:
            face = face_of(path, family)
            cps = []
            cp = 0x4E00
            while len(cps) < count and cp <= 0x9FA5:
                if face.get_char_index(cp):
                    cps.append(cp)
                cp += 89
            out = os.path.join(work, "rt" + flavour)
            args = [tool, "font"] + [f"font:{family}:U+{c:04X}" for c in cps] + ["-o", out]
            if fit:
                args.append("--fit")
            args += extra
            start = time.monotonic()
            subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
            took = time.monotonic() - start
            built = freetype.Face(out)
            values = []
            for c in cps:
                a, b = ink(face, c), ink(built, c)
                values.append(len(a & b) / len(a | b) if a | b else 1.0)
            median, least = statistics.median(values), min(values)
            worst = cps[values.index(least)]
            print(f"{family}: {len(cps)} characters, {flavour} {' '.join(extra)}"
                  f"{' --fit' if fit else ''}: IoU median "
                  f"{median:.4f}, least {least:.4f} (U+{worst:04X}); font built in {took:.1f} s")
            ok = ok and median >= 0.97 and least >= 0.93
    print("goals met" if ok else "GOALS MISSED")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
