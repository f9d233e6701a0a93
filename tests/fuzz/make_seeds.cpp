// Writes the seed corpora of the harnesses from the project's own writers
// and test fixtures: fuzz_make_seeds DIR writes DIR/<harness>/<name>.
// The corpora committed beside the harnesses were made with it.
#include <algorithm>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "core/recovery.h"
#include "fontfile/definition.h"
#include "fontfile/layout.h"
#include "fuzz/editor_events.h"
#include "input/key_codes.h"
#include "model/model.h"
#include "sheet/sheet_layout.h"
#include "soak/soak_files.h"
#include "support/bmp_fixtures.h"
#include "support/glyph_fixtures.h"
#include "support/picture_fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Directory the seeds go under. main sets it once from its argument before it calls a seed
// function, since save and editor_seeds build their paths from it.
std::string root;

// Makes the harness's directory on demand and writes one seed into it. The result of mkdir is not
// looked at, because the directory exists from the second seed on; if it could not be made, the
// write fails and the program ends with status 1. mkdir makes one level only, so root must exist
// by then.
void save(const std::string& harness, const std::string& name, const Bytes& bytes) {
    const std::string dir = root + "/" + harness;
    mkdir(dir.c_str(), 0755);
    if (!bmp_fixtures::write_file(dir + "/" + name, bytes)) {
        std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
        std::exit(1);
    }
}

void put16(Bytes& b, int16_t v) {
    b.push_back(uint8_t(uint16_t(v) & 0xFF));
    b.push_back(uint8_t(uint16_t(v) >> 8));
}

