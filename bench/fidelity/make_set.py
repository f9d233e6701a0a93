#!/usr/bin/python3
"""The fidelity set: rare CJK glyphs of many pieces from Debian fonts that
the test fixtures do not use, each made into five kinds of input (a grey
scan, a phone photo, a fax-like TIFF, a small screenshot, red ink on cream
paper) from its clean rendering, with the frame's four corners known, and
the ground truth rendered by FreeType at 256 px.

    make_set.py OUT_DIR

writes OUT_DIR/set.json (one entry an input: file, corners, kind, glyph)
and OUT_DIR/truth/NAME.png. Seeded: the same set on every run.
"""
import json
import math
import os
import sys

import freetype
import numpy as np
from PIL import Image, ImageFilter

FONTS = {
    "ukai": "/usr/share/fonts/truetype/arphic/ukai.ttc",
    "twsung": "/usr/share/fonts/truetype/cns11643/TW-Sung-98_1.ttf",
    "twkai": "/usr/share/fonts/truetype/cns11643/TW-Kai-98_1.ttf",
    "ipam": "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
    "twsungb": "/usr/share/fonts/truetype/cns11643/TW-Sung-Ext-B-98_1.ttf",
    "twkaib": "/usr/share/fonts/truetype/cns11643/TW-Kai-Ext-B-98_1.ttf",
}
# (font, code point): 8 to 20 pieces each at 256 px; the last three from
# Extension B.
GLYPHS = [
    ("ukai", 0x9F98), ("ukai", 0x8B9F), ("ukai", 0x9E1E), ("ukai", 0x9A6B), ("ukai", 0x706A),
    ("twsung", 0x9B31), ("twsung", 0x7C72), ("twsung", 0x9750), ("twsung", 0x7E9E),
    ("twkai", 0x9EF7), ("ipam", 0x8B8A), ("ipam", 0x9A24),
    ("twsungb", 0x2A6A5), ("twsungb", 0x2053B), ("twkaib", 0x2A0E9),
]
BASELINE = 224 / 256  # of the em, from the top, as the tool's default baseline row


