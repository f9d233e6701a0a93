/*
 * Works out where everything on a printed A4 sheet lies, packs a sheet's id and page into a
 * checked strip of modules, and writes and reads sheet.json. layout_sheet turns a column count and
 * a cell side into the geometry that the position methods answer from; describe_sheet places
 * characters in it and hashes them into the id. parse_sheet_json reads a description with a small
 * recursive reader and runs layout_sheet again to compare the grid, so a change to the layout
 * rules also changes which existing files are accepted.
 */
#include "sheet/sheet_layout.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "fontsource/font_glyph.h"

namespace {

// Room between the finders' row and the cells, and between the finders'
// column and the cells.
constexpr double GRID_GAP = 4;

}  // namespace

// Corners run anticlockwise from the top left, so 2 and 3 are on the right, 1 and 2 at the bottom.
// With a margin and a finder of 10 mm, near is 15 and corner 2 lies at (195, 282).
void sheet_geometry::finder_centre(int corner, double& x, double& y) const {
    const double near = margin + finder / 2;
    const bool right = corner >= 2, bottom = corner == 1 || corner == 2;
    x = right ? PAGE_WIDTH_MM - near : near;
    y = bottom ? PAGE_HEIGHT_MM - near : near;
}

// The finder's size, not the marker's, sets x, so the markers stand on the vertical lines through
// the finders' centres. The height is the middle of the cell alone, without its label band.
void sheet_geometry::row_marker_centre(int row, int side, double& x, double& y) const {
    const double near = margin + finder / 2;
    x = side ? PAGE_WIDTH_MM - near : near;
    y = grid_y + row * row_pitch() + cell / 2;
}

// This is the corner of the cell's border, with the inset not applied. Columns touch each other,
// while rows are a label band apart.
void sheet_geometry::cell_origin(int row, int column, double& x, double& y) const {
    x = grid_x + column * cell;
    y = grid_y + row * row_pitch();
}

// The strip is centred on the page, level with the top finders. By default it is 50 * 2.8 = 140 mm
// long and starts at 35 mm; the 0.5 moves from a module's edge to its middle, so module 0 is
// centred at 36.4 mm.
void sheet_geometry::code_module_centre(int module, double& x, double& y) const {
    const double span = SHEET_CODE_MODULES * code_module;
    x = (PAGE_WIDTH_MM - span) / 2 + (module + 0.5) * code_module;
    y = margin + finder / 2;
}

// g is reset before anything is checked and may be partly filled when a check fails, so it must
// not be used after false.
bool layout_sheet(int columns, double cell_mm, sheet_geometry& g, std::string& reason) {
    g = sheet_geometry{};
    if (columns < 1 || columns > 40) {
        reason = "--columns takes 1 to 40";
        return false;
    }
    // The margin, the finder and the gap come off at both ends: 210 - 2 * 24 = 162 mm across and
    // 297 - 2 * 24 = 249 mm down.
    const double across = PAGE_WIDTH_MM - 2 * (g.margin + g.finder + GRID_GAP);
    const double top = g.margin + g.finder + GRID_GAP;
    const double down = PAGE_HEIGHT_MM - 2 * top;
    // The default side is in whole millimetres and at most 24: 10 columns give 16.2, so 16; 5
    // columns give 32, cut to 24; 21 columns give 7, which the next check refuses.
    if (cell_mm == 0) cell_mm = std::min(std::floor(across / columns), 24.0);
    // The negated comparison also refuses NaN, which a plain less-than test would let through.
    if (!(cell_mm >= 8) || cell_mm > 100) {
        reason = "the cell must be 8 to 100 mm";
        return false;
    }
    // The small allowance accepts cells that fill the width exactly, such as 10 of 16.2 mm, even
    // if the product rounds slightly upward.
    if (columns * cell_mm > across + 1e-9) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%d cells of %g mm do not fit across the page (at most %g mm)", columns,
                      cell_mm, across);
        reason = text;
        return false;
    }
    g.columns = columns;
    g.cell = cell_mm;
    // The label band is 30% of the cell, held between 4 and 6 mm: a 16 mm cell gets 4.8.
    g.label = std::max(4.0, std::min(6.0, cell_mm * 0.3));
    g.inset = std::max(0.8, cell_mm * 0.07);
    // The last row's label may reach below the measured height, so n rows need n * pitch - label.
    // For 16 mm cells (249 + 4.8) / 20.8 gives 12 rows, cut to the limit of 10. cell and label
    // must be set before this, as row_pitch() reads them.
    g.rows = std::min(SHEET_DEFAULT_ROWS, int(std::floor((down + g.label) / g.row_pitch())));
    if (g.rows < 1) {
        reason = "a cell of that size does not fit on the page";
        return false;
    }
    // Centred between the finders' columns and rows.
    g.grid_x = (PAGE_WIDTH_MM - columns * cell_mm) / 2;
    // The last label is left out here too: ten rows of 20.8 less 4.8 take 203.2 mm, so grid_y is
    // 24 + 45.8 / 2 = 46.9.
    g.grid_y = top + (down - (g.rows * g.row_pitch() - g.label)) / 2;
    return true;
}