// The fuzz_bmp input: the four corners, then the file.
Bytes framed(const int16_t (&corners)[8], const Bytes& file) {
    Bytes b;
    // Eight values of two bytes, so the file starts at byte 16 of the input.
    for (int16_t v : corners) put16(b, v);
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

void bmp_seeds() {
    using namespace bmp_fixtures;
    // d is the squared distance from (32, 32), which avoids a square root: true from radius 14 up
    // to but not including 26. At (32, 10) d is 484, between 196 and 676, so the point is in the
    // ring; the centre, with d = 0, is not.
    auto ring = [](int x, int y) {
        const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
        return d < 26 * 26 && d >= 14 * 14;
    };
    const Bytes ring_bmp = make_bmp(64, 64, ring);
    // The corners are x, y pairs that go round the frame: (4, 4), (4, 60), (60, 60), (60, 4).
    save("fuzz_bmp", "ring_upright", framed({4, 4, 4, 60, 60, 60, 60, 4}, ring_bmp));
    // A slanted frame over a small slanted glyph.
    auto bars = [](int x, int y) {
        // The integer divisions move the shape one pixel for every 40 rows or columns, which gives
        // the slant: at y = 80 the column offset is 12 instead of 10. In gx and gy the shape is a
        // plain cross of two bars.
        const int gx = x - 10 - y / 40, gy = y - 10 - x / 40;
        return (gx >= 20 && gx < 120 && gy >= 30 && gy < 45) ||
               (gx >= 60 && gx < 75 && gy >= 5 && gy < 130);
    };
    save("fuzz_bmp", "slanted",
         framed({10, 10, 14, 150, 150, 154, 146, 14}, make_bmp(160, 160, bars)));
    // 100 pixels wide: 128-bit rows, padding bits reachable.
    save("fuzz_bmp", "width100", framed({0, 0, 0, 39, 127, 39, 127, 0}, make_bmp(100, 40, ring)));
    save("fuzz_bmp", "no_white", framed({4, 4, 4, 60, 60, 60, 60, 4}, without_white(ring_bmp)));
    save("fuzz_bmp", "truncated", framed({4, 4, 4, 60, 60, 60, 60, 4}, truncated(ring_bmp, 200)));
    // uint32_t(-64) is the bit pattern FFFFFFC0, a height of -64 when read as signed. Unlike
    // top_down below, this call passes only header values and does not reverse the rows itself.
    save("fuzz_bmp", "negative_height",
         framed({4, 4, 4, 60, 60, 60, 60, 4}, with_fields(ring_bmp, 64, uint32_t(-64))));
    // A frame larger than the tables and one with a flat left edge.
    save("fuzz_bmp", "huge_frame", framed({0, 0, 0, 1200, 1200, 1200, 1200, 0}, ring_bmp));
    // The first two corners are both (4, 4), so the edge between them has no length.
    save("fuzz_bmp", "flat_edge", framed({4, 4, 4, 4, 60, 60, 60, 4}, ring_bmp));
}

// The fuzz_picture input: the option byte, the threshold byte, the file.
// A 1-bit BMP of make_bmp's layout stored top-down: rows reversed, the
// height negative.
Bytes top_down(Bytes bmp) {
    // The height at byte 22 and the width at byte 18 are put together low byte first. The top byte
    // is cast to uint32_t before its shift, as a value of 128 or more would not fit in an int. The
    // height read here must be positive, that is, the rows must be stored bottom-up.
    const int32_t height =
        int32_t(bmp[22] | bmp[23] << 8 | bmp[24] << 16 | uint32_t(bmp[25]) << 24);
    const int32_t width = int32_t(bmp[18] | bmp[19] << 8 | bmp[20] << 16 | uint32_t(bmp[21]) << 24);
    // Rows of 1-bit pixels are padded to 32 bits: a width of 48 gives 79 / 32 = 2 words, so a
    // stride of 8 bytes. The start of the pixels is taken from the two low bytes of its field,
    // enough for a header this short.
    const size_t at = bmp[10] | bmp[11] << 8, stride = size_t((width + 31) / 32 * 4);
    // Swaps whole padded rows from both ends towards the middle; with an odd height the middle row
    // stays where it is.
    for (int y = 0, z = height - 1; y < z; ++y, --z)
        std::swap_ranges(bmp.begin() + long(at + size_t(y) * stride),
                         bmp.begin() + long(at + size_t(y + 1) * stride),
                         bmp.begin() + long(at + size_t(z) * stride));
    // Stored low byte first over the old height: 48 becomes FFFFFFD0, written as D0 FF FF FF.
    const uint32_t negative = uint32_t(-height);
    for (int i = 0; i < 4; ++i) bmp[size_t(22 + i)] = uint8_t(negative >> (8 * i));
    return bmp;
}

Bytes with_options(uint8_t options, uint8_t threshold, const Bytes& file) {
    Bytes b = {options, threshold};
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

void picture_seeds() {
    using namespace picture_fixtures;
    // The writers in the table that take g all encode this one picture, so their seeds differ in
    // format and not in content.
    const Grey g = glyph_picture(48);
    const struct {
        const char* name;
        Bytes file;
    } seeds[] = {
        {"png_grey", write_png(g)},
        {"png_grey16", write_png(g, PngKind::Grey16)},
        {"png_rgba", write_png(g, PngKind::Rgba)},
        {"png_palette", write_png(g, PngKind::Palette)},
        {"png_interlaced", write_png(g, PngKind::GreyInterlaced)},
        {"jpeg_grey", write_jpeg(g, JpegKind::Grey, 75)},
        {"jpeg_colour", write_jpeg(g, JpegKind::Colour, 75)},
        {"jpeg_progressive", write_jpeg(g, JpegKind::Progressive, 75)},
        {"jpeg_cmyk", write_jpeg(g, JpegKind::AdobeCmyk, 75)},
        {"tiff_strips", write_tiff(g)},
        {"tiff_tiled", write_tiff(g, TiffKind::Tiled)},
        {"tiff_separate", write_tiff(g, TiffKind::Separate)},
        {"tiff_bottom_left", write_tiff(g, TiffKind::BottomLeft)},
        {"tiff_g4", write_tiff(g, TiffKind::MinIsWhite1)},
        {"tiff_grey16", write_tiff(g, TiffKind::Grey16)},
        {"tiff_palette4", write_tiff(g, TiffKind::Palette4)},
        {"pgm", write_pgm(g)},
        {"ppm", write_ppm(g)},
        {"pbm", write_pbm(g)},
        {"pbm_plain", with_text("P1\n# plain\n4 2\n1 0 0 1\n0110\n", {})},
        {"bmp8", write_bmp(g, BmpKind::Palette8)},
        {"bmp4", write_bmp(g, BmpKind::Palette4)},
        {"bmp24_top_down", write_bmp(g, BmpKind::Rgb24TopDown)},
        {"bmp32_bitfields", write_bmp(g, BmpKind::Bitfields32)},
        {"bmp1", glyph_bmp(48)},
        {"bmp1_top_down", top_down(glyph_bmp(48))},
    };
    // The whole table goes out with both leading bytes 0; the seeds after it are the ones that set
    // an option.
    for (const auto& s : seeds) save("fuzz_picture", s.name, with_options(0, 0, s.file));
    save("fuzz_picture", "bmp1_inverted", with_options(1, 0, glyph_bmp(48)));
    save("fuzz_picture", "png_threshold", with_options(2, 100, write_png(g)));
    // Wide enough to be reduced (k = 2).
    save("fuzz_picture", "png_reduced",
         with_options(0, 0, write_png(grey_of(1000, 3, [](int x, int) { return uint8_t(x); }))));
}

void matrix_seeds() {
    using namespace glyph_fixtures;
    // One buffer is redrawn for seed after seed, so the order of the drawing calls matters.
    // matrix_file_bytes returns its own bytes, which are saved before the next drawing changes the
    // cells.
    static uint8_t bm[CELLS];
    draw_busy_glyph(bm);
    save("fuzz_matrix", "busy", matrix_file_bytes(bm));
    clear(bm);
    draw_ring(bm, 128, 128, 100, 60);
    save("fuzz_matrix", "ring", matrix_file_bytes(bm));
    draw_comb(bm);
    save("fuzz_matrix", "comb", matrix_file_bytes(bm));
    draw_noise(bm, 7, 30, 40);
    save("fuzz_matrix", "noise_corner", matrix_file_bytes(bm));
    clear(bm);
    fill_block(bm, 0, 0, 256, 256);
    save("fuzz_matrix", "all_ink", matrix_file_bytes(bm));
    // 100 whole records and a partial one; a file that ends inside the header.
    draw_ring(bm, 60, 60, 40, 20);
    Bytes part = matrix_file_bytes(bm);
    // A 4-byte header and 32 bytes a record, one bit for each of 256 cells: 3204 bytes here.
    part.resize(4 + 32 * 100);
    save("fuzz_matrix", "short_100_records", part);
    Bytes partial_last = matrix_file_bytes(bm);
    // 255 whole records and 7 of the 32 bytes of the last one, 8171 bytes in all.
    partial_last.resize(4 + 32 * 255 + 7);
    save("fuzz_matrix", "partial_last_record", partial_last);
    // One byte less than the header's four.
    save("fuzz_matrix", "header_only", Bytes{0, 0, 0});
}

// A zero-filled file that ends with the directory field. strlen leaves out the end mark, which the
// zero fill supplies, so dir must be shorter than the field.
Bytes definition(const char* dir) {
    Bytes b(FONT_DIR_OFFSET + FONT_DIR_FIELD_SIZE, 0);
    std::memcpy(&b[FONT_DIR_OFFSET], dir, std::strlen(dir));
    return b;
}

void definition_seeds() {
    FILE* f = std::tmpfile();
    if (!f || !write_definition_file(f, "c:\\fonts")) std::exit(1);
    // The stream's position after writing serves as the length. The rewind has to come after this
    // and before the read, both to start at byte 0 and because a stream needs repositioning
    // between writing and reading.
    Bytes written(size_t(std::ftell(f)));
    std::rewind(f);
    if (std::fread(written.data(), 1, written.size(), f) != written.size()) std::exit(1);
    std::fclose(f);
    save("fuzz_definition", "drive_c", written);
    save("fuzz_definition", "relative", definition("fonts\\sub"));
    save("fuzz_definition", "climbs_out", definition("c:\\..\\..\\etc"));
    save("fuzz_definition", "other_drive", definition("d:\\font"));
    // Longer than the field by 20 bytes and filled with x throughout, so a search for the end of
    // the name finds none in the field or after it.
    Bytes full(FONT_DIR_OFFSET + FONT_DIR_FIELD_SIZE + 20, 'x');
    save("fuzz_definition", "no_zero_byte", full);
    save("fuzz_definition", "short", Bytes(30, 0));
}

// Recovery files of the start-up state and of a busier one: whole files
// (first byte even) and payloads the harness frames (first byte odd).
void recovery_seeds() {
    // Saves the state the model holds at the moment of the call, since encode_recovery takes no
    // arguments. The globals must therefore be set up before each call.
    auto both = [](const char* name) {
        Bytes file = encode_recovery();
        Bytes whole = {0};
        whole.insert(whole.end(), file.begin(), file.end());
        save("fuzz_recovery", (std::string(name) + "_file").c_str(), whole);
        Bytes payload = {1};
        // The payload is taken from byte 20 of the encoded file. This number has to follow any
        // change in the length of what encode_recovery puts before it.
        payload.insert(payload.end(), file.begin() + 20, file.end());
        save("fuzz_recovery", (std::string(name) + "_payload").c_str(), payload);
    };
    reset_model();
    both("start");
    library.lib_count = 2;
    // The first byte of a slot is its number of points, as library_of below writes it.
    library_slot(2)[0] = 2;
    whole_glyph.contours = {
        {{0, 1, 2}, {3, 4, 5}}, {{1, 10, 20}}, {{2, 7, 8}, {0, 9, 9}, {3, 1, 1}}};
    // Must match the three contours just set, which have 2, 1 and 3 points.
    library.traced_count = 3;
    library.traced_index = 2;
    library.contour_source = SRC_TRACED;
    // Counted in bytes, three to a point, so 6 means two points.
    contours.work_len = 6;
    contours.cur_point = 3;
    for (int i = 0; i < GLYPH_CELLS; i += 3) glyph.glyph_bitmap[i] = CELL_TRACED;
    both("busy");
    // Leaves no trace of the busy state in the globals.
    reset_model();
}

// A library of contours for the font file seeds.
StrokeLibrary library_of(const std::vector<std::vector<control_point>>& shapes) {
    // Zeroed as a whole, so that slots without a shape hold 0 points. There must be no more shapes
    // than the library has slots.
    StrokeLibrary lib{};
    lib.lib_count = int16_t(shapes.size());
    for (size_t s = 0; s < shapes.size(); ++s) {
        // A slot is a count byte followed by three bytes a point: a triangle gives 3 and then 9
        // bytes. The count has to fit in a byte and the points in SLOT_SIZE - 1 bytes. An empty
        // shape skips the copy, as data() of an empty vector may be null.
        uint8_t* slot = &lib.stroke_library[s * SLOT_SIZE];
        slot[0] = uint8_t(shapes[s].size());
        if (!shapes[s].empty()) std::memcpy(slot + 1, shapes[s].data(), 3 * shapes[s].size());
    }
    return lib;
}

// The fuzz_fontfile input of one character: its block and its data.
Bytes character_input(int char_index, int16_t end_delta, const uint8_t block[DIRECTORY_BLOCK_SIZE],
                      const Bytes& data) {
    // The first byte is 1 here and 0 in the raw_short seed. The two words, the block of fixed size
    // and the data follow without any length, so the data are whatever is left of the input.
    Bytes b{1};
    put16(b, int16_t(char_index));
    put16(b, end_delta);
    b.insert(b.end(), block, block + DIRECTORY_BLOCK_SIZE);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

void fontfile_seeds() {
    std::vector<control_point> octagon(default_contour, default_contour + 8);
    std::vector<control_point> tri = {{0, 10, 10}, {1, 200, 30}, {3, 90, 220}};
    std::vector<control_point> empty;
    // The same three contours, one of them empty, are stored at three character positions.
    for (int char_index : {0, 104, 383}) {
        const StrokeLibrary lib = library_of({octagon, tri, empty});
        directory_entry entries[LIBRARY_SLOTS];
        const int n = library_directory_entries(lib, char_index, entries);
        uint8_t block[DIRECTORY_BLOCK_SIZE];
        build_directory_block(entries, n, block);
        const Bytes data = library_character_data(lib);
        save("fuzz_fontfile", "three_contours_" + std::to_string(char_index),
             character_input(char_index, int16_t(data.size()), block, data));
        // The damaged inputs are made for one character only. They change block in place, so each
        // is saved before the next change, and the next round of the loop builds the block anew.
        if (char_index == 104) {
            // The data reach past the end of the file.
            save("fuzz_fontfile", "data_past_end", character_input(char_index, 20, block, data));
            // A length that is not a multiple of 3.
            put_word(block, 25);
            save("fuzz_fontfile", "odd_length",
                 character_input(char_index, int16_t(data.size()), block, data));
            // No end mark anywhere in the block.
            std::memset(block, 0, sizeof block);
            save("fuzz_fontfile", "no_end_mark", character_input(char_index, 0, block, Bytes{}));
        }
    }
    // After the first byte come two words of -2, low byte first.
    save("fuzz_fontfile", "raw_short", Bytes{0, 0xFE, 0xFF, 0xFE, 0xFF});
}

void script_seeds() {
    // Stops at the end mark and leaves it out, so the seed holds just the characters of the
    // script.
    auto text = [](const char* s) { return Bytes(s, s + std::strlen(s)); };
    save("fuzz_script", "keys",
         text("# a comment\nkey Alt+F\nkey Down\nkey Enter\ntype busy.dm\nkey Enter\n"
              "key Shift+PgDn\nkey Kp2\nkey F10\nkey Esc\nkey q\n"));
    save("fuzz_script", "mouse",
         text("mouse 100 100 none\nmouse 100 100 left\nmouse 639 479 both\n"
              "mouse 0 0 right\r\nshot a.png\ndump state.txt\n"));
    // 700 is past the 639 used as the largest x above. It stands on the second line, where a
    // reported line number can be told from a default of 1.
    save("fuzz_script", "bad_line", text("key Alt+F\nmouse 700 10 none\n"));
    // Tabs and blanks stand before, between and after the words of the first line; the second
    // starts with a word that is no command in the other seeds.
    save("fuzz_script", "unknown", text("  \tkey\t Shift+Alt+x \nfoo bar\n"));
}

// fuzz_editor sessions: key names, file names and pointer events.
struct Session {
    Bytes bytes;
    // A reference to the list in editor_seeds, which must outlive the session. The order of the
    // list matters, because a name is stored as its position.
    const std::vector<std::string>& names;
    // Stores each key as one byte, its index in the harness's own KEYS table, so a change in that
    // table's order changes what committed seeds mean. A key that is not in the table ends the
    // program instead of leaving a seed with a wrong event.
    Session& keys(std::initializer_list<const char*> list) {
        for (const char* k : list) {
            int i = 0;
            while (i < editor_events::KEY_COUNT && std::strcmp(editor_events::KEYS[i], k) != 0) ++i;
            if (i == editor_events::KEY_COUNT) {
                std::fprintf(stderr, "no key %s in the editor harness\n", k);
                std::exit(1);
            }
            bytes.push_back(uint8_t(i));
        }
        return *this;
    }
    // File names share the byte range with keys: the byte is FIRST_NAME plus the name's position
    // in the list.
    Session& name(const char* file) {
        size_t i = 0;
        while (i < names.size() && names[i] != file) ++i;
        bytes.push_back(uint8_t(editor_events::FIRST_NAME + i));
        return *this;
    }
    Session& mouse(int x, int y, int buttons) {
        editor_events::add_mouse(bytes, x, y, buttons);
        return *this;
    }
};

void editor_seeds() {
    // The session files are written here only to get the list of their names; the seeds hold
    // positions in that list and none of the files' contents.
    const std::string dir = root + "/.session-files";
    mkdir(dir.c_str(), 0755);
    const std::vector<std::string> names = soak::write_session_files(dir);
    auto seed = [&](const char* file, const Session& s) { save("fuzz_editor", file, s.bytes); };
    seed("open_matrix",
         Session{{}, names}
             .keys({"Alt+F", "Down", "Enter"})
             .name("busy.dm")
             .keys({"PgDn", "Ins", "Enter", "+", "+", "Shift+=", "s", "Enter", "d", "Enter"}));
    seed("open_scan_and_fit", Session{{}, names}
                                  .keys({"Alt+F", "Enter"})
                                  .name("scan.bmp")
                                  .keys({"g", "1", "Enter", "Alt+O", "End", "Enter"}));
    seed("store_and_save",
         Session{{}, names}.keys({"s", "Enter", "Alt+F", "Down", "Down", "Enter", "Enter", "8", "9",
                                  "0", "5", "Enter", "Enter"}));
    // Three gestures, each starting and ending with no button down: a drag with both bits set from
    // (100, 100) to (400, 420), a click with 1 at the end point, and a drag with 2 from (128, 205)
    // to (200, 250).
    seed("band_and_drag", Session{{}, names}
                              .mouse(100, 100, 0)
                              .mouse(100, 100, 3)
                              .mouse(400, 420, 3)
                              .mouse(400, 420, 0)
                              .mouse(400, 420, 1)
                              .mouse(400, 420, 0)
                              .mouse(128, 205, 0)
                              .mouse(128, 205, 2)
                              .mouse(200, 250, 2)
                              .mouse(200, 250, 0));
    // One byte for Ins and two for each of 60 rounds, 121 events in all.
    Session grow{{}, names};
    grow.keys({"Ins"});
    for (int i = 0; i < 60; ++i) grow.keys({"Enter", "PgDn"});
    seed("grow", grow);
    // The session that showed the pointer left hidden by a save from the
    // exit question (tests/regress).
    seed("exit_question_save",
         Session{{}, names}.keys({"s", "Enter", "q", "y", "Enter", "Enter", "Enter"}));
    seed("menus", Session{{}, names}.keys({"Alt+E", "Down", "Down", "Enter", "Alt+H", "Enter",
                                           "Enter", "Alt+O", "Right", "Esc"}));
    // Removed after the last seed is built, so that the corpus directory keeps only seeds. The
    // names are strings of their own and do not need the files.
    std::filesystem::remove_all(dir);
}

}  // namespace

// The fuzz_codemap input: a selector byte (modulo 3: 0 a --map file, 1 a
// property list, 2 a .glif), then the text.
void codemap_seeds() {
    auto text = [](char selector, const std::string& t) {
        Bytes b{uint8_t(selector)};
        b.insert(b.end(), t.begin(), t.end());
        return b;
    };
    save("fuzz_codemap", "map", text(0, "# codes\n8801 U+4E00\n9184 U+2A6D6 big\n"));
    // The bytes E9 BE 8D are U+9F8D in UTF-8, so the second line gives its character both as a
    // number and as itself. Its fields are split by a tab, those of the first by a blank.
    save("fuzz_codemap", "map_sources",
         text(0, "scans/uni4E00.png U+4E00\nglyph.dm\tU+9F8D \xe9\xbe\x8d # dragon\n"));
    // D800 is a surrogate, a value that is no character by itself.
    save("fuzz_codemap", "map_bad", text(0, "8801 U+D800\n"));
    // Two unicode elements for one glyph, and an outline with no contours.
    save("fuzz_codemap", "glif",
         text(2,
              "<?xml version=\"1.0\"?>\n<glyph name=\"uni4E00\" format=\"2\"><advance "
              "width=\"256\"/><unicode hex=\"4E00\"/><unicode hex=\"E234\"/><outline/></glyph>\n"));
    // Carries a drawn outline and a contour list under lib whose points differ, so a reader's
    // result shows which of the two it took.
    save("fuzz_codemap", "glif_editor",
         text(2,
              "<?xml version=\"1.0\"?>\n<glyph name=\"uni4E00\" format=\"2\"><unicode "
              "hex=\"4E00\"/><outline><contour><point x=\"10\" y=\"20\" type=\"line\"/><point "
              "x=\"30\" y=\"5\"/><point x=\"40\" y=\"60\" type=\"qcurve\"/></contour></outline>"
              "<lib><dict><key>org.glyphed.contours</key><dict><key>version</key><integer>1"
              "</integer><key>contours</key><array><string>3,1,2 0,200,100 1,5,6</string>"
              "</array></dict></dict></lib></glyph>\n"));
    // One value of each of several types: string, integer, real, true and an array inside the
    // dict.
    save("fuzz_codemap", "plist",
         text(1,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>familyName</key><string>glyphed</string><key>unitsPerEm</key>"
              "<integer>256</integer><key>r</key><real>0.5</real><key>t</key><true/>"
              "<key>order</key><array><string>.notdef</string></array></dict></plist>\n"));
}

// The fuzz_sheet input: a selector byte (even a sheet.json, odd a
// font:FAMILY:CHAR source name), then the text.
void sheet_seeds() {
    auto text = [](char selector, const std::string& t) {
        Bytes b{uint8_t(selector)};
        b.insert(b.end(), t.begin(), t.end());
        return b;
    };
    sheet_geometry g;
    std::string reason;
    layout_sheet(10, 0, g, reason);
    // The code points are not in rising order, and 0x20000 does not fit in 16 bits.
    save("fuzz_sheet", "sheet", text(0, sheet_json(describe_sheet({0x6C38, 0x20000, 0x41}, g))));
    layout_sheet(4, 40, g, reason);
    std::vector<uint32_t> many;
    // Thirty code points without a gap, 0x4E00 to 0x4E1D.
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 30; cp++) many.push_back(cp);
    save("fuzz_sheet", "sheet_pages", text(0, sheet_json(describe_sheet(many, g))));
    // A family name with blanks in it; the last three bytes are U+6C38 in UTF-8.
    save("fuzz_sheet", "source", text(1, "font:AR PL UMing CN:\xe6\xb0\xb8"));
    save("fuzz_sheet", "source_file", text(1, "font:/usr/share/fonts/x.otf:U+20000"));
    // The font name can hold colons too: split as a:b and the character ":", the sum in
    // check_source gives 5 + 3 + 1 = 9, the index of the last colon.
    save("fuzz_sheet", "source_colon", text(1, "font:a:b::"));
}

// Returns 2 for a wrong call, while a seed that cannot be written ends the program with 1 from
// inside save.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds DIR\n");
        return 2;
    }
    root = argv[1];
    // Needed before the first save, which makes only the directory below this one. The parent of
    // DIR must already exist.
    mkdir(root.c_str(), 0755);
    bmp_seeds();
    picture_seeds();
    matrix_seeds();
    definition_seeds();
    fontfile_seeds();
    script_seeds();
    editor_seeds();
    codemap_seeds();
    recovery_seeds();
    sheet_seeds();
    return 0;
}
