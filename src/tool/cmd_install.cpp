// glyphed-tool install: puts fonts where fontconfig finds them for this
// user (or, with --system, for everyone), refreshes fontconfig's cache and
// checks that each font's family is then found; --uninstall takes them out.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/checked_open.h"
#include "tool/child_run.h"
#include "tool/font_outputs.h"
#include "tool/tool.h"

namespace fs = std::filesystem;

namespace {

// run_install works on one font folder, chosen by font_folder, and has two paths. Installing
// checks every font with fc-query, copies them all under temporary names, renames them into place,
// refreshes the cache and asks fc-list whether each file is listed under its family. Uninstalling
// first makes sure that every name is there, then unlinks the files, refreshes the cache and looks
// for them in the list again. Both paths need the refresh before the listing, since the listing is
// what proves the result.
struct InstallOptions {
    std::vector<std::string> fonts;
    bool system = false, uninstall = false;
};

// The largest font file taken: a CJK font with every glyph fits.
constexpr long long MAX_INSTALL_SIZE = 256LL << 20;
constexpr const char* SYSTEM_FONT_DIR = "/usr/local/share/fonts";

int fail(const std::string& line) { return tool_fail("%s", line.c_str()); }

// The user's font folder as fontconfig's default configuration names it.
bool font_folder(bool system, std::string& dir, std::string& error) {
    if (system) {
        dir = SYSTEM_FONT_DIR;
        return true;
    }
    // Only an absolute XDG_DATA_HOME counts: /data gives /data/fonts, while a relative value is
    // ignored and HOME decides.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') {
        dir = std::string(data) + "/fonts";
        return true;
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        error = "HOME is not set to a folder";
        return false;
    }
    dir = std::string(home) + "/.local/share/fonts";
    return true;
}

// path is the argument as given, name its last part and so the file's name in the font folder.
// family stays empty until check_font fills it, which happens only when installing.
struct font_file {
    std::string path, name, family;
};

// An OpenType or TrueType font (or collection) that fontconfig reads: its
// family from fc-query.
bool check_font(const std::string& fc_query, font_file& f, std::string& error) {
    std::string reason;
    FILE* file = open_checked(f.path, MAX_INSTALL_SIZE, reason);
    if (!file) {
        error = f.path + ": " + reason;
        return false;
    }
    unsigned char head[4] = {};
    // A file shorter than four bytes leaves read false, so the zero-filled rest of head is not
    // compared as a signature.
    const bool read = std::fread(head, 1, 4, file) == 4;
    std::fclose(file);
    const bool opentype =
        read && (std::memcmp(head, "OTTO", 4) == 0 || std::memcmp(head, "\0\1\0\0", 4) == 0 ||
                 std::memcmp(head, "true", 4) == 0 || std::memcmp(head, "ttcf", 4) == 0);
    // The three letters wOF begin both the WOFF and the WOFF2 signature, so one test gives the
    // hint for either.
    if (!opentype) {
        error = f.path + ": not an OpenType or TrueType font" +
                (read && std::memcmp(head, "wOF", 3) == 0
                     ? std::string(" (a web font: install the .otf or .ttf)")
                     : std::string());
        return false;
    }
    // The doubled backslash passes a backslash and an n to fc-query, whose format syntax turns
    // them into a line end.
    child_result q = run_child({fc_query, "--format", "%{family[0]}\\n", f.path});
    // Only the first line is kept, so a font file that prints several is checked by its first
    // family. Without a line end, find gives npos and substr takes the whole output.
    f.family = q.out.substr(0, q.out.find('\n'));
    if (!q.started || q.status != 0 || f.family.empty()) {
        error = f.path + ": fontconfig reads no font from it";
        return false;
    }
    return true;
}

// The files fontconfig lists for the family.
bool listed_files(const std::string& fc_list, const std::string& family, std::string& out) {
    child_result r = run_child({fc_list, "--format", "%{file}\\n", family_pattern(family)});
    // The leading line end puts every path between two line ends. Callers search for a path with
    // both around it, so /f/A.otf does not match inside /x/f/A.otf.
    out = "\n" + r.out;
    return r.started && r.status == 0;
}

bool refresh_cache(const std::string& dir, std::string& error) {
    const std::string fc_cache = program_on_path("fc-cache");
    child_result r = run_child({fc_cache, dir});
    if (r.started && r.status == 0) return true;
    // Only the first line of what fc-cache printed as errors goes into the message.
    error = dir + ": fc-cache failed: " + r.err.substr(0, r.err.find('\n'));
    return false;
}