namespace {

// FNV-1a in 32 bits: xor first, then a multiplication that wraps. Reading bytes as unsigned keeps
// those of UTF-8 above 127 from being sign-extended. The ids go onto printed sheets, so another
// hash would give the same characters a different id.
uint32_t fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// CRC-8 with polynomial 0x07 and start value 0, fed one bit at a time. A single 1 bit gives 0x07,
// and a 0 bit after it 0x0E. A payload of zeros gives 0, so an all-light strip would pass this
// check; the dark end modules are what rule it out.
uint8_t crc8(const std::vector<uint8_t>& bits) {
    uint8_t crc = 0;
    for (uint8_t bit : bits) {
        const bool top = (crc & 0x80) != 0;
        crc = uint8_t(crc << 1);
        // The polynomial is applied when the bit shifted out differs from the incoming one; equal
        // bits cancel.
        if (top != (bit != 0)) crc ^= 0x07;
    }
    return crc;
}

// Both numbers go highest bit first, the order read_sheet_code rebuilds them in. The page has room
// for eight bits, so it must be 0 to 255.
std::vector<uint8_t> payload_bits(uint32_t id, int page) {
    std::vector<uint8_t> bits;
    for (int i = 31; i >= 0; i--) bits.push_back(uint8_t((id >> i) & 1));
    for (int i = 7; i >= 0; i--) bits.push_back(uint8_t((page >> i) & 1));
    return bits;
}

// Takes digits of either case. Eight of them fill the 32 bits exactly, so the sum cannot overflow.
// After a bad digit value holds a partial number, so it counts only when the result is true.
bool parse_id(const std::string& id, uint32_t& value) {
    if (id.size() != 8) return false;
    value = 0;
    for (char c : id) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        value = value * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(c))
                                          ? c - '0'
                                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return true;
}

// Gives ids one spelling, upper case padded with zeros: 0xABCD becomes "0000ABCD".
std::string hex8(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", unsigned(v));
    return text;
}

}  // namespace

// g must come from a successful layout_sheet, because per_page is a divisor below. Characters keep
// their order, and a repeated one gets a cell of its own each time.
sheet_description describe_sheet(const std::vector<uint32_t>& characters, const sheet_geometry& g) {
    sheet_description s;
    s.geometry = g;
    const int per_page = g.columns * g.rows;
    std::string key;
    char text[64];
    // The key opens with the columns and the cell side, such as "10 16|", so the same characters
    // on another grid get another id. layout_sheet derives the rest of the geometry from these
    // two.
    std::snprintf(text, sizeof text, "%d %g|", g.columns, g.cell);
    key = text;
    for (size_t i = 0; i < characters.size(); i++) {
        sheet_cell c;
        c.code_point = characters[i];
        // Places count from 0: with 10 columns and 10 rows, character 123 falls on page 1, row 2,
        // column 3. The column needs no page term because a page holds whole rows.
        c.page = int(i) / per_page;
        c.row = int(i) % per_page / g.columns;
        c.column = int(i) % g.columns;
        s.cells.push_back(c);
        key += utf8_of(c.code_point);
    }
    // Rounds up to whole pages: 101 characters at 100 a page give (101 + 99) / 100 = 2.
    s.pages = characters.empty() ? 0 : (int(characters.size()) + per_page - 1) / per_page;
    s.id = hex8(fnv1a(key));
    return s;
}

