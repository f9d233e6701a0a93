#include "fontfile/ufo_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expat.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unordered_map>
#include <unistd.h>

#include "fontfile/cjk_metadata.h"
#include "fontfile/export_glif.h"
#include "fontfile/glyph_code_points.h"
#include "fontfile/plist.h"
#include "fontfile/ufo_tree.h"
#include "platform/file_lock.h"

namespace fs = std::filesystem;

namespace {

bool read_text(const std::string& path, std::string& out, std::string& reason) {
    return read_ufo_file(path, out, reason);
}

// Writes a whole file anew: a name that is a hard link into the old UFO is
// unlinked first, so the old folder never changes. Not synced: the update
// syncs once at its end.
bool write_text(const std::string& path, const std::string& text, std::string& reason) {
    // The new file takes the owner, group and mode of the file it replaces;
    // a file new to the UFO those of its folder, without the execute bits.
    struct stat like;
    bool replaces = ::lstat(path.c_str(), &like) == 0 && S_ISREG(like.st_mode);
    if (!replaces) {
        const std::string folder = fs::path(path).parent_path().string();
        if (::stat(folder.c_str(), &like) == 0) like.st_mode &= 0666;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        reason = std::strerror(errno);
        return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (::fchown(fd, like.st_uid, like.st_gid) != 0 && ::fchown(fd, uid_t(-1), like.st_gid) != 0) {
        // Another user's file: it becomes the updater's, as any new file would.
    }
    ::fchmod(fd, like.st_mode & 07777);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            reason = std::strerror(w < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += size_t(w);
    }
    if (::close(fd) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool read_plist_file(const std::string& path, plist_value& out, std::string& error) {
    std::string text, reason;
    if (!read_text(path, text, reason) || !parse_plist(text, out, reason)) {
        error = path + ": " + reason;
        return false;
    }
    return true;
}

// Pads to four digits, so 0x41 gives U+0041. Eight digits, the longest a uint32_t needs, fit the
// buffer.
std::string hex_of(uint32_t u) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(u));
    return text;
}

// What an existing UFO holds that the update must keep or check.
struct existing_ufo {
    bool present = false;
    plist_value fontinfo = plist_value::dict_value();
    plist_value lib = plist_value::dict_value();
    plist_value contents = plist_value::dict_value();  // glyphs/contents.plist
    bool has_layercontents = false;
    // When several old glyphs claim one code point, the first in contents.plist is kept.
    std::map<uint32_t, std::string> glyph_of_unicode;
    // The exact file text, which fill compares with the new glyph to see whether anything changed.
    std::map<std::string, std::string> glif_text;  // glyph name -> its .glif
};

// Nothing at path is no error: it returns true with present false and empty dicts, from which fill
// makes a new UFO. With a folder there, any part that cannot be read or understood refuses the
// whole update before anything is written.
bool load_existing(const std::string& path, existing_ufo& u, std::string& error) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        error = path + ": " + ec.message();
        return false;
    }
    if (!fs::exists(st)) return true;
    if (!fs::is_directory(st)) {
        error = path + ": exists and is not a UFO folder";
        return false;
    }
    u.present = true;
    plist_value meta;
    if (!read_plist_file(path + "/metainfo.plist", meta, error)) return false;
    const plist_value* version = meta.find("formatVersion");
    if (!version || version->type != plist_value::kind::integer || version->text != "3") {
        error = path + "/metainfo.plist: not a UFO 3 source (formatVersion is not 3)";
        return false;
    }
    if (fs::exists(path + "/fontinfo.plist", ec)) {
        if (!read_plist_file(path + "/fontinfo.plist", u.fontinfo, error)) return false;
        if (u.fontinfo.type != plist_value::kind::dict) {
            error = path + "/fontinfo.plist: not a dict";
            return false;
        }
        const plist_value* upm = u.fontinfo.find("unitsPerEm");
        // Compared as a number, since the value may be stored as an integer or a real. A missing
        // key passes and is filled in later; another em size would mix two scales in one font.
        if (upm && std::strtod(upm->text.c_str(), nullptr) != UFO_UNITS_PER_EM) {
            error = path + "/fontinfo.plist: unitsPerEm is " + upm->text + ", not 256";
            return false;
        }
    }
    if (fs::exists(path + "/lib.plist", ec)) {
        if (!read_plist_file(path + "/lib.plist", u.lib, error)) return false;
        if (u.lib.type != plist_value::kind::dict) {
            error = path + "/lib.plist: not a dict";
            return false;
        }
    }
    // Only its presence matters: an existing file is carried over unread, a missing one is written
    // by fill.
    u.has_layercontents = fs::exists(path + "/layercontents.plist", ec);
    const std::string glyphs = path + "/glyphs";
    if (fs::exists(glyphs + "/contents.plist", ec)) {
        if (!read_plist_file(glyphs + "/contents.plist", u.contents, error)) return false;
        if (u.contents.type != plist_value::kind::dict) {
            error = glyphs + "/contents.plist: not a dict";
            return false;
        }
    }
    for (const auto& [name, file] : u.contents.entries) {
        const std::string glif_path = glyphs + "/" + file.text;
        std::string text, reason;
        std::vector<uint32_t> unicodes;
        // The tests run in this order so that a wrong type or a name leading out of the glyphs
        // folder is refused before any file is opened. In those two cases reason is still empty,
        // which picks the message below.
        if (file.type != plist_value::kind::string || file.text.find('/') != std::string::npos ||
            !read_text(glif_path, text, reason) || !glif_unicodes(text, unicodes, reason)) {
            error = glif_path + ": " + (reason.empty() ? "not a glyph file name" : reason);
            return false;
        }
        for (uint32_t c : unicodes) u.glyph_of_unicode.emplace(c, name);
        u.glif_text.emplace(name, std::move(text));
    }
    return true;
}