int run_install(const InstallOptions& o) {
    const std::string fc_query = program_on_path("fc-query"), fc_list = program_on_path("fc-list"),
                      fc_cache = program_on_path("fc-cache");
    // All three programs are asked for on both paths, before a file is copied or removed.
    if (fc_query.empty() || fc_list.empty() || fc_cache.empty())
        return fail(
            "fontconfig's fc-query, fc-list and fc-cache are needed (Debian package "
            "fontconfig)");
    std::string dir, error;
    if (!font_folder(o.system, dir, error)) return fail(error);

    std::vector<font_file> fonts;
    for (const std::string& p : o.fonts) {
        font_file f;
        f.path = p;
        f.name = fs::path(p).filename().string();
        // A path that ends in a slash has an empty file name, and . or .. would name a folder
        // instead of a file in it.
        if (f.name.empty() || f.name == "." || f.name == "..")
            return fail(p + ": not a font file name");
        // a/X.otf and b/X.otf would both become X.otf in the font folder, the second replacing the
        // first.
        for (const font_file& other : fonts)
            if (other.name == f.name) return fail(p + ": " + f.name + " is named twice");
        fonts.push_back(f);
    }

    if (o.uninstall) {
        // A separate pass before the first unlink, so that one mistyped name stops the command
        // with nothing removed.
        for (const font_file& f : fonts)
            if (!fs::is_regular_file(dir + "/" + f.name))
                return fail(f.name + ": not installed in " + dir);
        for (const font_file& f : fonts)
            if (::unlink((dir + "/" + f.name).c_str()) != 0)
                return fail(dir + "/" + f.name + ": " + std::strerror(errno));
        if (!refresh_cache(dir, error)) return fail(error);
        std::string listed;
        listed_files(fc_list, "", listed);
        for (const font_file& f : fonts) {
            if (listed.find("\n" + dir + "/" + f.name + "\n") != std::string::npos)
                return fail(dir + "/" + f.name + ": fontconfig still lists it");
            std::printf("%s: removed\n", (dir + "/" + f.name).c_str());
        }
        return 0;
    }

    for (font_file& f : fonts)
        if (!check_font(fc_query, f, error)) return fail(error);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir))
        return fail(dir + ": cannot make the folder: " + ec.message());
    // Every font copied beside its place first; only when all are there do
    // they take their names, so a failure copies nothing.
    std::vector<std::string> staged;
    // Captures staged by reference, so it removes whatever has been staged by the time it is
    // called.
    auto drop_staged = [&] {
        for (const std::string& s : staged) ::unlink(s.c_str());
    };
    for (const font_file& f : fonts) {
        // A.otf is staged as .A.otf.glyphed-install in the target folder itself. That keeps the
        // later rename within one folder, where it replaces an older font in a single step.
        const std::string tmp = dir + "/." + f.name + ".glyphed-install";
        fs::copy_file(f.path, tmp, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            // The copy that failed is not in staged yet, so its partial file needs the separate
            // unlink that follows.
            drop_staged();
            ::unlink(tmp.c_str());
            return fail(dir + ": cannot write: " + ec.message());
        }
        // Every failure above returns, so after the loop staged[i] is the copy of fonts[i]; the
        // rename loop depends on that.
        staged.push_back(tmp);
        ::chmod(tmp.c_str(), 0644);
    }
    for (size_t i = 0; i < fonts.size(); ++i)
        if (::rename(staged[i].c_str(), (dir + "/" + fonts[i].name).c_str()) != 0) {
            // The text is saved first because the unlink calls in drop_staged may overwrite errno.
            const std::string why = std::strerror(errno);
            // Fonts renamed earlier in the loop no longer have a staged name, so unlink finds
            // nothing for them and removes only the copies still waiting.
            drop_staged();
            return fail(dir + "/" + fonts[i].name + ": " + why);
        }
    if (!refresh_cache(dir, error)) return fail(error);
    for (const font_file& f : fonts) {
        const std::string installed = dir + "/" + f.name;
        std::string listed;
        // Asking by family checks more than the file's presence: the font must be listed under the
        // name that programs will request.
        listed_files(fc_list, f.family, listed);
        if (listed.find("\n" + installed + "\n") == std::string::npos)
            return fail(installed + ": installed, but fontconfig does not find it in the family " +
                        f.family + " (is " + dir + " among its font folders?)");
        std::printf("%s: %s\n", installed.c_str(), f.family.c_str());
    }
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    install, "install",
    "Install fonts for this user (or everyone) and check that fontconfig finds them",
    "install [--system] [--uninstall] FONT...", [](CLI::App& cmd) -> ToolRun {
        // Shared with the returned closure, since CLI11 writes into these fields only after this
        // lambda has ended.
        auto o = std::make_shared<InstallOptions>();
        cmd.add_option("FONT", o->fonts, "The .otf or .ttf files (with --uninstall: their names)")
            ->required()
            ->type_name("");
        // The folder in this text repeats SYSTEM_FONT_DIR and the HOME fallback of font_folder, so
        // a change there needs one here.
        cmd.add_flag("--system", o->system,
                     "Into /usr/local/share/fonts for every user, not ~/.local/share/fonts");
        cmd.add_flag("--uninstall", o->uninstall, "Take the fonts out again");
        return [o] { return run_install(*o); };
    });