// The id must be eight hexadecimal digits, as describe_sheet and parse_sheet_json produce it, and
// the page counts from 0.
std::vector<uint8_t> sheet_code_modules(const std::string& id, int page) {
    uint32_t value = 0;
    parse_id(id, value);
    std::vector<uint8_t> bits = payload_bits(value, page);
    const uint8_t check = crc8(bits);
    // Filling with 1 makes modules 0 and 49 the dark start and end; the loops below write 1 to 48
    // and leave those two alone.
    std::vector<uint8_t> modules(SHEET_CODE_MODULES, 1);
    for (size_t i = 0; i < bits.size(); i++) modules[1 + i] = bits[i];
    for (int i = 0; i < 8; i++) modules[size_t(41 + i)] = uint8_t((check >> (7 - i)) & 1);
    return modules;
}

// Undoes sheet_code_modules. The entries must be 0 or 1, since they are or-ed into the numbers bit
// by bit. id and page are written after the check has held, so a failed read leaves them as they
// were.
bool read_sheet_code(const std::vector<uint8_t>& m, std::string& id, int& page) {
    if (m.size() != size_t(SHEET_CODE_MODULES) || !m.front() || !m.back()) return false;
    std::vector<uint8_t> bits(m.begin() + 1, m.begin() + 41);
    uint8_t check = 0;
    for (int i = 0; i < 8; i++) check = uint8_t(check << 1 | m[size_t(41 + i)]);
    if (crc8(bits) != check) return false;
    uint32_t value = 0;
    for (int i = 0; i < 32; i++) value = value << 1 | bits[size_t(i)];
    page = 0;
    for (int i = 32; i < 40; i++) page = page << 1 | bits[size_t(i)];
    id = hex8(value);
    return true;
}

// ---- sheet.json --------------------------------------------------------------

namespace {

// Bytes from 0x20 up are copied unchanged, so UTF-8 text stays readable. A control character
// becomes an escape of six characters, which fits the buffer with its null.
std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char text[8];
            std::snprintf(text, sizeof text, "\\u%04x", c);
            out += text;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Six significant digits drop the tail of longer values, which is why parse_sheet_json compares
// computed lengths with a tolerance.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

}  // namespace

