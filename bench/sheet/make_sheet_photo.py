"""Fills a sheet's page with characters and photographs it: the page PNG the
sheet command drew (300 dpi) gets each cell's character from a font, drawn
in black over most of the cell's inside; the photo is that page printed and
taken with a camera: turned, tilted in perspective, lit unevenly with a
shadow across it, blurred, on a darker table, 3000 x 4000, JPEG quality 80.

usage: /usr/bin/python3 bench/sheet/make_sheet_photo.py SHEET.json PAGE.png FONT.ttc
           FLAT.png PHOTO.jpg [--seed N] [--angle DEG] [--blur PX]
"""
import argparse
import json
import math
import random

from PIL import Image, ImageDraw, ImageFilter, ImageFont


def fill_page(sheet, page_png, font_path, page_index):
    page = Image.open(page_png).convert("L")
    scale = page.width / sheet["geometry"]["page_mm"][0]
    g = sheet["geometry"]
    cell = g["cell_mm"] * scale
    inset = g["inset_mm"] * scale
    size = int((cell - 2 * inset) * 0.86)
    font = ImageFont.truetype(font_path, size)
    draw = ImageDraw.Draw(page)
    per_page = g["columns"] * g["rows"]
    for c in sheet["cells"]:
        if c["page"] != page_index + 1:
            continue
        x = (g["grid_mm"][0] + (c["column"] - 1) * g["cell_mm"]) * scale
        y = (g["grid_mm"][1] + (c["row"] - 1) * (g["cell_mm"] + g["label_mm"])) * scale
        cx, cy = x + cell / 2, y + cell / 2
        draw.text((cx, cy), c["char"], font=font, fill=0, anchor="mm")
    return page


def solve8(src, dst):
    # The perspective coefficients Pillow wants: output (x, y) -> input.
    a, b = [], []
    for (x, y), (u, v) in zip(dst, src):
        a.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        b.append(u)
        a.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        b.append(v)
    n = 8
    m = [row[:] + [bb] for row, bb in zip(a, b)]
    for col in range(n):
        piv = max(range(col, n), key=lambda r: abs(m[r][col]))
        m[col], m[piv] = m[piv], m[col]
        for r in range(n):
            if r != col:
                f = m[r][col] / m[col][col]
                for k in range(col, n + 1):
                    m[r][k] -= f * m[col][k]
    return [m[i][n] / m[i][i] for i in range(n)]


def photograph(page, seed, angle, blur):
    rng = random.Random(seed)
    W, H = 3000, 4000
    pw, ph = page.size
    # The page's corners in the photo: centred, about 80% of the frame,
    # turned by angle, one side further from the camera than the other.
    s = min(W * 0.8 / pw, H * 0.8 / ph)
    hw, hh = pw * s / 2, ph * s / 2
    t = math.radians(angle)
    tilt = 0.08
    corners = [(-hw * (1 - tilt), -hh), (hw * (1 - tilt), -hh), (hw * (1 + tilt * 0.3), hh),
               (-hw * (1 + tilt * 0.3), hh)]
    out = []
    for x, y in corners:
        xr = x * math.cos(t) - y * math.sin(t) + W / 2 + rng.uniform(-40, 40)
        yr = x * math.sin(t) + y * math.cos(t) + H / 2 + rng.uniform(-40, 40)
        out.append((xr, yr))
    src = [(0, 0), (pw, 0), (pw, ph), (0, ph)]
    coeffs = solve8(src, out)
    # Paper printed slightly grey, on a darker table.
    printed = page.point(lambda v: int(25 + v * 0.88))
    mask = Image.new("L", page.size, 255)
    photo = Image.new("L", (W, H), 70)
    warped = printed.transform((W, H), Image.PERSPECTIVE, coeffs, Image.BICUBIC, fillcolor=70)
    wmask = mask.transform((W, H), Image.PERSPECTIVE, coeffs, Image.BILINEAR, fillcolor=0)
    photo.paste(warped, (0, 0), wmask)
    # Uneven light: brighter at one corner, a soft shadow band across.
    light = Image.new("L", (W // 10, H // 10))
    lp = light.load()
    sx, sy = rng.uniform(0.2, 0.8), rng.uniform(0.2, 0.8)
    for j in range(H // 10):
        for i in range(W // 10):
            u, v = i / (W // 10), j / (H // 10)
            lit = 0.75 + 0.25 * (1 - math.hypot(u - sx, v - sy))
            band = 0.35 * math.exp(-(((u * 0.8 + v * 0.6) - 0.9) / 0.08) ** 2)
            lp[i, j] = int(255 * max(0.2, min(1.0, lit - band)))
    light = light.resize((W, H), Image.BILINEAR).filter(ImageFilter.GaussianBlur(8))
    photo = Image.composite(photo, Image.new("L", (W, H), 0), Image.new("L", (W, H), 255))
    photo = Image.eval(photo, lambda v: v)
    from PIL import ImageChops
    photo = ImageChops.multiply(photo, light)
    photo = photo.filter(ImageFilter.GaussianBlur(blur))
    # Sensor noise.
    noise = Image.effect_noise((W, H), 6).point(lambda v: v - 128 + 128)
    photo = ImageChops.add(photo, noise, 1.0, -128)
    return photo.convert("RGB")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sheet")
    ap.add_argument("page")
    ap.add_argument("font")
    ap.add_argument("flat")
    ap.add_argument("photo")
    ap.add_argument("--page-index", type=int, default=0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--angle", type=float, default=12)
    ap.add_argument("--blur", type=float, default=1.0, help="the Gaussian blur's radius in pixels")
    a = ap.parse_args()
    sheet = json.load(open(a.sheet, encoding="utf-8"))
    page = fill_page(sheet, a.page, a.font, a.page_index)
    page.save(a.flat)
    photograph(page, a.seed, a.angle, a.blur).save(a.photo, quality=80)


if __name__ == "__main__":
    main()
