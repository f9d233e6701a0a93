/*
 * Turns a compiled font into the finished font file and writes the CSS rule that serves it, with
 * checks and warnings about its characters. finishing_python finds an interpreter able to run the
 * embedded script, and finish_compiled_font runs that script into a temporary file beside the
 * target, renaming it into place only when the result starts like a font. write_font_css chains
 * the code point list, the relative URL and the @font-face text. Functions that can fail return
 * false or an empty string and leave the reason in error.
 */
#include "tool/font_outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "fontfile/cjk_metadata.h"
#include "fontfile/code_points.h"
#include "fontfile/glyph_code_points.h"
#include "fontsource/installed_font.h"
#include "platform/atomic_file.h"
#include "tool/child_run.h"
#include "tool/tool.h"

namespace fs = std::filesystem;

namespace {

// Opens the compiled font lazily, so every table it does not touch is
// copied as compiled; adds gasp when missing; saves, as WOFF2 when asked.
const char* const FINISH_SCRIPT = R"(import sys
from fontTools.ttLib import TTFont, newTable
src, out, flavor = sys.argv[1:4]
font = TTFont(src, recalcBBoxes=False, recalcTimestamp=False)
if 'gasp' not in font:
    gasp = newTable('gasp')
    gasp.version = 1
    gasp.gaspRange = {int(a.split(':')[0]): int(a.split(':')[1]) for a in sys.argv[4:]}
    font['gasp'] = gasp
if flavor:
    font.flavor = flavor
font.save(out, reorderTables=False)
)";

// magic must point to at least four readable bytes, as four are compared. A file that cannot be
// opened or is shorter than that counts as no match.
bool starts_with_bytes(const std::string& path, const char* magic) {
    unsigned char head[4] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool ok = std::fread(head, 1, 4, f) == 4 && std::memcmp(head, magic, 4) == 0;
    std::fclose(f);
    return ok;
}

// Returns the last line that remains once trailing line ends are stripped. For a Python traceback
// that is the line naming the exception: "Traceback ...\nKeyError: 'x'\n" gives "KeyError: 'x'".
std::string first_line(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    const size_t last = t.rfind('\n');
    return last == std::string::npos ? t : t.substr(last + 1);
}

}  // namespace

std::string family_pattern(const std::string& family) {
    std::string out;
    for (char c : family) {
        // The backslash is in the set too, so one that is part of the name stays literal instead
        // of escaping what follows. "A-B" becomes "A\-B".
        if (c == '\\' || c == '-' || c == ':' || c == ',' || c == '=') out += '\\';
        out += c;
    }
    return out;
}

void note_private_use(const std::vector<ufo_glyph>& glyphs) {
    if (size_t n = private_use_count(glyphs))
        std::fprintf(stderr, "glyphed-tool: %s: %zu glyphs on private-use code points\n",
                     tool_command_name(), n);
}

void print_font_warnings(const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
        std::fprintf(stderr, "glyphed-tool: %s: %s\n", tool_command_name(), w.c_str());
}

std::string finishing_python(const std::string& fontmake, bool woff2, std::string& error) {
    // fontmake's own interpreter has fontTools, whatever python3 PATH finds.
    std::vector<std::string> candidates;
    // When fontmake is a script, its first line names the interpreter: "#!/opt/v/bin/python -I"
    // yields "/opt/v/bin/python". A binary or an unreadable file simply adds no candidate.
    if (FILE* f = std::fopen(fontmake.c_str(), "rb")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, f) && line[0] == '#' && line[1] == '!') {
            std::string interpreter = line + 2;
            while (!interpreter.empty() && interpreter.front() == ' ') interpreter.erase(0, 1);
            interpreter = interpreter.substr(0, interpreter.find_first_of(" \t\r\n"));
            // A line that goes through env is skipped, because its first word is env itself and
            // not a Python; the python3 on PATH then remains as the candidate.
            if (!interpreter.empty() && interpreter[0] == '/' &&
                interpreter.find("/env") == std::string::npos)
                candidates.push_back(interpreter);
        }
        std::fclose(f);
    }
    if (std::string on_path = program_on_path("python3"); !on_path.empty())
        candidates.push_back(on_path);
    const char* packages = woff2 ? "python3-fonttools and python3-brotli" : "python3-fonttools";
    // Each candidate is proved by really importing the modules, and the first that succeeds wins,
    // so fontmake's own interpreter is preferred. Brotli is asked for only when WOFF2 is wanted.
    for (const std::string& python : candidates) {
        child_result r =
            run_child({python, "-c", woff2 ? "import fontTools, brotli" : "import fontTools"});
        if (r.started && r.status == 0) return python;
    }
    error = std::string(woff2 ? "fontTools with Brotli" : "fontTools") +
            " is not installed for Python (Debian packages " + packages + ")";
    return "";
}