// Folds ASCII letters alone, whatever the locale, and leaves the bytes of UTF-8 sequences as they
// are. It serves to compare file names that a file system may treat as equal regardless of case.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A .notdef of the usual kind: an empty box.
std::string notdef_glif(int baseline_row) {
    // Top and bottom of the 256-unit cell with y upward: baseline row 200 gives a = 200 and d =
    // -56.
    const int a = baseline_row, d = baseline_row - 256;
    auto pt = [](int x, int y) {
        return "      <point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" type=\"line\"/>\n";
    };
    // The box stands 32 units in from the sides and 16 from top and bottom, with walls w thick.
    // For baseline row 200 it spans x 32 to 224 and y -40 to 184.
    const int x0 = 32, x1 = 224, y0 = d + 16, y1 = a - 16, w = 16;
    // The outer contour goes up the left side first, clockwise, and the inner one along the bottom
    // first, counter-clockwise. The opposite directions make the inner box a hole under the
    // nonzero winding rule.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\".notdef\" format=\"2\">\n"
           "  <advance width=\"256\"/>\n  <outline>\n    <contour>\n" +
           pt(x0, y0) + pt(x0, y1) + pt(x1, y1) + pt(x1, y0) + "    </contour>\n    <contour>\n" +
           pt(x0 + w, y0 + w) + pt(x1 - w, y0 + w) + pt(x1 - w, y1 - w) + pt(x0 + w, y1 - w) +
           "    </contour>\n  </outline>\n</glyph>\n";
}

const char* const METAINFO =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n\t<key>creator</key>\n\t<string>org.glyphed</string>\n"
    "\t<key>formatVersion</key>\n\t<integer>3</integer>\n</dict>\n</plist>\n";

// Names a single layer, the default one, kept in the folder glyphs that fill writes to.
const char* const LAYERCONTENTS =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<array>\n\t<array>\n\t\t<string>public.default</string>\n"
    "\t\t<string>glyphs</string>\n\t</array>\n</array>\n</plist>\n";

