/*
 * Turns sources into named glyphs with .glif text, and has a child process compile a UFO into a
 * font. collect_glyphs takes the sources in order, sorts each by prefix, folder or content, traces
 * or reads it, and passes each resulting glyph through one check for duplicate code points and
 * names. Compositions and dot matrices are drawn into the shared glyph.glyph_bitmap and traced
 * from there, so each has to be traced before the next source overwrites it. run_fontmake works
 * from the UFO on disk and moves the font into place once the child has succeeded and the header
 * is right.
 */
#include "pipeline/font_build.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/model.h"
#include "fontfile/export_glif.h"
#include "fontfile/font_reader.h"
#include "fontfile/font_store.h"
#include "fontfile/glyph_code_points.h"
#include "pipeline/glyph_outlines.h"
#include "fontfile/glif_for_ufo.h"
#include "fontfile/placed_documents.h"
#include "compose/font_parts.h"
#include "compose/ids_table.h"
#include "fontsource/font_glyph.h"
#include "pipeline/font_source_glyph.h"
#include "image/matrix_reader.h"
#include "platform/checked_open.h"

namespace {

// The length comes as n because some magics hold a NUL byte, where a string length would stop
// short. The size test goes first so that memcmp never reads past a short file.
bool starts(const std::vector<uint8_t>& b, const char* magic, size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// Leaves the glyph in the shared glyph_bitmap, where the tracing looks for it. The const_cast is
// needed because fmemopen takes a plain pointer; with mode "rb" the bytes are not written.
bool read_matrix_bytes(const std::vector<uint8_t>& bytes) {
    FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!f) return false;
    bool ok = read_matrix(f, glyph.glyph_bitmap) == MatrixRead::Ok;
    std::fclose(f);
    return ok;
}

// The glyph's .glif of these outlines, ready for a UFO when asked.
void set_glif(ufo_glyph& g, const std::vector<placed_contour>& outlines, const build_options& o) {
    // The glyph's name and code point go into the document, so both have to be set before this is
    // called.
    if (!o.for_ufo) {
        g.glif = glif_placed_document(outlines, g.name, cmap_unicode(g), o.baseline_row,
                                      glif_numbers::binary_256);
        return;
    }
    g.glif = glif_placed_document_for_ufo(outlines, g.name, cmap_unicode(g), o.baseline_row, g.ink);
    // Records the baseline the document was made for; the plain form above leaves ready_row as it
    // was.
    g.ready_row = o.baseline_row;
}

}  // namespace