bool finish_compiled_font(const std::string& python, const std::string& compiled,
                          const std::string& out, bool woff2, std::string& error) {
    std::error_code ec;
    // Made absolute so that a bare "a.ttf" also has a parent folder. The temporary file is then
    // /dir/.a.ttf.XXXXXX in the target's own folder, which keeps the final rename within one file
    // system.
    const fs::path target = fs::absolute(out, ec);
    const std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    // The file it creates only reserves the name; the script opens it again by path.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = out + ": cannot write beside it: " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    const std::string tmp = name.data();
    // With -c, Python's argv[0] is "-c", so the script sees the compiled font, the temporary file
    // and the flavor as argv[1] to argv[3], and the size:behaviour pairs after them. The flavor
    // must be passed even when empty, or the pairs would move up.
    std::vector<std::string> args = {python,   "-c", FINISH_SCRIPT,
                                     compiled, tmp,  woff2 ? "woff2" : ""};
    args.push_back(std::to_string(GASP_SMALL_PPEM) + ":" + std::to_string(GASP_SMALL_BEHAVIOUR));
    // The last range of a gasp table has to end at 65535, so that it covers every size above the
    // small one.
    args.push_back("65535:" + std::to_string(GASP_LARGE_BEHAVIOUR));
    child_result r = run_child(args);
    const char* magic = woff2 ? "wOF2" : nullptr;
    std::string compiled_magic(4, '\0');
    if (FILE* f = std::fopen(compiled.c_str(), "rb")) {
        if (std::fread(compiled_magic.data(), 1, 4, f) != 4) compiled_magic.clear();
        std::fclose(f);
    }
    // A zero exit status is not enough: the file must also begin with the WOFF2 signature or, for
    // a plain font, with the same four bytes as the compiled one, as the script does not change
    // the kind of font.
    if (!r.started || r.status != 0 ||
        !starts_with_bytes(tmp, magic ? magic : compiled_magic.c_str())) {
        ::unlink(tmp.c_str());
        error = out + ": the compiled font could not be finished: " +
                first_line(r.err.empty() ? "no font written" : r.err) + "; nothing written";
        return false;
    }
    // mkstemp creates the file for its owner alone, so the usual permissions are restored here.
    // umask can be read only by setting it, hence the two calls; with a mask of 022 the mode
    // becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tmp.c_str(), 0666 & ~mask);
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        // The message is built before the unlink, which could change errno.
        error = out + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::vector<uint32_t> font_code_points(const std::vector<ufo_glyph>& glyphs) {
    std::set<uint32_t> all;
    for (const ufo_glyph& g : glyphs) {
        if (!g.unicode) continue;
        // A glyph with a variation selector contributes the selector, not its base character,
        // which is listed only if another glyph carries it. The set leaves the list ascending and
        // free of duplicates, as font_face_css needs for its ranges.
        all.insert(g.selector ? g.selector : *g.unicode);
    }
    return std::vector<uint32_t>(all.begin(), all.end());
}

std::string font_face_css(const std::string& family, const std::string& font_url,
                          const std::vector<uint32_t>& code_points) {
    std::string quoted;
    for (char c : family) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    const std::string ext = fs::path(font_url).extension().string();
    const char* format = ext == ".woff2" ? "woff2" : ext == ".ttf" ? "truetype" : "opentype";
    std::string ranges;
    char text[32];
    // Joins neighbouring code points into runs, which works only on an ascending list without
    // duplicates: 41, 42, 43, 61 (hex) become "U+41-43, U+61".
    for (size_t i = 0; i < code_points.size();) {
        size_t j = i;
        while (j + 1 < code_points.size() && code_points[j + 1] == code_points[j] + 1) ++j;
        if (j > i)
            std::snprintf(text, sizeof text, "U+%X-%X", unsigned(code_points[i]),
                          unsigned(code_points[j]));
        else
            std::snprintf(text, sizeof text, "U+%X", unsigned(code_points[i]));
        if (!ranges.empty()) ranges += ", ";
        ranges += text;
        i = j + 1;
    }
    return "@font-face {\n  font-family: \"" + quoted + "\";\n  src: url(\"" + font_url +
           "\") format(\"" + format + "\");\n  font-display: swap;\n  unicode-range: " + ranges +
           ";\n}\n";
}

std::string font_url_from(const std::string& css_path, const std::string& font_path) {
    std::error_code ec;
    // weakly_canonical accepts paths that do not exist yet, so the CSS file need not have been
    // written. With out/css/a.css and out/fonts/a.ttf the result is ../fonts/a.ttf.
    const fs::path css_dir = fs::weakly_canonical(fs::absolute(css_path, ec), ec).parent_path();
    const fs::path font = fs::weakly_canonical(fs::absolute(font_path, ec), ec);
    std::string rel = font.lexically_relative(css_dir).generic_string();
    if (rel.empty()) rel = font.generic_string();
    // Percent-encoded but for the characters a path may keep as they are.
    std::string url;
    // Read as unsigned, so a byte such as 0xE3 prints as %E3 and not as a sign-extended number.
    // Quotes and backslashes are encoded as well, which keeps the URL from ending the quoted CSS
    // string early.
    for (unsigned char c : rel) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::strchr("-._~/", c)) {
            url += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
    }
    return url;
}

bool css_target_writable(const std::string& css_path, std::string& error) {
    std::string resolved, reason;
    if (resolve_write_target(css_path, resolved, reason)) return true;
    error = css_path + ": " + reason;
    return false;
}

bool write_font_css(const std::string& css_path, const std::string& font_path,
                    const std::vector<ufo_glyph>& glyphs, const ufo_settings& settings,
                    std::string& error) {
    const std::string css =
        font_face_css(settings.family.value_or(DEFAULT_FAMILY), font_url_from(css_path, font_path),
                      font_code_points(glyphs));
    std::string reason;
    if (write_own_file(css_path, css, reason)) return true;
    error = css_path + ": " + reason;
    return false;
}

// Only a family that cannot be opened makes this fail; characters it already has are added to
// warnings and the result is still true. Glyphs for which cmap_unicode gives no code point are
// passed over.
bool check_against_family(const std::string& family, const std::vector<ufo_glyph>& glyphs,
                          std::vector<std::string>& warnings, std::string& error) {
    std::unique_ptr<installed_font> font = installed_font::open(family, error);
    if (!font) {
        error = "--check-against: " + error;
        return false;
    }
    for (const ufo_glyph& g : glyphs)
        if (const std::optional<uint32_t> u = cmap_unicode(g); u && font->has_character(*u))
            warnings.push_back(g.origin + ": " + code_point_text(*u) + " is already in " +
                               font->description());
    return true;
}
