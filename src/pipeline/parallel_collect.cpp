#include "pipeline/parallel_collect.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fit/outline_fits.h"
#include "fontfile/ufo_writer.h"
#include "platform/forked_workers.h"

namespace {

void put_u32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void put_text(std::string& s, const std::string& t) {
    put_u32(s, uint32_t(t.size()));
    s += t;
}

struct Reader {
    const std::string& s;
    size_t at = 0;
    bool ok = true;
    uint32_t u32() {
        uint32_t v = 0;
        if (s.size() - at < 4) {
            ok = false;
            return 0;
        }
        std::memcpy(&v, s.data() + at, 4);
        at += 4;
        return v;
    }
    std::string text() {
        const uint32_t n = u32();
        if (!ok || s.size() - at < n) {
            ok = false;
            return {};
        }
        std::string t = s.substr(at, n);
        at += n;
        return t;
    }
};

// Glyph files between two syncs while the workers write them.
constexpr int SYNC_EVERY = 200;

// Where the workers' results wait for collect_glyphs to take them in order.
struct Collected {
    bool ok = false;
    std::string error, printed, messages;
    std::vector<ufo_glyph> glyphs;
};

// A source's glyphs (or its error) as bytes, and back.
std::string pack_collected(bool ok, const std::string& error,
                           const std::vector<ufo_glyph>& glyphs) {
    std::string s;
    put_u32(s, ok ? 1 : 0);
    put_text(s, error);
    put_u32(s, uint32_t(glyphs.size()));
    for (const ufo_glyph& g : glyphs) {
        // Every field of a glyph travels: a new one fails to compile here.
        const auto& [name, unicode, glif, origin, selector, ready_row, ink, written_file] = g;
        put_text(s, name);
        put_u32(s, unicode ? 1 : 0);
        put_u32(s, unicode ? *unicode : 0);
        put_text(s, glif);
        put_text(s, origin);
        put_u32(s, selector);
        put_u32(s, ready_row ? 1 : 0);
        put_u32(s, uint32_t(ready_row.value_or(0)));
        put_u32(s, ink ? 1 : 0);
        const glif_box box = ink.value_or(glif_box{0, 0, 0, 0});
        s.append(reinterpret_cast<const char*>(&box), sizeof box);
        put_text(s, written_file);
    }
    return s;
}

bool unpack_collected(const std::string& bytes, bool& ok, std::string& error,
                      std::vector<ufo_glyph>& glyphs) {
    Reader r{bytes};
    ok = r.u32() == 1;
    error = r.text();
    const uint32_t n = r.u32();
    glyphs.clear();
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        ufo_glyph g;
        g.name = r.text();
        const bool has = r.u32() == 1;
        const uint32_t u = r.u32();
        if (has) g.unicode = u;
        g.glif = r.text();
        g.origin = r.text();
        g.selector = r.u32();
        const bool ready = r.u32() == 1;
        const int32_t row = int32_t(r.u32());
        if (ready) g.ready_row = row;
        const bool inked = r.u32() == 1;
        glif_box box{};
        if (r.ok && r.s.size() - r.at >= sizeof box) {
            std::memcpy(&box, r.s.data() + r.at, sizeof box);
            r.at += sizeof box;
        } else {
            r.ok = false;
        }
        if (inked) g.ink = box;
        g.written_file = r.text();
        glyphs.push_back(std::move(g));
    }
    return r.ok && r.at == bytes.size();
}

}  // namespace

bool collect_glyphs_in_workers(const std::vector<std::string>& sources,
                               const build_options& options, int jobs, std::vector<ufo_glyph>& out,
                               std::string& error, const ufo_start* into) {
    if (jobs <= 1 || sources.size() < 2) return collect_glyphs(sources, options, out, error);
    std::vector<Collected> results(sources.size());
    const bool all = run_in_forked_workers(
        int(sources.size()), jobs,
        [&](int i) {
            // The workers have a core each: no fitting threads beside them.
            limit_fit_threads(1);
            std::vector<ufo_glyph> glyphs;
            std::string e;
            // The source's own settings go with it.
            build_options one = options;
            std::vector<source_settings> own;
            if (options.per_source && size_t(i) < options.per_source->size()) {
                own.push_back((*options.per_source)[size_t(i)]);
                one.per_source = &own;
            }
            const bool ok = collect_glyphs({sources[size_t(i)]}, one, glyphs, e);
            // What the UFO's writer would do to each glyph is done here, on
            // every worker at once.
            if (into)
                for (ufo_glyph& g : glyphs) {
                    prepare_ufo_glyph(g, options.baseline_row);
                    write_new_glyph_file(*into, g);
                }
            // The glyphs go last, their length behind them, so that whatever
            // collecting printed stays in front.
            std::string packed = pack_collected(ok, e, glyphs);
            put_u32(packed, uint32_t(packed.size()));
            std::fflush(stdout);
            std::fwrite(packed.data(), 1, packed.size(), stdout);
            return 0;
        },
        {},
        [&](int i, int status, const std::string& o, const std::string& e) {
            // While the workers go on, the glyph files written so far go to
            // the disk now and then, so the writer's sync at the end (which
            // still waits for every file) has only the last of them left.
            if (into && (i + 1) % SYNC_EVERY == 0) sync_new_glyph_files(*into);
            Collected& c = results[size_t(i)];
            c.messages = e;
            uint32_t n = 0;
            if (o.size() >= 4) std::memcpy(&n, o.data() + o.size() - 4, 4);
            const bool framed = status != WORKER_DIED && o.size() >= 4 && n <= o.size() - 4;
            if (framed) c.printed = o.substr(0, o.size() - 4 - n);
            if (!framed ||
                !unpack_collected(o.substr(o.size() - 4 - n, n), c.ok, c.error, c.glyphs)) {
                c.ok = false;
                c.error = sources[size_t(i)] + ": the worker reading it died";
            }
        });
    if (!all) {
        error = std::string("cannot start a worker: ") + std::strerror(errno);
        return false;
    }
    build_options taking = options;
    taking.collected = [&](size_t i, std::vector<ufo_glyph>& glyphs, std::string& e) {
        Collected& c = results[i];
        std::fwrite(c.printed.data(), 1, c.printed.size(), stdout);
        std::fwrite(c.messages.data(), 1, c.messages.size(), stderr);
        glyphs = std::move(c.glyphs);
        e = c.error;
        return c.ok;
    };
    return collect_glyphs(sources, taking, out, error);
}
