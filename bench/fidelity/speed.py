#!/usr/bin/python3
"""Speed of the picture path against potrace on the fidelity set
(make_set.py), as whole processes, each pinned to one core (or to the
cores of --cpu LIST, as taskset -c takes them):

  rectified  glyphed-tool vectorize on the frame rectified at its own
             resolution (the PGM potrace reads; the whole picture is the
             frame), also with --no-smooth (the picture path without the
             smooth fit), beside potrace -s on the same file;
  original   glyphed-tool vectorize on the original picture with its
             corners (decoding included).

Runs alternate (ours, ours --no-smooth, potrace, ours on the original) and the fastest of
ROUNDS is kept. Then `font --sources` over COUNT picture sources, the five
kinds in turn (or those of --kinds), timed whole (wall and the CPU of every
process).

    speed.py SET_DIR TOOL [--against OTHER_TOOL] [--rounds N] [--cpu N] [--count N]
             [--kinds a,b] [--no-glyphs] [--no-font] [--jobs N] [--json OUT.json]

--against times another build the same ways beside TOOL (before and after a
change).
"""
import json
import os
import resource
import shutil
import statistics
import sys
import tempfile
import time

from fidelity import rectified
from make_set import KINDS


def arg(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


def run(argv, cpu=None):
    """Wall seconds of one process, its output thrown away."""
    if cpu is not None:
        argv = ["taskset", "-c", str(cpu)] + argv
    devnull = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1),
                                        (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status, _ = os.wait4(pid, 0)
    t = time.perf_counter() - start
    os.close(devnull)
    if os.waitstatus_to_exitcode(status) not in (0, 4):
        sys.exit("speed: %s failed" % " ".join(argv))
    return t


def glyphs(set_dir, tool, entries, rounds, cpu, work, against=None):
    rows = []
    for n, e in enumerate(entries):
        pic = os.path.join(set_dir, e["file"])
        flat = ",".join("%.2f" % v for c in e["corners"] for v in c)
        sub = os.path.join(work, str(n))
        os.makedirs(sub, exist_ok=True)
        pgm, side = rectified(pic, e["corners"], sub)
        ways = {
            "ours-rectified": [tool, "vectorize", pgm, "-o", "-", "--format", "svg"],
            "ours-rectified-no-smooth": [tool, "vectorize", pgm, "-o", "-", "--format", "svg",
                                         "--no-smooth"],
            "potrace": ["potrace", "-s", "-o", "-", pgm],
            "ours-original": [tool, "vectorize", pic, "-o", "-", "--format", "svg",
                              "--corners", flat],
        }
        if against:
            # Another build beside ours, in the same alternation.
            ways["against-rectified"] = [against] + ways["ours-rectified"][1:]
            ways["against-original"] = [against] + ways["ours-original"][1:]
        best = {w: float("inf") for w in ways}
        for _ in range(rounds):
            for w, argv in ways.items():
                best[w] = min(best[w], run(argv, cpu))
        rows.append({"kind": e["kind"], "glyph": e["glyph"], "side": side, "time": best})
        sys.stderr.write(".")
    sys.stderr.write("\n")
    print("Whole process, fastest of %d, on cores %s (median of the glyphs, ms):\n" % (rounds, cpu))
    extra = " | %s on the rectified | %s on the original" % (against, against) if against else ""
    print("| input | frame (px) | ours on the rectified picture | the same with --no-smooth | "
          "potrace on it | ours on the original picture%s |" % extra)
    print("|---|---|---|---|---|---|" + ("---|---|" if against else ""))
    for kind in KINDS:
        k = [r for r in rows if r["kind"] == kind]
        if not k:
            continue
        med = lambda w: 1000 * statistics.median(r["time"][w] for r in k)
        line = "| %s | %d | %.1f | %.1f | %.1f | %.1f |" % (
            kind, statistics.median(r["side"] for r in k), med("ours-rectified"),
            med("ours-rectified-no-smooth"), med("potrace"), med("ours-original"))
        if against:
            line += " %.1f | %.1f |" % (med("against-rectified"), med("against-original"))
        print(line)
    return rows


def font_speed(set_dir, tool, entries, count, kinds, jobs, work):
    by_kind = {k: [e for e in entries if e["kind"] == k] for k in kinds}
    lines = []
    for i in range(count):
        kind = kinds[i % len(kinds)]
        pool = by_kind[kind]
        e = pool[(i // len(kinds)) % len(pool)]
        flat = ",".join("%.2f" % v for c in e["corners"] for v in c)
        # Every source its own code point in the private use area.
        lines.append("%s U+%04X --corners %s" % (os.path.join(set_dir, e["file"]), 0xE000 + i, flat))
    listing = os.path.join(work, "sources.txt")
    with open(listing, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = os.path.join(work, "font.ufo")
    argv = [tool, "font", "--sources", listing, "-o", out]
    if jobs:
        argv += ["-j", str(jobs)]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    wall = run(argv)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    print("\n`font --sources` over %d picture sources (%s in turn): %.2f s wall, %.1f s CPU "
          "(load average %.1f)" % (count, ", ".join(kinds), wall, cpu, os.getloadavg()[0]))
    return {"count": count, "kinds": kinds, "wall": wall, "cpu": cpu}


def main():
    set_dir, tool = sys.argv[1], sys.argv[2]
    rounds = int(arg("--rounds", "5"))
    cpu = arg("--cpu", "2")
    entries = json.load(open(os.path.join(set_dir, "set.json")))
    work = tempfile.mkdtemp(prefix="speed-")
    print("load average before: %.1f\n" % os.getloadavg()[0])
    result = {}
    if "--no-glyphs" not in sys.argv:
        result["glyphs"] = glyphs(set_dir, tool, entries, rounds, cpu, work, arg("--against", None))
    if "--no-font" not in sys.argv:
        kinds = arg("--kinds", ",".join(KINDS)).split(",")
        for t in [tool] + ([arg("--against", None)] if "--against" in sys.argv else []):
            print("\n%s:" % t, end="")
            result.setdefault("font", []).append(font_speed(
                set_dir, t, entries, int(arg("--count", "1000")), kinds, arg("--jobs", None), work))
    if "--json" in sys.argv:
        json.dump(result, open(arg("--json", None), "w"), indent=1)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