bool ascii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A CFF font's own names (FamilyName and FullName of its top dict) are
// ASCII, and ufo2ft takes them from openTypeNamePreferredFamilyName and
// postscriptFullName. For a family or style name beyond ASCII those two get
// the ASCII PostScript names, while the name table keeps the real names:
// styleMapFamilyName for name 1, and name records (which ufo2ft puts before
// the ones it builds) for the full name (4) and the typographic family (16).
void cff_safe_names(plist_value& info) {
    auto text_of = [&](const char* key, const char* fallback) {
        const plist_value* v = info.find(key);
        return v && v->type == plist_value::kind::string ? v->text : std::string(fallback);
    };
    const std::string family = text_of("familyName", DEFAULT_FAMILY);
    const std::string style = text_of("styleName", DEFAULT_STYLE);
    if (ascii(family) && ascii(style)) return;
    // The PostScript name FAMILY-STYLE in ASCII, as words.
    std::string full = postscript_font_name(family, style);
    // Everything before the last hyphen. Family "Größe" with style "Bold" gives Gre-Bold, hence
    // the family Gre and, after the loop below, the full name "Gre Bold". The cut has to come
    // before the hyphens turn into spaces.
    const std::string ps_family = full.substr(0, full.rfind('-'));
    for (char& c : full)
        if (c == '-') c = ' ';
    info.set("postscriptFullName", plist_value::string_value(full));
    if (!ascii(family)) {
        info.set("openTypeNamePreferredFamilyName", plist_value::string_value(ps_family));
        info.set("styleMapFamilyName", plist_value::string_value(family));
    }
    plist_value records = plist_value::array_value();
    // Looked up after the set calls above, since an entry they append can move the others and
    // leave an earlier pointer dangling.
    if (const plist_value* old = info.find("openTypeNameRecords"))
        if (old->type == plist_value::kind::array)
            for (const plist_value& r : old->items) {
                const plist_value* id = r.find("nameID");
                // Records 4 and 16 are left out because they are made anew below; otherwise each
                // renaming would add another pair. Records with other ids, or with none, are
                // carried over.
                if (!id || (id->text != "4" && id->text != "16")) records.items.push_back(r);
            }
    // The ids stand for the Windows platform, Unicode BMP encoding and US English in the OpenType
    // name table.
    auto record = [&](int id, const std::string& text) {
        plist_value r = plist_value::dict_value();
        r.set("nameID", plist_value::integer_value(id));
        r.set("platformID", plist_value::integer_value(3));
        r.set("encodingID", plist_value::integer_value(1));
        r.set("languageID", plist_value::integer_value(0x409));
        r.set("string", plist_value::string_value(text));
        records.items.push_back(std::move(r));
    };
    record(4, family + " " + style);
    if (!ascii(family)) record(16, family);
    info.set("openTypeNameRecords", std::move(records));
}