def render(font, cp, size):
    """The glyph's coverage on a size x size em square (0..255, ink high)."""
    face = freetype.Face(FONTS[font])
    face.set_pixel_sizes(size, size)
    face.load_char(cp, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
    bm = face.glyph.bitmap
    img = np.zeros((size, size), np.uint8)
    if bm.rows == 0:
        return img
    a = np.array(bm.buffer, np.uint8).reshape(bm.rows, bm.pitch)[:, : bm.width]
    top = int(round(size * BASELINE)) - face.glyph.bitmap_top
    left = face.glyph.bitmap_left
    y0, x0 = max(top, 0), max(left, 0)
    y1, x1 = min(top + bm.rows, size), min(left + bm.width, size)
    img[y0:y1, x0:x1] = a[y0 - top : y1 - top, x0 - left : x1 - left]
    return img


def homography(src, dst):
    """The 3x3 matrix taking the four src points onto the four dst points."""
    rows, rhs = [], []
    for (x, y), (u, v) in zip(src, dst):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        rhs.append(u)
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        rhs.append(v)
    h = np.linalg.solve(np.array(rows, float), np.array(rhs, float))
    return np.append(h, 1.0).reshape(3, 3)


def warp(coverage, size, corners, out_w, out_h):
    """The em square's coverage laid onto an out_w x out_h canvas so that its
    corners (top-left, bottom-left, bottom-right, top-right) land on corners."""
    square = [(0, 0), (0, size), (size, size), (size, 0)]
    inv = homography(corners, square)  # canvas -> em
    img = Image.fromarray(coverage)
    coeffs = tuple((inv / inv[2, 2]).flatten()[:8])
    return np.array(
        img.transform((out_w, out_h), Image.PERSPECTIVE, coeffs, Image.BICUBIC, fillcolor=0)
    ).astype(np.float64) / 255.0


def rotated_square(cx, cy, side, degrees):
    a = math.radians(degrees)
    pts = []
    for dx, dy in [(-1, -1), (-1, 1), (1, 1), (1, -1)]:
        x, y = dx * side / 2, dy * side / 2
        pts.append((cx + x * math.cos(a) - y * math.sin(a), cy + x * math.sin(a) + y * math.cos(a)))
    return pts


def make(kind, font, cp, rng):
    """(PIL image, corners, file extension, save options) of one kind."""
    if kind == "scan":
        # 600 dpi, a glyph an inch high, grey, turned by a degree or two.
        em, w, h = 600, 900, 900
        corners = rotated_square(w / 2, h / 2, em, rng.uniform(-2.5, 2.5))
        ink = warp(render(font, cp, em), em, corners, w, h)
        paper = 238 + rng.normal(0, 3, (h, w))
        grey = paper * (1 - ink) + 25 * ink
        img = Image.fromarray(np.clip(grey, 0, 255).astype(np.uint8)).filter(
            ImageFilter.GaussianBlur(0.8))
        return img, corners, "png", {}
    if kind == "photo":
        # 3000 x 4000, tilted, a shadow across one side, light falling off.
        w, h, em = 3000, 4000, 1700
        cx, cy = w / 2 + rng.uniform(-100, 100), h / 2 + rng.uniform(-100, 100)
        k = rng.uniform(0.08, 0.14)
        corners = [
            (cx - em / 2 * (1 - k), cy - em / 2),
            (cx - em / 2 * (1 + k), cy + em / 2),
            (cx + em / 2 * (1 + k), cy + em / 2 + rng.uniform(-40, 40)),
            (cx + em / 2 * (1 - k), cy - em / 2 + rng.uniform(-40, 40)),
        ]
        em_render = 1024
        ink = warp(render(font, cp, em_render), em_render, corners, w, h)
        yy, xx = np.mgrid[0:h, 0:w]
        light = 0.55 + 0.45 * (1 - ((xx - w * 0.2) ** 2 + (yy - h * 0.1) ** 2) / (w * w + h * h))
        # The shadow: a soft-edged band over a third of the glyph.
        edge = (xx - (cx + em * rng.uniform(0.0, 0.25))) * 0.8 + (yy - cy) * 0.6
        shadow = 1 - 0.45 / (1 + np.exp(-edge / 40.0))
        paper = 225 * light * shadow
        grey = paper * (1 - ink) + (35 * light * shadow) * ink + rng.normal(0, 4, (h, w))
        g = np.clip(grey, 0, 255)
        rgb = np.stack([g * 1.0, g * 0.97, g * 0.9], axis=2)
        img = Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB").filter(
            ImageFilter.GaussianBlur(1.2))
        return img, corners, "jpg", {"quality": 85}
    if kind == "fax":
        # 200 dpi, one bit, turned slightly, speckled.
        em, w, h = 200, 300, 300
        corners = rotated_square(w / 2, h / 2, em, rng.uniform(-1.5, 1.5))
        ink = warp(render(font, cp, em * 4), em * 4, corners, w, h)
        noisy = ink + rng.normal(0, 0.12, (h, w))
        bits = noisy > 0.5
        bits ^= rng.random((h, w)) < 0.003
        img = Image.fromarray(np.where(bits, 0, 255).astype(np.uint8)).convert("1")
        return img, corners, "tif", {"compression": "group4"}
    if kind == "screen":
        # A 48-pixel glyph as a screen shows it, anti-aliased, nothing else.
        em = 48
        cov = render(font, cp, em).astype(np.float64) / 255.0
        grey = 255 * (1 - cov) + 0 * cov
        img = Image.fromarray(np.clip(grey, 0, 255).astype(np.uint8))
        return img, [(0, 0), (0, em), (em, em), (em, 0)], "png", {}
    if kind == "red":
        # Red ink on cream paper, 600 dpi, turned slightly.
        em, w, h = 700, 1000, 1000
        corners = rotated_square(w / 2, h / 2, em, rng.uniform(-2, 2))
        ink = warp(render(font, cp, em), em, corners, w, h)
        fibre = rng.normal(0, 4, (h, w))
        paper = np.stack([244 + fibre, 234 + fibre, 203 + fibre], axis=2)
        red = np.array([178.0, 28.0, 35.0])
        rgb = paper * (1 - ink[..., None]) + red * ink[..., None]
        img = Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB").filter(
            ImageFilter.GaussianBlur(0.7))
        return img, corners, "png", {}
    raise ValueError(kind)


KINDS = ["scan", "photo", "fax", "screen", "red"]


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "truth"), exist_ok=True)
    os.makedirs(os.path.join(out, "input"), exist_ok=True)
    entries = []
    rng = np.random.default_rng(29)
    for font, cp in GLYPHS:
        glyph = "%s-%04x" % (font, cp)
        Image.fromarray(render(font, cp, 256)).save(os.path.join(out, "truth", glyph + ".png"))
        for kind in KINDS:
            img, corners, ext, opts = make(kind, font, cp, rng)
            name = "%s-%s.%s" % (glyph, kind, ext)
            img.save(os.path.join(out, "input", name), **opts)
            entries.append({"file": "input/" + name, "glyph": glyph, "kind": kind,
                            "unicode": cp, "corners": [[round(x, 2), round(y, 2)] for x, y in corners]})
    with open(os.path.join(out, "set.json"), "w") as f:
        json.dump(entries, f, indent=1)


if __name__ == "__main__":
    main()