// The keys written here are the ones parse_sheet_json looks up, so a renamed key must change in
// both.
std::string sheet_json(const sheet_description& s) {
    const sheet_geometry& g = s.geometry;
    std::string out = "{\n  \"format\": \"glyphed-sheet\",\n  \"version\": 1,\n";
    out += "  \"id\": " + json_string(s.id) + ",\n";
    out += "  \"pages\": " + std::to_string(s.pages) + ",\n";
    out += "  \"geometry\": {\"page_mm\": [" + number(PAGE_WIDTH_MM) + ", " +
           number(PAGE_HEIGHT_MM) + "], \"margin_mm\": " + number(g.margin) +
           ", \"finder_mm\": " + number(g.finder) + ", \"row_marker_mm\": " + number(g.row_marker) +
           ", \"code_module_mm\": " + number(g.code_module) + ", \"cell_mm\": " + number(g.cell) +
           ", \"label_mm\": " + number(g.label) + ", \"inset_mm\": " + number(g.inset) +
           ", \"columns\": " + std::to_string(g.columns) + ", \"rows\": " + std::to_string(g.rows) +
           ", \"grid_mm\": [" + number(g.grid_x) + ", " + number(g.grid_y) + "]},\n";
    out += "  \"cells\": [";
    for (size_t i = 0; i < s.cells.size(); i++) {
        const sheet_cell& c = s.cells[i];
        char cp[16];
        std::snprintf(cp, sizeof cp, "U+%04X", unsigned(c.code_point));
        out += i ? ",\n    " : "\n    ";
        // Page, row and column are written from 1 although sheet_cell counts from 0; the index
        // stays from 0. The reader takes a cell's place from its position in the list, so the
        // order of the entries carries meaning.
        out += "{\"index\": " + std::to_string(i) +
               ", \"char\": " + json_string(utf8_of(c.code_point)) + ", \"code_point\": \"" + cp +
               "\", \"page\": " + std::to_string(c.page + 1) +
               ", \"row\": " + std::to_string(c.row + 1) +
               ", \"column\": " + std::to_string(c.column + 1) + "}";
    }
    out += s.cells.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

namespace {

// A small JSON reader: objects, arrays, strings, numbers, true, false, null.
struct json_value {
    // The kind tells which of the members below holds the value; the others keep their defaults.
    enum kind_t { null, boolean, num, str, arr, obj } kind = null;
    double n = 0;
    bool b = false;
    std::string s;
    std::vector<json_value> items;
    std::map<std::string, json_value> fields;
    // Only objects fill fields, so a lookup on another kind simply finds nothing. The pointer is
    // into this value and lives no longer than it.
    const json_value* get(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? nullptr : &it->second;
    }
};

struct json_reader {
    explicit json_reader(const std::string& text) : t(text) {}
    // A reference, so the text must outlive the reader.
    const std::string& t;
    size_t at = 0;
    int depth = 0;
    std::string error;

    void space() {
        while (at < t.size() && std::isspace(static_cast<unsigned char>(t[at]))) at++;
    }
    // The first message is kept, so the innermost failure is what gets reported while the outer
    // calls return. Returning false lets callers write return fail(...).
    bool fail(const std::string& what) {
        if (error.empty()) error = what + " at byte " + std::to_string(at);
        return false;
    }
    bool literal(const char* word) {
        const std::string w = word;
        if (t.compare(at, w.size(), w) != 0) return fail("a bad value");
        at += w.size();
        return true;
    }
    // Expects to stand on the opening quote and stops just past the closing one. Characters are
    // appended, so out should come in empty.
    bool string(std::string& out) {
        if (at >= t.size() || t[at] != '"') return fail("a string expected");
        at++;
        while (at < t.size() && t[at] != '"') {
            unsigned char c = static_cast<unsigned char>(t[at++]);
            if (c < 0x20) return fail("a control character in a string");
            if (c != '\\') {
                out += char(c);
                continue;
            }
            // A backslash as the very last byte leaves the loop and ends in the unterminated
            // string error below.
            if (at >= t.size()) break;
            const char e = t[at++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (at + 4 > t.size()) return fail("a cut \\u escape");
                    uint32_t cp = 0;
                    for (int i = 0; i < 4; i++) {
                        const char h = t[at++];
                        if (!std::isxdigit(static_cast<unsigned char>(h)))
                            return fail("a bad \\u escape");
                        cp = cp * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(h))
                                                    ? h - '0'
                                                    : std::tolower(h) - 'a' + 10);
                    }
                    if (cp >= 0xD800 && cp <= 0xDBFF && t.compare(at, 2, "\\u") == 0) {
                        uint32_t lo = 0;
                        at += 2;
                        for (int i = 0; i < 4 && at < t.size(); i++) {
                            const char h = t[at++];
                            if (!std::isxdigit(static_cast<unsigned char>(h)))
                                return fail("a bad \\u escape");
                            lo = lo * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(h))
                                                        ? h - '0'
                                                        : std::tolower(h) - 'a' + 10);
                        }
                        // Characters beyond U+FFFF are written as two escapes, each carrying ten
                        // bits: D840 then DC00 gives 0x10000 + (0x40 << 10) + 0 = U+20000.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    out += utf8_of(cp);
                    break;
                }
                default:
                    return fail("a bad escape");
            }
        }
        if (at >= t.size()) return fail("an unterminated string");
        at++;
        return true;
    }
    // Recursive descent: the first character picks the kind, and containers call back here for
    // their members. It skips space before the value but leaves what follows to the caller.
    bool value(json_value& v) {
        // The limit keeps a long run of opening brackets from recursing without bound; a sheet
        // file needs four levels. The early returns leave depth raised, which does not matter
        // because a failure ends the whole reading.
        if (++depth > 32) return fail("nesting too deep");
        space();
        if (at >= t.size()) return fail("a value expected");
        const char c = t[at];
        bool ok = true;
        if (c == '{') {
            v.kind = json_value::obj;
            at++;
            space();
            if (at < t.size() && t[at] == '}') {
                at++;
            } else {
                // After a comma the loop demands another key, so a trailing comma fails in
                // string().
                for (;;) {
                    space();
                    std::string key;
                    if (!string(key)) return false;
                    space();
                    if (at >= t.size() || t[at] != ':') return fail("':' expected");
                    at++;
                    if (!value(v.fields[key])) return false;
                    space();
                    if (at < t.size() && t[at] == ',') {
                        at++;
                        continue;
                    }
                    if (at < t.size() && t[at] == '}') {
                        at++;
                        break;
                    }
                    return fail("',' or '}' expected");
                }
            }
        } else if (c == '[') {
            v.kind = json_value::arr;
            at++;
            space();
            if (at < t.size() && t[at] == ']') {
                at++;
            } else {
                for (;;) {
                    // The element is parsed in place. The reference holds during the call because
                    // nested values go into the element's own items, not into this vector.
                    v.items.emplace_back();
                    if (!value(v.items.back())) return false;
                    space();
                    if (at < t.size() && t[at] == ',') {
                        at++;
                        continue;
                    }
                    if (at < t.size() && t[at] == ']') {
                        at++;
                        break;
                    }
                    return fail("',' or ']' expected");
                }
            }
        } else if (c == '"') {
            v.kind = json_value::str;
            ok = string(v.s);
        } else if (c == 't' || c == 'f') {
            v.kind = json_value::boolean;
            v.b = c == 't';
            ok = literal(c == 't' ? "true" : "false");
        } else if (c == 'n') {
            ok = literal("null");
        } else {
            // strtod stops at the first byte that cannot belong to the number, at the latest at
            // the string's null. No progress means there was no number, and one too large, such as
            // 1e999, comes back infinite and is refused.
            const char* start = t.c_str() + at;
            char* end = nullptr;
            v.kind = json_value::num;
            v.n = std::strtod(start, &end);
            if (end == start || !std::isfinite(v.n)) return fail("a bad value");
            at += size_t(end - start);
        }
        depth--;
        return ok;
    }
};