// The new content written into the folder dir (a copy of the old UFO, or
// empty).
// With use_written, the files the glyphs' written_file name are in dir's
// glyphs folder already.
bool fill(const std::string& dir, existing_ufo& u, const std::vector<ufo_glyph>& glyphs,
          const ufo_settings& settings, bool use_written, std::string& error) {
    std::string reason;
    auto write = [&](const std::string& rel, const std::string& text) {
        if (write_text(dir + "/" + rel, text, reason)) return true;
        error = dir + "/" + rel + ": " + reason;
        return false;
    };
    std::error_code ec;
    fs::create_directories(dir + "/glyphs", ec);
    if (ec) {
        error = dir + "/glyphs: " + ec.message();
        return false;
    }
    if (!u.present && !write("metainfo.plist", METAINFO)) return false;
    if (!u.has_layercontents && !write("layercontents.plist", LAYERCONTENTS)) return false;

    // Glyph files: a replaced glyph keeps its file, a new one gets the
    // conventional name, numbered where it would clash with another file.
    std::set<std::string> taken;
    for (const auto& e : u.contents.entries) taken.insert(lower(e.second.text));
    // contents.plist's entries by name (the first of a name, as find has it).
    std::unordered_map<std::string, size_t> entry_of;
    for (size_t i = 0; i < u.contents.entries.size(); ++i)
        entry_of.emplace(u.contents.entries[i].first, i);
    std::vector<std::string> added;
    auto place = [&](const std::string& name, const std::string& glif, const std::string& written) {
        const auto found = entry_of.find(name);
        plist_value* file =
            found == entry_of.end() ? nullptr : &u.contents.entries[found->second].second;
        std::string file_name;
        if (file) {
            file_name = file->text;
        } else {
            file_name = glif_file_name(name);
            std::string stem = file_name.substr(0, file_name.size() - 5);
            for (int k = 1; taken.count(lower(file_name)); ++k) {
                char suffix[24];
                std::snprintf(suffix, sizeof suffix, "%015d", k);
                file_name = stem + suffix + ".glif";
            }
            taken.insert(lower(file_name));
            entry_of.emplace(name, u.contents.entries.size());
            u.contents.entries.push_back(plist_entry{name, plist_value::string_value(file_name)});
            added.push_back(name);
            // Written by the glyph's maker under the name it takes.
            if (written == file_name) return true;
        }
        // A glyph that comes out as it was keeps its file (linked from the
        // old UFO): nothing to write, and no old file to free.
        if (file) {
            auto old = u.glif_text.find(name);
            if (old != u.glif_text.end() && old->second == glif) return true;
        }
        return write("glyphs/" + file_name, glif);
    };
    // Every glyph written gets its vertical metrics; the code points and
    // ink boxes of the whole font, old glyphs and new, go into the font's
    // metadata.
    std::map<std::string, std::optional<glif_box>> inks;
    bool has_notdef = u.contents.find(".notdef") != nullptr;
    const std::string none;
    for (const ufo_glyph& g : glyphs) {
        if (g.name == ".notdef") has_notdef = true;
        const bool ready = g.ready_row == settings.baseline_row;
        const std::string made =
            ready ? std::string() : glif_with_vertical_metrics(g.glif, settings.baseline_row);
        const std::string& glif = ready ? g.glif : made;
        inks[g.name] = ready ? g.ink : glif_ink_box(glif);
        if (!place(g.name, glif, use_written ? g.written_file : none)) return false;
    }
    for (const auto& [name, text] : u.glif_text)
        if (!inks.count(name)) inks.emplace(name, glif_ink_box(text));
    bool notdef_added = false;
    if (!has_notdef) {
        if (!place(".notdef",
                   glif_with_vertical_metrics(notdef_glif(settings.baseline_row),
                                              settings.baseline_row),
                   none))
            return false;
        notdef_added = true;
    }
    // A file written ahead under a name another glyph took first is no
    // glyph's.
    if (use_written) {
        std::set<std::string> files;
        for (const auto& e : u.contents.entries) files.insert(e.second.text);
        for (const ufo_glyph& g : glyphs)
            if (!g.written_file.empty() && !files.count(g.written_file))
                ::unlink((dir + "/glyphs/" + g.written_file).c_str());
    }
    std::set<uint32_t> code_points;
    for (const auto& [cp, name] : u.glyph_of_unicode) code_points.insert(cp);
    for (const ufo_glyph& g : glyphs)
        if (cmap_unicode(g)) code_points.insert(*g.unicode);
    std::vector<glif_box> boxes;
    for (const auto& [name, ink] : inks)
        if (name != ".notdef" && ink) boxes.push_back(*ink);
    std::string features;
    if (u.present && fs::exists(dir + "/features.fea", ec) &&
        !read_text(dir + "/features.fea", features, reason)) {
        error = dir + "/features.fea: " + reason;
        return false;
    }
    if (!write("features.fea", features_with_base(features, boxes, settings.baseline_row)))
        return false;
    if (!write("glyphs/contents.plist", write_plist(u.contents))) return false;

    // fontinfo.plist: stored values kept, given names overwritten.
    plist_value& info = u.fontinfo;
    auto text_of = [&](const char* key, const char* fallback) {
        const plist_value* v = info.find(key);
        return v && v->type == plist_value::kind::string ? v->text : std::string(fallback);
    };
    const bool renamed = settings.family || settings.style;
    if (settings.family || !info.find("familyName"))
        info.set("familyName", plist_value::string_value(settings.family.value_or(DEFAULT_FAMILY)));
    if (settings.style || !info.find("styleName"))
        info.set("styleName", plist_value::string_value(settings.style.value_or(DEFAULT_STYLE)));
    if (renamed || !info.find("postscriptFontName"))
        info.set("postscriptFontName",
                 plist_value::string_value(postscript_font_name(
                     text_of("familyName", DEFAULT_FAMILY), text_of("styleName", DEFAULT_STYLE))));
    if (renamed || !info.find("postscriptFullName")) cff_safe_names(info);
    if (!info.find("unitsPerEm")) info.set("unitsPerEm", plist_value::integer_value(256));
    if (!info.find("ascender"))
        info.set("ascender", plist_value::integer_value(settings.baseline_row));
    if (!info.find("descender"))
        info.set("descender", plist_value::integer_value(settings.baseline_row - 256));
    if (!info.find("versionMajor")) info.set("versionMajor", plist_value::integer_value(1));
    if (!info.find("versionMinor")) info.set("versionMinor", plist_value::integer_value(0));
    add_cjk_font_info(info, std::vector<uint32_t>(code_points.begin(), code_points.end()),
                      settings.baseline_row);
    if (!write("fontinfo.plist", write_plist(info))) return false;

    // lib.plist: the glyph order gains the new glyphs, .notdef first.
    plist_value* order = u.lib.find("public.glyphOrder");
    if (!order || order->type != plist_value::kind::array) {
        plist_value fresh = plist_value::array_value();
        const std::set<std::string> new_names(added.begin(), added.end());
        for (const auto& e : u.contents.entries)
            if (!new_names.count(e.first))
                fresh.items.push_back(plist_value::string_value(e.first));
        u.lib.set("public.glyphOrder", std::move(fresh));
        order = u.lib.find("public.glyphOrder");
    }
    std::set<std::string> listed;
    for (const plist_value& v : order->items) listed.insert(v.text);
    if (notdef_added)
        order->items.insert(order->items.begin(), plist_value::string_value(".notdef"));
    for (const std::string& name : added)
        if (name != ".notdef" && !listed.count(name))
            order->items.push_back(plist_value::string_value(name));
    add_variation_sequences(u.lib, glyphs);
    return write("lib.plist", write_plist(u.lib));
}

