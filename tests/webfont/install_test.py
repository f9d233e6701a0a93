"""glyphed-tool install and install --uninstall against the real
fontconfig, in a home folder of the test's own (HOME pointed at a scratch
folder, so nothing of the real home is touched), and the faults that copy
nothing.

usage: install_test.py TOOL WORKDIR   (exit status 1 on a fault)
"""
import os
import shutil
import subprocess
import sys

faults = []


def check(ok, what):
    print(("ok    " if ok else "FAULT ") + what)
    if not ok:
        faults.append(what)


def main():
    tool, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env["HOME"] = home
    fonts = os.path.join(home, ".local", "share", "fonts")

    def run(args, home_dir=home):
        return subprocess.run([tool] + args, capture_output=True, text=True, cwd=work,
                              env=dict(env, HOME=home_dir))

    def listed(family):
        return subprocess.run(["fc-list", "--format", "%{file}\n", family], capture_output=True,
                              text=True, env=env).stdout.split()

    rows = bytearray(4 + 256 * 32)
    for y in range(60, 200):
        for x in range(40, 216):
            rows[4 + 32 * y + x // 8] |= 0x80 >> (x % 8)
    open(os.path.join(work, "uni4E00.dm"), "wb").write(bytes(rows))
    r = run(["font", "uni4E00.dm", "--family", "GlyphedInstallCheck", "-o", "a.otf"])
    check(r.returncode == 0, "font -o a.otf " + r.stderr)
    shutil.copy(os.path.join(work, "a.otf"), os.path.join(work, "b.otf"))
    open(os.path.join(work, "fake.otf"), "wb").write(b"OTTO" + bytes(200))
    open(os.path.join(work, "web.woff2"), "wb").write(b"wOF2" + bytes(200))
    open(os.path.join(work, "file"), "w").write("a file, not a folder\n")

    # Faults first: each one line, status 1, nothing copied.
    for what, args, home_dir in (
            ("not a font", ["install", "a.otf", "uni4E00.dm"], home),
            ("a header and no font", ["install", "a.otf", "fake.otf"], home),
            ("a web font", ["install", "web.woff2"], home),
            ("a missing file", ["install", "none.otf"], home),
            ("a font folder that cannot be made", ["install", "a.otf"],
             os.path.join(work, "file")),
            ("uninstalling what is not there", ["install", "--uninstall", "a.otf"], home)):
        r = run(args, home_dir)
        check(r.returncode == 1 and r.stderr.count("\n") == 1 and
              (not os.path.isdir(fonts) or not os.listdir(fonts)),
              "%s: %d, %s" % (what, r.returncode, r.stderr.strip()))

    r = run(["install", "a.otf", "b.otf"])
    check(r.returncode == 0 and r.stdout == "%s/a.otf: GlyphedInstallCheck\n"
          "%s/b.otf: GlyphedInstallCheck\n" % (fonts, fonts), "install: " + r.stdout + r.stderr)
    check(sorted(listed("GlyphedInstallCheck")) == [fonts + "/a.otf", fonts + "/b.otf"],
          "fontconfig finds both")
    r = run(["install", "--uninstall", "a.otf"])
    check(r.returncode == 0 and listed("GlyphedInstallCheck") == [fonts + "/b.otf"],
          "uninstall a.otf: " + r.stdout + r.stderr)
    r = run(["install", "--uninstall", os.path.join(work, "b.otf")])
    check(r.returncode == 0 and listed("GlyphedInstallCheck") == [] and os.listdir(fonts) == [],
          "uninstall b.otf by its path: " + r.stdout + r.stderr)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