bool number_field(const json_value& o, const char* key, double& out, std::string& reason) {
    const json_value* v = o.get(key);
    if (!v || v->kind != json_value::num) {
        reason = std::string("no number ") + key;
        return false;
    }
    out = v->n;
    return true;
}

// The range is tested on the double before the conversion, so 1e12 is refused instead of
// overflowing the int; 2.5 fails the comparison with its floor.
bool whole_field(const json_value& o, const char* key, int lo, int hi, int& out,
                 std::string& reason) {
    double d = 0;
    if (!number_field(o, key, d, reason)) return false;
    if (d != std::floor(d) || d < lo || d > hi) {
        reason = std::string(key) + " out of range";
        return false;
    }
    out = int(d);
    return true;
}

}  // namespace

// Everything is gathered in a local description and copied to out at the very end, so a failure
// leaves out untouched.
bool parse_sheet_json(const std::string& text, sheet_description& out, std::string& reason) {
    json_reader r(text);
    json_value root;
    if (!r.value(root)) {
        reason = "not JSON: " + r.error;
        return false;
    }
    r.space();
    if (r.at != text.size()) {
        reason = "not JSON: more after the value at byte " + std::to_string(r.at);
        return false;
    }
    const json_value* format = root.get("format");
    if (root.kind != json_value::obj || !format || format->s != "glyphed-sheet") {
        reason = "not a sheet description (no \"format\": \"glyphed-sheet\")";
        return false;
    }
    sheet_description s;
    const json_value* id = root.get("id");
    uint32_t id_value = 0;
    if (!id || !parse_id(id->s, id_value)) {
        reason = "no id of eight hexadecimal digits";
        return false;
    }
    s.id = hex8(id_value);
    // The upper limit keeps each page number within the eight bits of the code strip.
    if (!whole_field(root, "pages", 1, 255, s.pages, reason)) return false;
    const json_value* g = root.get("geometry");
    if (!g || g->kind != json_value::obj) {
        reason = "no geometry";
        return false;
    }
    sheet_geometry& geo = s.geometry;
    const json_value* grid = g->get("grid_mm");
    if (!number_field(*g, "margin_mm", geo.margin, reason) ||
        !number_field(*g, "finder_mm", geo.finder, reason) ||
        !number_field(*g, "row_marker_mm", geo.row_marker, reason) ||
        !number_field(*g, "code_module_mm", geo.code_module, reason) ||
        !number_field(*g, "cell_mm", geo.cell, reason) ||
        !number_field(*g, "label_mm", geo.label, reason) ||
        !number_field(*g, "inset_mm", geo.inset, reason) ||
        !whole_field(*g, "columns", 1, 40, geo.columns, reason) ||
        !whole_field(*g, "rows", 1, 40, geo.rows, reason))
        return false;
    if (!grid || grid->kind != json_value::arr || grid->items.size() != 2 ||
        grid->items[0].kind != json_value::num || grid->items[1].kind != json_value::num) {
        reason = "no grid_mm [x, y]";
        return false;
    }
    geo.grid_x = grid->items[0].n;
    geo.grid_y = grid->items[1].n;
    // The layout the sheet command makes of those columns and cell side.
    sheet_geometry expected;
    std::string why;
    // The file stores rounded numbers, so the computed lengths may differ by up to a thousandth of
    // a millimetre. Margin and finder are fixed whole numbers that survive the writing, and are
    // compared exactly.
    if (!layout_sheet(geo.columns, geo.cell, expected, why) || expected.rows != geo.rows ||
        std::fabs(expected.grid_x - geo.grid_x) > 1e-3 ||
        std::fabs(expected.grid_y - geo.grid_y) > 1e-3 || expected.margin != geo.margin ||
        expected.finder != geo.finder || std::fabs(expected.inset - geo.inset) > 1e-3) {
        reason = "a geometry the sheet command does not make";
        return false;
    }
    const json_value* cells = root.get("cells");
    if (!cells || cells->kind != json_value::arr) {
        reason = "no cells";
        return false;
    }
    const int per_page = geo.columns * geo.rows;
    for (size_t i = 0; i < cells->items.size(); i++) {
        const json_value& c = cells->items[i];
        const json_value* cp = c.get("code_point");
        std::optional<uint32_t> u = cp ? parse_character(cp->s) : std::nullopt;
        if (c.kind != json_value::obj || !u) {
            reason = "cell " + std::to_string(i) + " has no code point U+XXXX";
            return false;
        }
        sheet_cell cell;
        cell.code_point = *u;
        // The place comes from the position in the list, by the same arithmetic as in
        // describe_sheet; the file's own page, row and column are not read.
        cell.page = int(i) / per_page;
        cell.row = int(i) % per_page / geo.columns;
        cell.column = int(i) % geo.columns;
        s.cells.push_back(cell);
    }
    // The cells, rounded up to whole pages, must give the stated count: 101 cells at 100 a page
    // need pages to be 2. An empty list is refused too.
    if (s.cells.empty() || (int(s.cells.size()) + per_page - 1) / per_page != s.pages) {
        reason = std::to_string(s.cells.size()) + " cells do not make " + std::to_string(s.pages) +
                 " pages of " + std::to_string(per_page);
        return false;
    }
    out = s;
    return true;
}
