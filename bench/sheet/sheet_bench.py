"""The sheet benchmark: a 10 x 10 sheet filled with characters of AR PL UKai
(a brush-like Kai font), printed as a picture and photographed (see
make_sheet_photo.py), cut with glyphed-tool vectorize --sheet with no
corners given; each glyph compared with the same sheet's flat page cut the
same way (glif_iou.py). Prints the figures; exits 1 when a goal is missed:
100 glyphs, median IoU >= 0.95, every glyph >= 0.90, the photo cut in under
5 s.

usage: /usr/bin/python3 bench/sheet/sheet_bench.py TOOL [WORK_DIR] [--angle DEG] [--blur PX]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import freetype

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import glif_iou  # noqa: E402
import make_sheet_photo  # noqa: E402

FONT = "/usr/share/fonts/truetype/arphic/ukai.ttc"
TEXT = ("永和九年岁在癸丑暮春之初会于会稽山阴之兰亭修禊事也群贤毕至少长咸集此地有崇山峻岭"
        "茂林修竹又有清流激湍映带左右引以为流觞曲水列坐其次虽无丝竹管弦之盛一觞一咏亦足以"
        "畅叙幽情是日也天朗气清惠风和畅仰观宇宙之大俯察品类之盛所以游目骋怀足以极视听之娱"
        "信可乐也夫人之相与俯仰一世或取诸怀抱悟言一室之内")


def characters(count):
    face = freetype.Face(FONT)
    out = []
    for c in TEXT:
        if c not in out and face.get_char_index(ord(c)):
            out.append(c)
    return "".join(out[:count])


def timed(args):
    start = time.monotonic()
    r = subprocess.run(args, capture_output=True, text=True)
    return time.monotonic() - start, r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tool")
    ap.add_argument("work", nargs="?")
    ap.add_argument("--angle", type=float, default=15)
    ap.add_argument("--blur", type=float, default=1.0)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    work = a.work or tempfile.mkdtemp(prefix="glyphed-sheet-bench-")
    os.makedirs(work, exist_ok=True)
    chars = characters(100)
    sheet_png = os.path.join(work, "sheet.png")
    sheet_json = os.path.join(work, "sheet.json")
    subprocess.run([a.tool, "sheet", "--chars", chars, "-o", sheet_png], check=True,
                   stdout=subprocess.DEVNULL)
    flat = os.path.join(work, "flat.png")
    photo = os.path.join(work, "photo.jpg")
    import json
    sheet = json.load(open(sheet_json, encoding="utf-8"))
    page = make_sheet_photo.fill_page(sheet, sheet_png, FONT, 0)
    page.save(flat)
    make_sheet_photo.photograph(page, a.seed, a.angle, a.blur).save(photo, quality=80)
    flat_dir, photo_dir = os.path.join(work, "flat"), os.path.join(work, "photo")
    t_flat, r = timed([a.tool, "vectorize", flat, "--sheet", sheet_json, "-o", flat_dir])
    if r.returncode:
        sys.exit("flat page: " + r.stderr)
    t_photo, r = timed([a.tool, "vectorize", photo, "--sheet", sheet_json, "-o", photo_dir])
    if r.returncode:
        sys.exit("photo: " + r.stderr)
    t_ufo, r = timed([a.tool, "font", photo, "--sheet", sheet_json, "-o",
                      os.path.join(work, "photo.ufo")])
    if r.returncode:
        sys.exit("photo to UFO: " + r.stderr)
    names = sorted(n for n in os.listdir(flat_dir) if n.endswith(".glif"))
    values = []
    for n in names:
        p = os.path.join(photo_dir, n)
        values.append(glif_iou.iou(glif_iou.bitmap(os.path.join(flat_dir, n)),
                                   glif_iou.bitmap(p)) if os.path.exists(p) else 0.0)
    got = len([n for n in os.listdir(photo_dir) if n.endswith(".glif")])
    median, least = statistics.median(values), min(values)
    print(f"photo 3000x4000 JPEG q80, angle {a.angle} deg, blur {a.blur} px, seed {a.seed}")
    print(f"glyphs from the photo: {got} of {len(chars)} (flat page: {len(names)})")
    print(f"IoU against the flat page: median {median:.4f}, least {least:.4f}")
    print(f"time: vectorize --sheet photo {t_photo:.2f} s, flat {t_flat:.2f} s, "
          f"font --sheet photo -o .ufo {t_ufo:.2f} s")
    ok = got == 100 and len(names) == 100 and median >= 0.95 and least >= 0.90 and t_photo < 5
    print("goals met" if ok else "GOALS MISSED")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