// Syncs the file system of the new folder once, for all files written.
bool sync_folder(const std::string& dir, std::string& error) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && ::syncfs(fd) == 0;
    // errno is read before the close below, which could change it.
    if (!ok) error = dir + ": cannot sync: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return ok;
}

// Makes the renaming itself last through a crash. Failure is not reported, as the new UFO is
// already in place by then.
void sync_parent(const std::string& parent) {
    int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Puts the folder fresh at path: renamed there when path is new, else
// swapped with the old folder.
bool install(const std::string& fresh, const std::string& path, bool existed, std::string& error) {
    // After a swap the name fresh normally holds the old content, which write_ufo then deletes.
    if (existed) return swap_folders(fresh, path, true, error);
    if (::rename(fresh.c_str(), path.c_str()) == 0) return true;
    error = path + ": " + std::strerror(errno);
    return false;
}

mode_t current_umask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// The path a UFO is written at: without trailing slashes, and where a
// symbolic link leads (the link stays).
std::string ufo_real_path(const std::string& path_in) {
    std::string path = path_in;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path real = fs::canonical(path, ec);
        if (!ec) path = real.string();
    }
    return path;
}

// A new folder ".NAME.new-XXXXXX" beside path; false with the error.
bool make_folder_beside(const std::string& path, std::string& made, std::string& error) {
    const fs::path target(path);
    std::string parent = target.parent_path().string();
    if (parent.empty()) parent = ".";
    std::string pattern = parent + "/." + target.filename().string() + ".new-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        error = path + ": cannot make a folder beside it: " + std::strerror(errno);
        return false;
    }
    made = name.data();
    return true;
}

}  // namespace

// Drops each byte outside ASCII letters, digits and the hyphen, so a letter beyond ASCII vanishes
// with all its bytes. "My Font" and "Semi Bold" give MyFont-SemiBold. A family with nothing left
// becomes DEFAULT_FAMILY; a style with nothing left takes its hyphen with it.
std::string postscript_font_name(const std::string& family, const std::string& style) {
    auto keep = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-')
                out += c;
        return out;
    };
    std::string f = keep(family), s = keep(style);
    if (f.empty()) f = DEFAULT_FAMILY;
    std::string name = s.empty() ? f : f + "-" + s;
    // 63 characters is the limit for a PostScript name in a font's name table; the cut falls at
    // the end, on the style first.
    return name.substr(0, 63);
}

