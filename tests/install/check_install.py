"""Installs a build into a temporary prefix and checks each installed file.

usage: check_install.py BUILD_DIR VERSION
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

APP_ID = "org.glyphed.glyphed"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def man_text(path):
    """The roff source with font changes and escaped hyphens undone."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"\\f[BIRP]", "", text)
    return text.replace("\\-", "-").replace("\\(aq", "'")


def options_in_help(text):
    """Every option a help text lists: its lines that start with a dash."""
    found = set()
    for line in text.splitlines():
        m = re.match(r"\s+(-[^\s]+)", line)
        if m:
            found.update(o for o in m.group(1).split(",") if o.startswith("-"))
    return found


def commands_in_help(text):
    lines = text.splitlines()
    start = lines.index("Commands:") + 1
    names = []
    for line in lines[start:]:
        m = re.match(r"  ([a-z][a-z0-9-]*) ", line)
        if not m:
            break
        names.append(m.group(1))
    return names


def complete(prefix, line):
    """The words bash completion offers for a command line."""
    script = f"""
source /usr/share/bash-completion/bash_completion
source '{prefix}/share/bash-completion/completions/glyphed-tool'
source '{prefix}/share/bash-completion/completions/glyphed'
COMP_LINE="$1"; COMP_POINT=${{#COMP_LINE}}
read -ra COMP_WORDS <<<"$COMP_LINE"
[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${{#COMP_WORDS[@]}} - 1))
COMPREPLY=()
$(complete -p "${{COMP_WORDS[0]}}" | sed 's/.*-F \\([^ ]*\\) .*/\\1/') "${{COMP_WORDS[0]}}"
printf '%s\\n' "${{COMPREPLY[@]}}"
"""
    env = dict(os.environ, PATH=f"{prefix}/bin:" + os.environ.get("PATH", ""))
    r = run(["bash", "-c", script, "complete", line], env=env)
    check(r.returncode == 0, f"completion of {line!r} failed: {r.stderr}")
    return set(w for w in r.stdout.split("\n") if w)


def main():
    build, version = sys.argv[1], sys.argv[2]
    prefix = tempfile.mkdtemp(prefix="glyphed-install-")
    try:
        r = run(["cmake", "--install", build, "--prefix", prefix])
        if not check(r.returncode == 0, f"cmake --install failed: {r.stdout}{r.stderr}"):
            return
        share = os.path.join(prefix, "share")
        tool = os.path.join(prefix, "bin", "glyphed-tool")
        editor = os.path.join(prefix, "bin", "glyphed")

        # The programs, each with the project's version.
        for program, name in ((tool, "glyphed-tool"), (editor, "glyphed")):
            if check(os.access(program, os.X_OK), f"{program} is not installed"):
                out = run([program, "--version"]).stdout
                check(out == f"{name} {version}\n", f"{name} --version says {out!r}")
        if failures:
            return

        # The manual pages name every option and command the help lists.
        tool_help = run([tool, "--help"]).stdout
        commands = commands_in_help(tool_help)
        check(len(commands) >= 6, f"commands in the tool's help: {commands}")
        for program, helps in (
            ("glyphed", [run([editor, "--help"]).stdout]),
            ("glyphed-tool", [tool_help] + [run([tool, c, "--help"]).stdout for c in commands]),
        ):
            page = os.path.join(share, "man", "man1", program + ".1")
            if not check(os.path.isfile(page), f"{page} is not installed"):
                continue
            text = man_text(page)
            check(text.startswith(".\\\"") or ".TH" in text, f"{page} is not a manual page")
            check(f'.TH {program.upper()} "1"' in text, f"{page} has no .TH {program.upper()}")
            check("EXIT STATUS" in text, f"{page} has no exit statuses")
            options = set().union(*(options_in_help(h) for h in helps))
            check(len(options) > 5, f"options found in the help of {program}: {options}")
            for option in sorted(options):
                # As a word of its own: --glif inside --glif-dir does not count.
                mentioned = re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text)
                check(mentioned, f"{page} does not mention {option}")
            if program == "glyphed-tool":
                for c in commands:
                    check(f'.SS "{c}:"' in text, f"{page} has no section for {c}")
            r = run(["man", "--warnings", "-l", "-Tutf8", page])
            check(r.returncode == 0 and not r.stderr.strip(), f"man -l {page}: {r.stderr}")

        # Bash completion offers the commands, a command's options and the
        # editor's options.
        check(complete(prefix, "glyphed-tool ") == set(commands),
              f"completion of the commands: {complete(prefix, 'glyphed-tool ')}")
        trace_options = complete(prefix, "glyphed-tool trace -")
        check({"--fit", "-o", "--help"} <= trace_options, f"trace options: {trace_options}")
        check(complete(prefix, "glyphed-tool convert --face ") == {"1", "2", "3", "4"},
              "completion of --face")
        editor_options = complete(prefix, "glyphed --s")
        check(editor_options == {"--script", "--scale"}, f"editor options: {editor_options}")
        aspects = complete(prefix, "glyphed --aspect ")
        check(aspects == {"normal", "square"}, f"completion of --aspect: {aspects}")

        # The desktop entry.
        desktop = os.path.join(share, "applications", APP_ID + ".desktop")
        if check(os.path.isfile(desktop), f"{desktop} is not installed"):
            r = run(["desktop-file-validate", desktop])
            check(r.returncode == 0 and not r.stdout.strip(),
                  f"desktop-file-validate: {r.stdout}{r.stderr}")
            with open(desktop, encoding="utf-8") as f:
                entry = dict(l.rstrip("\n").split("=", 1) for l in f if "=" in l)
            check(entry.get("Categories") == "Graphics;2DGraphics;VectorGraphics;",
                  f"Categories={entry.get('Categories')}")
            check(entry.get("Exec") == "glyphed %f", f"Exec={entry.get('Exec')}")
            check("image/png" in entry.get("MimeType", "").split(";"),
                  f"MimeType={entry.get('MimeType')}")
            check(entry.get("Icon") == APP_ID, f"Icon={entry.get('Icon')}")

        # The icon: an SVG drawing in the hicolor theme.
        icon = os.path.join(share, "icons", "hicolor", "scalable", "apps", APP_ID + ".svg")
        if check(os.path.isfile(icon), f"{icon} is not installed"):
            root = ET.parse(icon).getroot()
            check(root.tag == "{http://www.w3.org/2000/svg}svg", f"icon root is {root.tag}")
            check(root.get("viewBox") is not None, "icon has no viewBox")
            check(len(list(root.iter())) > 5, "icon draws next to nothing")

        # The AppStream metainfo, with the project's version as its release.
        meta = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
        if check(os.path.isfile(meta), f"{meta} is not installed"):
            r = run(["appstreamcli", "validate", "--no-net", "--pedantic", meta])
            check(r.returncode == 0 and "Validation was successful" in r.stdout
                  and "pedantic" not in r.stdout.replace("Validation was successful", ""),
                  f"appstreamcli validate: {r.stdout}{r.stderr}")
            root = ET.parse(meta).getroot()
            check(root.findtext("id") == APP_ID, f"metainfo id {root.findtext('id')}")
            check(root.find("launchable").text == APP_ID + ".desktop", "metainfo launchable")
            releases = [e.get("version") for e in root.iter("release")]
            check(releases[:1] == [version], f"metainfo releases {releases}")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


main()
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