// The order of the tests decides the kind. A picture's magic wins over its size, and the font
// outline range comes before the dot-matrix minimum, which it also satisfies: 200,000 bytes is a
// font outline, 1,000,000 bytes a dot matrix, 8,164 bytes unknown.
source_kind kind_of_source(const std::vector<uint8_t>& b) {
    if (starts(b, "\x89PNG\r\n\x1a\n", 8) || starts(b, "\xff\xd8\xff", 3) ||
        starts(b, "II*\0", 4) || starts(b, "MM\0*", 4) || starts(b, "BM", 2) ||
        (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6'))
        return source_kind::picture;
    if (b.size() >= MIN_FONT_OUTLINE_SIZE && b.size() <= MAX_FONT_OUTLINE_SIZE)
        return source_kind::font_outline;
    if (b.size() >= MIN_DOT_MATRIX_SIZE) return source_kind::dot_matrix;
    return source_kind::unknown;
}

bool open_source_file(const std::string& path, source_kind& kind, FILE*& picture,
                      std::vector<uint8_t>& bytes, std::string& reason) {
    // Null unless the source turns out to be a picture, so a caller can hand it to a closer
    // whatever the result.
    picture = nullptr;
    FILE* f = open_checked(path, ANY_SIZE, reason);
    if (!f) return false;
    // The first bytes tell a picture; the size tells the other kinds.
    std::vector<uint8_t> head(16);
    // Cut to what was read, so that a file shorter than 16 bytes is not judged with padding zeros.
    head.resize(std::fread(head.data(), 1, head.size(), f));
    // Sixteen bytes are far below the size limits, so at this point the answer is either picture
    // or unknown.
    if (kind_of_source(head) == source_kind::picture) {
        kind = source_kind::picture;
        picture = f;
        return true;
    }
    // Back to the start, since the head belongs to the content and the kind is told from the full
    // size.
    std::rewind(f);
    const bool ok = read_stream_limited(f, MAX_SOURCE_SIZE, bytes, reason);
    std::fclose(f);
    if (ok) kind = kind_of_source(bytes);
    return ok;
}

namespace {

// collect_glyphs; at is the source being read when it fails.
bool collect_glyphs_at(const std::vector<std::string>& sources, const build_options& o,
                       std::vector<ufo_glyph>& out, std::string& error, size_t& at) {
    out.clear();
    // Both maps hold positions in out rather than pointers, which would dangle when out grows. The
    // key pairs the code point with the selector, so one character with two different selectors
    // counts as two glyphs.
    std::map<std::pair<uint32_t, uint32_t>, size_t> by_unicode;
    std::map<std::string, size_t> by_name;
    auto add = [&](ufo_glyph g) {
        // A glyph of a UFO source may have no code point.
        const std::pair<uint32_t, uint32_t> key(g.unicode.value_or(0), g.selector);
        // A glyph without a code point gets a key of 0 but is neither looked up nor stored, so
        // several of them can stand side by side, and beside a real U+0000.
        if (auto it = by_unicode.find(key); g.unicode && it != by_unicode.end()) {
            error = g.origin + ": " + sequence_text(g) + " is also the code point of " +
                    out[it->second].origin + map_lines_of(o.map, g);
            return false;
        }
        if (auto it = by_name.find(g.name); it != by_name.end()) {
            error = g.origin + ": glyph name " + g.name + " is also the name of " +
                    out[it->second].origin;
            return false;
        }
        // out.size() is the position the glyph is about to take. The maps are filled before the
        // push because the move empties g.
        by_name.emplace(g.name, out.size());
        if (g.unicode) by_unicode.emplace(key, out.size());
        out.push_back(std::move(g));
        return true;
    };

    for (size_t index = 0; index < sources.size(); ++index) {
        // Set before anything can fail, so that collect_glyphs can name the list line of the
        // source at fault.
        at = index;
        const std::string& source = sources[index];
        // The glyphs come finished from the hook, but still go through add: a clash between two
        // sources collected apart shows up only here.
        if (o.collected) {
            std::vector<ufo_glyph> glyphs;
            if (!o.collected(index, glyphs, error)) return false;
            for (ufo_glyph& g : glyphs)
                if (!add(std::move(g))) return false;
            continue;
        }
        // Null when there is no per-source list or it is shorter than the sources; the command's
        // settings then apply.
        const source_settings* own =
            o.per_source && index < o.per_source->size() ? &(*o.per_source)[index] : nullptr;
        std::vector<uint8_t> bytes;
        std::string reason;
        // The two prefixed forms are tested before the file system is asked, as they are not
        // paths.
        if (is_font_source(source)) {
            // font:FAMILY:CHAR, an installed font's character drawn on the grid
            uint32_t code_point = 0;
            TracedGlyph traced;
            if (!trace_font_source(source, o.baseline_row, own ? own->trace : o.trace, code_point,
                                   traced, reason)) {
                error = source + ": " + reason;
                return false;
            }
            const code_map_entry* m = o.map ? o.map->find_source(source) : nullptr;
            ufo_glyph g;
            // A map line's code point goes before the character's own. It is set, like the name,
            // ahead of set_glif, which writes both into the .glif.
            g.unicode = m ? m->unicode : code_point;
            assign_mapped_name(g, m);
            g.origin = source;
            set_glif(g, traced.outlines, o);
            if (!add(std::move(g))) return false;
            continue;
        }
        if (is_compose_source(source)) {
            // compose:IDS@FONT, a character made from the parts of a font
            ids_node ids;
            std::string font;
            // Parsing has to succeed before composing starts. compose_with_font draws into
            // glyph_bitmap, which trace_glyph_outlines reads further down.
            if (!parse_compose_source(source, ids, font, reason) ||
                !compose_with_font(ids, font, o.baseline_row, glyph.glyph_bitmap, reason)) {
                error = source + ": " + reason;
                return false;
            }
            const code_map_entry* m = o.map ? o.map->find_source(source) : nullptr;
            // Zero when the table knows no character for these parts; a map line then has to
            // supply the code point.
            const char32_t known = builtin_ids_table().character_of(ids);
            if (!m && !known) {
                error = source + ": no code point: give it one with a --map line";
                return false;
            }
            ufo_glyph g;
            g.unicode = m ? m->unicode : uint32_t(known);
            assign_mapped_name(g, m);
            g.origin = source;
            set_glif(g, place_glyph(trace_glyph_outlines(o.fit), o.place), o);
            if (!add(std::move(g))) return false;
            continue;
        }
        if (std::filesystem::is_directory(source)) {
            // A UFO source gives all its glyphs as they are.
            std::error_code ec;
            if (!std::filesystem::exists(source + "/metainfo.plist", ec)) {
                error = source + ": is a directory, not a UFO source";
                return false;
            }
            std::vector<ufo_glyph> glyphs;
            // These glyphs keep the .glif they were read with: set_glif is not run on them, so
            // neither tracing nor placing options touch them.
            if (!read_ufo_glyphs(source, glyphs, error)) return false;
            for (ufo_glyph& g : glyphs)
                if (!add(std::move(g))) return false;
            continue;
        }
        source_kind kind = source_kind::unknown;
        FILE* picture = nullptr;
        if (!open_source_file(source, kind, picture, bytes, reason)) {
            error = source + ": " + reason;
            return false;
        }
        // Closes the picture on each way out of this round, the early returns included. For the
        // other kinds the pointer is null and fclose is not called.
        std::unique_ptr<FILE, int (*)(FILE*)> picture_closer(picture, std::fclose);
        switch (kind) {
            case source_kind::unknown:
                error = source + ": " + std::to_string(bytes.size()) +
                        " bytes: neither a dot-matrix file (from 8,165 bytes), a font outline "
                        "file (196,608 to 983,040 bytes) nor a picture";
                return false;
            case source_kind::font_outline: {
                std::vector<font_character> characters;
                font_file_error fault;
                if (!read_font_file(bytes.data(), bytes.size(), characters, fault)) {
                    error = describe_font_error(source, fault);
                    return false;
                }
                for (const font_character& ch : characters) {
                    // A code without contours yields no glyph, and so takes up no code point or
                    // name.
                    if (ch.contours.empty()) continue;
                    const int code = code_of_char_index(ch.char_index);
                    const code_map_entry* m = o.map ? o.map->find_code(code) : nullptr;
                    ufo_glyph g;
                    g.unicode = m ? std::optional<uint32_t>(m->unicode) : unicode_of_code(code);
                    assign_mapped_name(g, m);
                    // The code is part of the origin because one file gives many glyphs, and a
                    // duplicate error has to tell them apart.
                    g.origin = source + ": code " + std::to_string(code);
                    glyph_contours outlines;
                    for (const font_contour& c : ch.contours) outlines.push_back(c.points);
                    // Stored contours are placed as they are, without a trace or a fit, so
                    // glyph_bitmap is not involved.
                    set_glif(g, place_glyph(outlines, o.place), o);
                    if (!add(std::move(g))) return false;
                }
                break;
            }
            case source_kind::picture:
            case source_kind::dot_matrix: {
                const code_map_entry* m = o.map ? o.map->find_source(source) : nullptr;
                ufo_glyph g;
                // The source's own setting comes first, then its map line, then the file name.
                g.unicode = own && own->unicode ? own->unicode
                            : m                 ? std::optional<uint32_t>(m->unicode)
                                                : code_point_of_file_name(source);
                if (!g.unicode) {
                    error = source +
                            ": no code point: name the file uXXXX, uniXXXX or U+XXXX with an "
                            "extension, or give it a --map line";
                    return false;
                }
                assign_mapped_name(g, m);
                g.origin = source;
                // A source's own trace options replace the command's as a whole; the two are not
                // merged field by field.
                const GlyphTraceOptions& trace = own ? own->trace : o.trace;
                TracedGlyph traced;
                if (kind == source_kind::picture) {
                    if (!trace_picture_source(picture, trace, traced, reason)) {
                        error = source + ": " + reason;
                        return false;
                    }
                } else if (!read_matrix_bytes(bytes)) {
                    error = source + ": not a readable dot-matrix file";
                    return false;
                } else {
                    // The condition above has just read the file into glyph_bitmap, which is what
                    // this traces.
                    trace_matrix_source(trace, traced);
                }
                if (o.note)
                    for (const std::string& line : traced.notes) o.note(source, line);
                // Not an error: the glyph is still added, with its code point and no outline.
                if (traced.outlines.empty() && o.note)
                    o.note(source, "no outline traced: an empty glyph");
                set_glif(g, traced.outlines, o);
                if (!add(std::move(g))) return false;
                break;
            }
        }
    }
    return true;
}

}  // namespace

bool collect_glyphs(const std::vector<std::string>& sources, const build_options& o,
                    std::vector<ufo_glyph>& out, std::string& error) {
    // Starts past the end, so that no list line is named until a source is being read.
    size_t at = sources.size();
    if (collect_glyphs_at(sources, o, out, error, at)) return true;
    // A listed source's error names its list line too (once: a worker's
    // error comes already named).
    if (o.per_source && at < o.per_source->size()) {
        const std::string& where = (*o.per_source)[at].listed_at;
        // rfind from position 0 matches at the start only. With where "list:3", the error "a.png:
        // too large" becomes "list:3: a.png: too large", and one that already begins so is left
        // alone.
        if (!where.empty() && error.rfind(where + ": ", 0) != 0) error = where + ": " + error;
    }
    return false;
}

// The size is checked before reading, so a file that is too short leaves glyph_bitmap untouched.
bool read_dot_matrix_bytes(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= MIN_DOT_MATRIX_SIZE && read_matrix_bytes(bytes);
}

std::string find_on_path(const std::string& program, const std::string& path_variable) {
    size_t at = 0;
    // The test is <= so that a closing colon still yields its empty last entry, and an empty
    // variable yields one. "/usr/bin::/opt" tries /usr/bin, the current folder and /opt, in that
    // order.
    while (at <= path_variable.size()) {
        size_t end = path_variable.find(':', at);
        if (end == std::string::npos) end = path_variable.size();
        // An empty entry is the current folder.
        std::string candidate = end > at ? path_variable.substr(at, end - at) : std::string(1, '.');
        candidate += '/';
        candidate += program;
        struct stat st;
        // Folders can carry the execute bit too, hence the test for a regular file.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        at = end + 1;
    }
    return "";
}

// Makes a scratch file beside the target, runs fontmake into it with its output caught through a
// pipe, waits, checks the header and renames. Each failure after the scratch file is made removes
// it again.
fontmake_result run_fontmake(const std::string& program, const std::string& ufo,
                             const std::string& out, bool otf) {
    fontmake_result r;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Made absolute because the child changes its folder before it starts fontmake, which would
    // shift a relative path; the UFO's path is treated likewise.
    fs::path target = fs::absolute(out, ec);
    // For Kai.otf the pattern is .Kai.otf.XXXXXX.otf. Being in the target's own folder keeps the
    // final rename within one folder.
    std::string scratch_name = std::string(1, '.');
    scratch_name += target.filename().string();
    scratch_name += otf ? ".XXXXXX.otf" : ".XXXXXX.ttf";
    const std::string pattern = (target.parent_path() / scratch_name).string();
    // mkstemps writes the chosen name into its argument, so it needs a writable copy ending in
    // NUL. Its 4 is the length of the suffix, .otf or .ttf.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int tmp_fd = ::mkstemps(name.data(), 4);
    if (tmp_fd < 0) {
        r.messages = out + ": cannot write beside it: " + std::strerror(errno);
        return r;
    }
    ::close(tmp_fd);
    const std::string tmp = name.data();
    const std::string ufo_path = fs::absolute(ufo, ec).string();

    std::vector<std::string> args = {
        program,         "-u", ufo_path,         "-o", otf ? "otf" : "ttf",
        "--output-path", tmp,  "--keep-overlaps"};
    // CFF: coordinates unrounded, and charstrings left as written: fontTools'
    // operator specializer and the subroutinizer re-encode the relative
    // moves with two decimals, a rounding that adds up along a contour
    // (28 units on a glyph of 238 points).
    if (otf) args.insert(args.end(), {"--cff-round-tolerance", "0", "--optimize-cff", "0"});
    // These pointers lead into the strings of args, so nothing may be added to args from here on.
    // execv needs the closing null.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipe_fd[2];
    // With O_CLOEXEC the pipe's own descriptors vanish at exec, while the dup2 copies on 1 and 2
    // stay open for fontmake.
    if (::pipe2(pipe_fd, O_CLOEXEC) != 0) {
        r.messages = std::string("cannot start fontmake: ") + std::strerror(errno);
        ::unlink(tmp.c_str());
        return r;
    }
    // Empties the stdio buffers before the process is doubled, so that pending text does not exist
    // in both copies.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fd[1], 1);
        ::dup2(pipe_fd[1], 2);
        // An empty standard input keeps fontmake from waiting on the terminal.
        int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd >= 0) ::dup2(null_fd, 0);
        // Scratch files fontmake may leave go into the UFO's folder.
        if (::chdir(fs::path(ufo_path).parent_path().c_str()) != 0) _exit(127);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv failed. stderr is the pipe by now, so this text ends up in the
        // caller's messages.
        std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(errno));
        _exit(127);
    }
    ::close(pipe_fd[1]);
    if (pid < 0) {
        r.messages = std::string("cannot start fontmake: ") + std::strerror(errno);
        ::close(pipe_fd[0]);
        ::unlink(tmp.c_str());
        return r;
    }
    char buf[4096];
    // Reads up to end of file, which comes once the write ends are closed; the parent closed its
    // own above for that reason. This has to come before waitpid: a child stuck on a full pipe
    // would never exit.
    for (;;) {
        ssize_t n = ::read(pipe_fd[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.messages.append(buf, size_t(n));
    }
    ::close(pipe_fd[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    bool exited_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The font must at least begin as an OpenType font of the asked flavour.
    unsigned char head[4] = {};
    // The scratch file exists since mkstemps, so its presence proves nothing; a run that wrote
    // nothing fails the four-byte read. CFF fonts begin with OTTO, TrueType ones with 00 01 00 00.
    FILE* font = exited_ok ? std::fopen(tmp.c_str(), "rb") : nullptr;
    bool font_ok = font && std::fread(head, 1, 4, font) == 4 &&
                   std::memcmp(head, otf ? "OTTO" : "\0\1\0\0", 4) == 0;
    if (font) std::fclose(font);
    if (!font_ok) {
        if (exited_ok)
            r.messages += std::string(otf ? "fontmake wrote no CFF OpenType font\n"
                                          : "fontmake wrote no TrueType OpenType font\n");
        else if (WIFEXITED(status))
            r.messages += std::string("fontmake exited with status ") +
                          std::to_string(WEXITSTATUS(status)) + "\n";
        else
            r.messages += std::string("fontmake was killed by signal ") +
                          std::to_string(WTERMSIG(status)) + "\n";
        ::unlink(tmp.c_str());
        return r;
    }
    // The scratch name was made private; the font gets the usual bits.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tmp.c_str(), 0666 & ~mask);
    // Replaces an older font in one step; up to here the target has not been touched. A failure
    // here drops fontmake's output and reports the rename alone.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        r.messages = out + ": " + std::strerror(errno) + "\n";
        ::unlink(tmp.c_str());
        return r;
    }
    r.ok = true;
    return r;
}