// On success path holds the new content and fresh the old, unless the last renaming below failed.
// With exchange false the three renames are used directly.
bool swap_folders(const std::string& fresh, const std::string& path, bool exchange,
                  std::string& error) {
    if (exchange &&
        ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    // These three codes mean that the kernel or file system lacks the exchange, so the renames
    // below are tried. Any other error would concern the folders themselves and is reported.
    if (exchange && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Without the exchange: the old folder aside, the new one in its place,
    // the old one to the new one's name; a failure in between moves the old
    // one back.
    const std::string aside = fresh + ".old";
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        // Taken before the old folder is moved back, since that call may overwrite errno.
        error = path + ": " + std::strerror(errno);
        ::rename(aside.c_str(), path.c_str());
        return false;
    }
    // The new folder is in place already, so this failure does not fail the swap; the old content
    // is deleted under its interim name instead.
    if (::rename(aside.c_str(), fresh.c_str()) != 0) {
        std::error_code ec;
        fs::remove_all(aside, ec);
    }
    return true;
}

// Collects the code points in document order, with repeats. On failure out may hold those read
// before the fault.
bool glif_unicodes(const std::string& glif, std::vector<uint32_t>& out, std::string& reason) {
    struct state {
        XML_Parser parser;
        int depth = 0;
        bool root_ok = false;
        std::string error;
        std::vector<uint32_t>* out;
    } s{XML_ParserCreate("UTF-8"), 0, false, {}, &out};
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> owner(s.parser,
                                                                                   XML_ParserFree);
    if (!s.parser) {
        reason = "out of memory";
        return false;
    }
    out.clear();
    XML_SetUserData(s.parser, &s);
    XML_SetElementHandler(
        s.parser,
        [](void* user, const XML_Char* name, const XML_Char** attrs) {
            auto* st = static_cast<state*>(user);
            // The depth is raised before the element is handled, so the root is met at 0 and its
            // direct children see 2 in the test below. A <unicode> nested any deeper is ignored.
            if (st->depth++ == 0) {
                st->root_ok = !std::strcmp(name, "glyph");
                return;
            }
            if (st->depth != 2 || std::strcmp(name, "unicode") != 0) return;
            for (int i = 0; attrs[i]; i += 2)
                if (!std::strcmp(attrs[i], "hex")) {
                    char* end = nullptr;
                    unsigned long v = std::strtoul(attrs[i + 1], &end, 16);
                    // Refuses an empty value, leftover characters and anything above the last
                    // Unicode code point: "0041" is read as 0x41, while "41 42" stops at the
                    // blank. A number too large for strtoul comes back as its maximum and fails
                    // the last test.
                    if (!*attrs[i + 1] || *end || v > 0x10FFFF) {
                        st->error =
                            std::string("unicode hex '") + attrs[i + 1] + "' is no code point";
                        XML_StopParser(st->parser, XML_FALSE);
                        return;
                    }
                    st->out->push_back(uint32_t(v));
                }
        },
        [](void* user, const XML_Char*) { --static_cast<state*>(user)->depth; });
    if (XML_Parse(s.parser, glif.data(), int(glif.size()), XML_TRUE) == XML_STATUS_ERROR) {
        // A stop from the handler also arrives here as a parse error; its own message tells more
        // than expat's.
        reason = !s.error.empty() ? s.error
                                  : "line " + std::to_string(XML_GetCurrentLineNumber(s.parser)) +
                                        ": " + XML_ErrorString(XML_GetErrorCode(s.parser));
        return false;
    }
    if (!s.root_ok) {
        reason = "the root element is not <glyph>";
        return false;
    }
    return true;
}

bool read_ufo_glyph(const std::string& path, uint32_t unicode, std::string& glif,
                    std::string& error) {
    existing_ufo u;
    if (!load_existing(path, u, error)) return false;
    if (!u.present) {
        error = path + ": no such UFO folder";
        return false;
    }
    const auto name = u.glyph_of_unicode.find(unicode);
    if (name == u.glyph_of_unicode.end()) {
        error = path + ": no glyph of " + hex_of(unicode);
        return false;
    }
    glif = u.glif_text.at(name->second);
    return true;
}

bool read_ufo_glyphs(const std::string& path, std::vector<ufo_glyph>& out, std::string& error) {
    out.clear();
    existing_ufo u;
    if (!load_existing(path, u, error)) return false;
    if (!u.present) {
        error = path + ": no such UFO folder";
        return false;
    }
    for (const auto& entry : u.contents.entries) {
        if (entry.first == ".notdef") continue;
        ufo_glyph g;
        g.name = entry.first;
        g.glif = u.glif_text.at(entry.first);
        g.origin = path + ": glyph " + entry.first;
        std::vector<uint32_t> unicodes;
        std::string reason;
        if (glif_unicodes(g.glif, unicodes, reason) && !unicodes.empty()) g.unicode = unicodes[0];
        out.push_back(std::move(g));
    }
    return true;
}

bool write_ufo(const std::string& path_in, const std::vector<ufo_glyph>& glyphs,
               const ufo_settings& settings, std::string& error) {
    ufo_start none;
    return write_ufo(path_in, glyphs, settings, error, none);
}

ufo_start::~ufo_start() {
    std::error_code ec;
    if (!fresh_.empty()) fs::remove_all(fresh_, ec);
}

void ufo_start::begin(const std::string& path_in) {
    const std::string path = ufo_real_path(path_in);
    std::error_code ec;
    auto absent = [&] {
        return !fs::exists(fs::symlink_status(path, ec)) &&
               ec == std::errc::no_such_file_or_directory;
    };
    std::string reason;
    if (!fresh_.empty() || !absent() || !lock_.acquire(path + UFO_LOCK_SUFFIX, reason)) return;
    remove_stale_updates(path);
    std::string made;
    if (!absent() || !make_folder_beside(path, made, reason)) {
        lock_.release();
        return;
    }
    ::chmod(made.c_str(), 0777 & ~current_umask());
    const std::string glyphs = made + "/glyphs";
    struct stat st;
    if (::mkdir(glyphs.c_str(), 0777) != 0 || ::stat(glyphs.c_str(), &st) != 0) {
        fs::remove_all(made, ec);
        lock_.release();
        return;
    }
    path_ = path;
    fresh_ = made;
    glyphs_ = glyphs;
    file_mode_ = st.st_mode & 0666;
}

void prepare_ufo_glyph(ufo_glyph& g, int baseline_row) {
    if (g.ready_row == baseline_row) return;
    g.glif = glif_with_vertical_metrics(g.glif, baseline_row);
    g.ink = glif_ink_box(g.glif);
    g.ready_row = baseline_row;
}

void write_new_glyph_file(const ufo_start& start, ufo_glyph& g) {
    g.written_file.clear();
    if (start.glyphs_folder().empty()) return;
    const std::string file = glif_file_name(g.name);
    const std::string path = start.glyphs_folder() + "/" + file;
    // A file already there is another glyph's; the writer sorts them out.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::fchmod(fd, start.file_mode());
    bool ok = true;
    for (size_t done = 0; ok && done < g.glif.size();) {
        const ssize_t w = ::write(fd, g.glif.data() + done, g.glif.size() - done);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) done += size_t(w);
    }
    if (::close(fd) != 0 || !ok) {
        // The writer writes it again and reports what fails.
        ::unlink(path.c_str());
        return;
    }
    g.written_file = file;
}

