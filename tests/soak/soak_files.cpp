/*
 * Fills a session folder with good and damaged input and lists the names a session may type at the
 * file prompts. make_files() builds the bytes of the image files in memory; write_session_files()
 * calls it once, keeps the result and writes the same bytes into each folder it is given. It then
 * adds the font folder and the definition file, and appends further names to the list.
 */
#include "soak/soak_files.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "fontfile/definition.h"
#include "support/bmp_fixtures.h"
#include "support/glyph_fixtures.h"

namespace soak {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::pair<std::string, Bytes>> make_files() {
    using namespace glyph_fixtures;
    std::vector<std::pair<std::string, Bytes>> files;
    // One buffer serves all the drawings, so the bytes of each have to be taken before the next is
    // drawn.
    static uint8_t bm[CELLS];
    draw_busy_glyph(bm);
    files.emplace_back("busy.dm", matrix_file_bytes(bm));
    clear(bm);
    draw_ring(bm, 128, 128, 90, 50);
    files.emplace_back("ring.dm", matrix_file_bytes(bm));
    Bytes shortened = matrix_file_bytes(bm);
    shortened.resize(4 + 32 * 100);
    files.emplace_back("short.dm", shortened);
    draw_comb(bm);
    files.emplace_back("comb.dm", matrix_file_bytes(bm));
    draw_noise(bm, 11, 20, 48);
    files.emplace_back("noise.dm", matrix_file_bytes(bm));
    clear(bm);
    fill_block(bm, 0, 0, GRID, GRID);
    files.emplace_back("ink.dm", matrix_file_bytes(bm));
    files.emplace_back("hdr.dm", Bytes{1, 2, 3});

    using namespace bmp_fixtures;
    const Bytes scan = sample_scan();
    files.emplace_back("scan.bmp", scan);
    // True for distances from 14 up to, but not including, 26: (46, 32) gives 196 and belongs to
    // the ring, (58, 32) gives 676 and does not.
    const Bytes ring = make_bmp(64, 64, [](int x, int y) {
        const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
        return d < 26 * 26 && d >= 14 * 14;
    });
    files.emplace_back("ring.bmp", ring);
    files.emplace_back("w100.bmp",
                       make_bmp(100, 700, [](int x, int y) { return (x / 9 + y / 13) % 3 == 0; }));
    files.emplace_back("nowhite.bmp", without_white(ring));
    files.emplace_back("trunc.bmp", truncated(scan, 5000));
    files.emplace_back("neg.bmp", with_fields(ring, 64, uint32_t(-64)));
    files.emplace_back("wide.bmp", with_fields(ring, 70000, 64));
    return files;
}

}  // namespace

std::vector<std::string> write_session_files(const std::filesystem::path& dir) {
    static const std::vector<std::pair<std::string, Bytes>> files = make_files();
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        bmp_fixtures::write_file((dir / name).string(), bytes);
        names.push_back(name);
    }
    std::filesystem::create_directories(dir / FONT_FOLDER);
    FILE* def = std::fopen((dir / "kelm.def").string().c_str(), "wb");
    if (def) {
        // The path is on drive C, so it leads to FONT_FOLDER only when the editor is given dir as
        // that drive.
        write_definition_file(def, "c:\\fonts");
        std::fclose(def);
    }
    // Names that do not open, or open something that is no image.
    for (const char* other : {"missing.dm", "ring", "scan", "fonts", "kelm.def", "c:\\busy.dm",
                              "C:\\SCAN.BMP", "..\\busy.dm", "nofile"})
        names.push_back(other);
    return names;
}

}  // namespace soak
