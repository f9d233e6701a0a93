"""Builds one small font with glyphed-tool font (a default glyph and its
variant, a character beyond the BMP, one named by its character) and shows
it in the real programs: HarfBuzz picks the variation sequence, fontTools
reads the WOFF2 back to the .otf's tables and finds the CJK tables, and
headless Chromium draws every character with the web font, vertically too,
while the same glyphs' private-use code points show nothing of them.

usage: real_tools.py TOOL WORKDIR   (exit status 1 on a fault)
"""
import os
import shutil
import subprocess
import sys

from fontTools.ttLib import TTFont
from PIL import Image

BASELINE = 224
faults = []


def check(ok, what):
    print(("ok    " if ok else "FAULT ") + what)
    if not ok:
        faults.append(what)


def write_dm(path, ink):
    rows = bytearray(4 + 256 * 32)
    for x, y in ink:
        rows[4 + 32 * y + x // 8] |= 0x80 >> (x % 8)
    open(path, "wb").write(bytes(rows))


# Glyphs symmetric about the em box's centre, so in vertical text as in
# horizontal their ink box is centred in the em box.
def box(a, b):
    return {(x, y) for x in range(a, 256 - a) for y in range(b, 256 - b)}


FRAME = box(48, 40) - box(72, 64) | box(120, 24)           # 中-like
CROSS = box(40, 116) | box(116, 40)                        # the default 邉
RING = {(x, y) for x in range(256) for y in range(256)
        if 60 ** 2 <= (x - 127.5) ** 2 + (y - 127.5) ** 2 <= 90 ** 2}  # its variant
DIAMOND = {(x, y) for x in range(256) for y in range(256)
           if abs(x - 127.5) + abs(y - 127.5) <= 100}      # 𬎆, plane 2
# The full block's ink is its em box: drawn first on a line, it shows
# where the line puts the em boxes of the glyphs after it (the line's
# baseline comes from the page's fallback font, as the web font has no
# space).
FULL = box(0, 0)
# (name, code points of the sequence, its ink, the private-use stand-in)
GLYPHS = [("full block", "\u2588", FULL, "\ue233"),
          ("frame", "\u4e2d", FRAME, "\ue234"),
          ("cross", "\u9089", CROSS, "\ue235"),
          ("ring", "\u9089\U000e0100", RING, "\ue236"),
          ("diamond", "\U0002c386", DIAMOND, "\ue237")]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def build(tool, work):
    env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
    write_dm(os.path.join(work, "uni4E2D.dm"), FRAME)
    write_dm(os.path.join(work, "cross.dm"), CROSS)
    write_dm(os.path.join(work, "ring.dm"), RING)
    write_dm(os.path.join(work, "\U0002c386.dm"), DIAMOND)
    write_dm(os.path.join(work, "full.dm"), FULL)
    with open(os.path.join(work, "map.txt"), "w") as m:
        m.write("cross.dm \u9089\nring.dm U+9089 U+E0100\nfull.dm U+2588\n")
    sources = ["full.dm", "uni4E2D.dm", "cross.dm", "ring.dm", "\U0002c386.dm", "--map", "map.txt"]
    for out in (["-o", "f.otf"], ["-o", "f.woff2", "--css", "f.css"]):
        r = run([tool, "font"] + sources + out, cwd=work, env=env)
        check(r.returncode == 0 and r.stderr == "", "font " + " ".join(out) + ": " + r.stderr)


def shaping(work):
    for text, glyph in (("\u9089\U000e0100", "uni9089.vs17"), ("\u9089", "uni9089")):
        r = run(["hb-shape", "--no-positions", "--no-clusters", os.path.join(work, "f.otf"), text])
        check(r.stdout.strip() == "[%s]" % glyph,
              "hb-shape %s -> %s" % (" ".join("U+%04X" % ord(c) for c in text), r.stdout.strip()))


def tables(work):
    otf, woff2 = TTFont(os.path.join(work, "f.otf")), TTFont(os.path.join(work, "f.woff2"))
    check(sorted(otf.reader.keys()) == sorted(woff2.reader.keys()), "the same tables in the WOFF2")
    same = [t for t in otf.reader.keys() if t != "head" and otf.reader[t] == woff2.reader[t]]
    check(len(same) == len(otf.reader.keys()) - 1, "every table but head byte for byte")
    # head differs only where WOFF2 must: flags bit 11 (a lossless
    # transform) and the whole-file checksum.
    a, b = bytearray(otf.reader["head"]), bytearray(woff2.reader["head"])
    a[8:12] = b[8:12] = b"\0\0\0\0"
    b[16] &= ~0x08
    check(a == b, "head as compiled but for the WOFF2 flag and checksum")
    # The same font compressed by fontTools' own subsetter, every table kept.
    ref = os.path.join(work, "subset.woff2")
    r = run(["/usr/bin/python3", "-m", "fontTools.subset", os.path.join(work, "f.otf"),
             "--flavor=woff2", "--output-file=" + ref, "--glyphs=*", "--unicodes=*",
             "--layout-features=*", "--name-IDs=*", "--name-languages=*", "--glyph-names",
             "--notdef-outline", "--drop-tables=", "--passthrough-tables", "--no-recalc-bounds"])
    ours, theirs = os.path.getsize(os.path.join(work, "f.woff2")), os.path.getsize(ref)
    check(r.returncode == 0 and abs(ours - theirs) <= theirs / 100,
          "WOFF2 of %d bytes against pyftsubset's %d" % (ours, theirs))

    check(otf["vhea"].ascent == 128 and otf["vhea"].descent == -128, "vhea ascent and descent")
    check(otf["VORG"].defaultVertOriginY == BASELINE, "VORG's vertical origin at the em's top")
    glyf = otf.getGlyphSet()
    bounds = {}
    for name in otf.getGlyphOrder():
        from fontTools.pens.boundsPen import BoundsPen
        pen = BoundsPen(glyf)
        glyf[name].draw(pen)
        bounds[name] = pen.bounds
    check(all(otf["vmtx"][n][0] == 256 and (bounds[n] is None or
                                            otf["vmtx"][n][1] == BASELINE - round(bounds[n][3]))
              for n in otf.getGlyphOrder()), "vmtx: advance 256, top side bearing from the origin")
    base = otf["BASE"].table
    for axis, values in ((base.HorizAxis, (-32, BASELINE)), (base.VertAxis, (0, 256))):
        tags = axis.BaseTagList.BaselineTag
        record = axis.BaseScriptList.BaseScriptRecord[0].BaseScript.BaseValues
        coords = dict(zip(tags, (c.Coordinate for c in record.BaseCoord)))
        check(tags == ["icfb", "icft", "ideo", "idtp", "romn"] and
              (coords["ideo"], coords["idtp"]) == values and
              values[0] < coords["icfb"] < coords["icft"] < values[1], "BASE %s" % coords)
    check(otf["gasp"].gaspRange == {8: 0x3, 65535: 0xA}, "gasp %s" % otf["gasp"].gaspRange)
    os2 = otf["OS/2"]
    check(os2.ulCodePageRange1 & (1 << 18) and os2.ulCodePageRange1 & (1 << 20),
          "OS/2 code pages GB2312 and Big5")
    check(os2.ulUnicodeRange2 & (1 << (59 - 32)) and os2.ulUnicodeRange2 & (1 << (57 - 32)),
          "OS/2 Unicode ranges: CJK and beyond the BMP")
    css = open(os.path.join(work, "f.css")).read()
    check("unicode-range: U+2588, U+4E2D, U+9089, U+2C386, U+E0100;" in css and
          'url("f.woff2") format("woff2")' in css, "CSS rule:\n" + css)


def shot(work, name, body, css):
    page = os.path.join(work, name + ".html")
    link = '<link rel="stylesheet" href="f.css">' if css else ""
    with open(page, "w", encoding="utf-8") as f:
        f.write("<!doctype html><meta charset=utf-8>%s<style>html,body{margin:0;background:#fff}body{padding:64px}"
                "div{font:256px/256px glyphed;color:#000;white-space:nowrap}</style>%s" %
                (link, body))
    png = os.path.join(work, name + ".png")
    profile = os.path.join(work, "profile-" + name)
    r = run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--force-device-scale-factor=1", "--allow-file-access-from-files",
             "--virtual-time-budget=5000", "--user-data-dir=" + profile,
             "--window-size=1400,1400", "--screenshot=" + png, "file://" + page],
            env=dict(os.environ, HOME=work), timeout=120)
    if not os.path.exists(png):
        check(False, "chromium wrote no screenshot: " + r.stderr[-400:])
        return None
    return Image.open(png).convert("L")