void sync_new_glyph_files(const ufo_start& start) {
    if (start.glyphs_folder().empty()) return;
    const int fd = ::open(start.glyphs_folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

bool write_ufo(const std::string& path_in, const std::vector<ufo_glyph>& glyphs,
               const ufo_settings& settings, std::string& error, ufo_start& start) {
    const std::string path = ufo_real_path(path_in);
    const bool begun = !start.fresh_.empty() && start.path_ == path;
    // The lock every writer of a shared file takes (font file saves too),
    // held from reading the old UFO to putting the new one in place. It
    // locks files, not folders, so a UFO is locked by a name beside it that
    // is never written. A start holds it already.
    FileLock lock;
    std::string reason;
    if (!begun) {
        if (!lock.acquire(path + UFO_LOCK_SUFFIX, reason)) {
            error = path + ": " + reason;
            return false;
        }
        remove_stale_updates(path);
    }
    existing_ufo u;
    if (!load_existing(path, u, error)) return false;
    // A new glyph may not take a code point another existing glyph keeps.
    std::set<std::string> replaced;
    for (const ufo_glyph& g : glyphs) replaced.insert(g.name);
    for (const ufo_glyph& g : glyphs) {
        if (!cmap_unicode(g)) continue;
        auto it = u.glyph_of_unicode.find(*g.unicode);
        if (it != u.glyph_of_unicode.end() && it->second != g.name && !replaced.count(it->second)) {
            error = g.origin + ": " + hex_of(*g.unicode) + " is already glyph " + it->second +
                    " in " + path;
            return false;
        }
    }
    // A variant's base character should have a default glyph in the font.
    if (settings.warnings)
        for (const ufo_glyph& g : glyphs) {
            if (!g.selector || u.glyph_of_unicode.count(*g.unicode)) continue;
            bool found = false;
            for (const ufo_glyph& other : glyphs) found = found || cmap_unicode(other) == g.unicode;
            if (!found)
                settings.warnings->push_back(g.origin + ": " + hex_of(*g.unicode) +
                                             " has no default glyph in the font; glyph " + g.name +
                                             " is only its variant " + sequence_text(g));
        }

    fs::path target(path);
    std::string parent = target.parent_path().string();
    if (parent.empty()) parent = ".";
    // Into the start's folder while the UFO is still new (something other
    // than a writer may have made it meanwhile).
    const bool into_start = begun && !u.present;
    std::string fresh;
    if (into_start)
        fresh = start.fresh_;
    else if (!make_folder_beside(path, fresh, error))
        return false;
    // A glyphs folder that is a symbolic link is updated where it leads: its
    // new state is made beside its target and exchanged with it just before
    // the UFO's own folders are, the link staying as it is.
    std::string glyphs_real, glyphs_fresh, glyphs_link;
    auto fail = [&]() {
        std::error_code ec;
        fs::remove_all(fresh, ec);
        if (into_start) start.fresh_.clear();
        if (!glyphs_fresh.empty()) fs::remove_all(glyphs_fresh, ec);
        return false;
    };
    if (u.present) {
        // The old content, linked where the file system allows (every file
        // the update changes is written anew), else copied; links stay links.
        std::string why;
        if (!copy_ufo_tree(path, fresh, why)) {
            error = path + ": cannot copy: " + why;
            return fail();
        }
        // The folder's own owner, group and permission bits.
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) take_owner_and_mode(fresh, st);
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(path + "/glyphs", ec))) {
            glyphs_link = fs::read_symlink(path + "/glyphs", ec).string();
            glyphs_real = fs::canonical(path + "/glyphs", ec).string();
            if (ec || !fs::is_directory(glyphs_real, ec)) {
                error = path + "/glyphs: a link that leads to no folder";
                return fail();
            }
            remove_stale_updates(glyphs_real);
            if (!make_folder_beside(glyphs_real, glyphs_fresh, error)) return fail();
            if (!copy_ufo_tree(glyphs_real, glyphs_fresh, why)) {
                error = glyphs_real + ": cannot copy: " + why;
                return fail();
            }
            if (::stat(glyphs_real.c_str(), &st) == 0) take_owner_and_mode(glyphs_fresh, st);
            // Meanwhile the new UFO's glyphs lead to the new glyphs folder.
            fs::remove(fresh + "/glyphs", ec);
            fs::create_directory_symlink(glyphs_fresh, fresh + "/glyphs", ec);
            if (ec) {
                error = fresh + "/glyphs: " + ec.message();
                return fail();
            }
        }
    } else if (!into_start) {
        ::chmod(fresh.c_str(), 0777 & ~current_umask());
    }
    if (!fill(fresh, u, glyphs, settings, into_start, error) || !sync_folder(fresh, error) ||
        (!glyphs_fresh.empty() && !sync_folder(glyphs_fresh, error)))
        return fail();
    if (!glyphs_fresh.empty()) {
        // The link as it was, then the glyphs folder exchanged with its target.
        std::error_code ec;
        const std::string link_temp = fresh + "/.glyphs.link";
        fs::create_directory_symlink(glyphs_link, link_temp, ec);
        if (ec || ::rename(link_temp.c_str(), (fresh + "/glyphs").c_str()) != 0) {
            error = fresh + "/glyphs: cannot put the link back";
            return fail();
        }
        if (!swap_folders(glyphs_fresh, glyphs_real, true, error)) return fail();
    }
    if (!install(fresh, path, u.present, error)) {
        std::string ignored;
        if (!glyphs_fresh.empty()) swap_folders(glyphs_fresh, glyphs_real, true, ignored);
        return fail();
    }
    sync_parent(parent);
    if (into_start) {
        start.fresh_.clear();
        return true;
    }
    std::error_code ec;
    fs::remove_all(fresh, ec);  // the old content, when there was one
    if (!glyphs_fresh.empty()) fs::remove_all(glyphs_fresh, ec);
    return true;
}