def ink_at(img, left, top):
    return {(x, y) for y in range(256) for x in range(256)
            if 0 <= left + x < img.width and 0 <= top + y < img.height and
            img.getpixel((left + x, top + y)) < 128}


def bounds(ink):
    xs, ys = [p[0] for p in ink], [p[1] for p in ink]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def iou(a, b):
    return len(a & b) / max(1, len(a | b))


def em_box(img, what):
    """The full block's ink box: the first glyph's em box on the page."""
    dark = {(x, y) for y in range(336) for x in range(336)
            if img.getpixel((x, y)) < 128}
    if not dark:
        check(False, what + ": no full block drawn")
        return None
    left, top, right, bottom = bounds(dark)
    check(right - left == 256 and bottom - top == 256,
          "%s: the full block fills an em of 256 pixels (%d x %d)" % (what, right - left,
                                                                       bottom - top))
    return left, top


def browser(work):
    text = "".join(g[1] for g in GLYPHS)
    img = shot(work, "horizontal", "<div>%s</div>" % text, True)
    origin = img and em_box(img, "horizontal")
    if origin:
        for i, (name, _, ink, _) in enumerate(GLYPHS[1:], 1):
            score = iou(ink_at(img, origin[0] + 256 * i, origin[1]), ink)
            check(score > 0.9, "web font draws %s (intersection over union %.3f)" % (name, score))
    img = shot(work, "private", "<div>%s</div>" % "".join(g[3] for g in GLYPHS), False)
    if img:
        # Whatever the fallback fonts draw there, none of it is the glyph,
        # wherever their baseline puts it.
        for i, (name, _, ink, _) in enumerate(GLYPHS):
            score = max(iou(ink_at(img, 64 + 256 * i, 64 + dy), ink)
                        for dy in range(-40, 41, 2))
            check(score < 0.3, "no %s on its private-use code point without the web font (%.3f)"
                  % (name, score))
    img = shot(work, "vertical", "<div style='writing-mode:vertical-rl;width:256px;"
               "height:1340px'>%s</div>" % text, True)
    origin = img and em_box(img, "vertical")
    if origin:
        for i, (name, _, ink, _) in enumerate(GLYPHS[1:], 1):
            drawn = ink_at(img, origin[0], origin[1] + 256 * i)
            if not drawn:
                check(False, "vertical %s drawn" % name)
                continue
            left, top, right, bottom = bounds(drawn)
            cx, cy = (left + right) / 2, (top + bottom) / 2
            check(abs(cx - 128) <= 1 and abs(cy - 128) <= 1 and iou(drawn, ink) > 0.9,
                  "vertical %s: ink box centre (%.1f, %.1f) in its em box" % (name, cx, cy))


def main():
    tool, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    build(tool, work)
    if not faults:
        shaping(work)
        tables(work)
        browser(work)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
