/*
 * Builds .glif documents as text, along with the glyph names, file names and contents.plist that
 * go with them. The document functions all end in placed_document, which writes the contours point
 * by point. When a point_sink has a list, append_point also stores each coordinate there as a
 * reader would parse it from the text, so list and document agree. unicode_of_code supplies code
 * points by way of iconv.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iconv.h>

#include "fontfile/export_glif.h"
#include "fontfile/glif_points.h"
#include "geometry/curves.h"
#include "fontfile/export_number.h"
#include "fontfile/placed_documents.h"

namespace {
// A multiple of 1/256 written out in full, as "%.8f" writes it without its
// trailing zeros (-0 as 0). Below 2^53 / 256 it is built from the integer
// k = v * 256: the whole part k / 256, the fraction (k % 256) * 390625 in
// eight digits (1/256 = 0.00390625 exactly).
void append_binary_256(std::string& out, double rounded_times_256) {
    const double k = rounded_times_256;
    // Written as a negation so that NaN, which fails every comparison, takes this branch along
    // with infinities and huge values. The cast to long long below would be undefined for them.
    if (!(std::fabs(k) < 9007199254740992.0)) {
        // The largest double has 309 digits before the point, so 400 characters hold it with its
        // sign and eight decimals.
        char text[400];
        std::snprintf(text, sizeof text, "%.8f", k / 256);
        std::string t = text;
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
        out += t == "-0" ? "0" : t;
        return;
    }
    long long n = static_cast<long long>(k);
    if (n == 0) {
        out += '0';
        return;
    }
    if (n < 0) {
        out += '-';
        // Negating cannot overflow, as the magnitude is below 2^53.
        n = -n;
    }
    char digits[40];
    // The digits come out lowest first, so they are filled in from the end of the buffer.
    char* end = digits + sizeof digits;
    char* at = end;
    unsigned long long whole = static_cast<unsigned long long>(n) >> 8;
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    out.append(at, size_t(end - at));
    // For -3.25, k is -832 and n is 832: the whole part is 3, the rest 64, and 64 * 390625 =
    // 25000000, which becomes ".25".
    unsigned long long fraction = static_cast<unsigned long long>(n & 255) * 390625;
    if (!fraction) return;
    char eight[9] = {'.'};
    // Filling all eight places keeps the leading zeros: 1/256 gives 390625, written as "00390625".
    for (int i = 8; i >= 1; --i) {
        eight[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    // The fraction is not zero here, so the search stops at a digit before it reaches the period.
    int last = 8;
    while (eight[last] == '0') --last;
    out.append(eight, size_t(last + 1));
}

// A coordinate as text: four decimals, or the nearest 1/256 written out in
// full (up to eight decimals). Returns the value a reader of the text gets.
double append_glif_number(std::string& out, double v, glif_numbers numbers) {
    // The returned 0 is not the coordinate. It goes unused, because the listing variant, which
    // alone collects points, asks for binary_256.
    if (numbers == glif_numbers::four_decimals) {
        out += export_number(v);
        return 0;
    }
    // std::round takes halves away from zero. 0.002 * 256 is 0.512, which rounds to 1 and is
    // written as 0.00390625.
    const double k = std::round(v * 256);
    append_binary_256(out, k);
    const double value = k / 256;
    // Turns -0 into 0, to match the text, which has no sign for zero.
    return value == 0 ? 0.0 : value;
}

// Where the points go as a reader of the document sees them (nullptr: only
// the text).
struct point_sink {
    std::vector<std::vector<glif_outline_point>>* points = nullptr;
    // Turns false at the first coordinate that is NaN or infinite and stays so for the rest of the
    // document.
    bool finite = true;
};

void append_point(std::string& out, curve_point p, int baseline_row, const char* type, bool smooth,
                  glif_numbers numbers, point_sink& sink) {
    out += "      <point x=\"";
    const double x = append_glif_number(out, p.x, numbers);
    out += "\" y=\"";
    // Rows count downwards while y in the document counts upwards from the baseline: with the
    // baseline at row 200, a point at row 50 gets y 150.
    const double y = append_glif_number(out, baseline_row - p.y, numbers);
    out += '"';
    if (type) {
        out += " type=\"";
        out += type;
        out += '"';
    }
    if (smooth) out += " smooth=\"yes\"";
    out += "/>\n";
    if (sink.points) {
        sink.finite = sink.finite && std::isfinite(x) && std::isfinite(y);
        const bool on = type != nullptr;
        // back() needs the list that placed_document adds before a contour's first point. Testing
        // on first keeps strcmp from getting a null type.
        sink.points->back().push_back({x, y, on, on && !std::strcmp(type, "qcurve")});
    }
}

const char* segment_type(curve_kind kind) {
    switch (kind) {
        case curve_kind::line:
            return "line";
        case curve_kind::quadratic:
            return "qcurve";
        case curve_kind::cubic:
            return "curve";
    }
    return "line";
}

void add_offcurves(std::string& out, const curve_segment& s, int baseline_row, glif_numbers numbers,
                   point_sink& sink) {
    // A line has no control points; a quadratic segment uses c1 only, a cubic one c1 and then c2.
    if (s.kind == curve_kind::line) return;
    append_point(out, s.c1, baseline_row, nullptr, false, numbers, sink);
    if (s.kind == curve_kind::cubic)
        append_point(out, s.c2, baseline_row, nullptr, false, numbers, sink);
}

// One character through iconv into UTF-32 (big-endian).
std::optional<uint32_t> decode(const char* charset, const unsigned char bytes[2]) {
    iconv_t cd = iconv_open("UTF-32BE", charset);
    if (cd == iconv_t(-1)) return std::nullopt;
    char in[2] = {char(bytes[0]), char(bytes[1])};
    // There is room for two UTF-32 units, so a result longer than one character shows up in the
    // count below.
    unsigned char out[8];
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t in_left = 2, out_left = sizeof out;
    size_t r = iconv(cd, &inp, &in_left, &outp, &out_left);
    iconv_close(cd);
    // Success needs both input bytes consumed and exactly four bytes produced; a partial
    // conversion or a pair of characters counts as no result.
    if (r == size_t(-1) || in_left != 0 || sizeof out - out_left != 4) return std::nullopt;
    return uint32_t(out[0]) << 24 | uint32_t(out[1]) << 16 | uint32_t(out[2]) << 8 | out[3];
}

// The document; with vertical_origin, the advance has its height and the
// lib the vertical origin, as glif_with_vertical_metrics adds them.
std::string placed_document(const std::vector<placed_contour>& outlines, const std::string& name,
                            std::optional<uint32_t> unicode, int baseline_row, glif_numbers numbers,
                            std::optional<int> vertical_origin, point_sink& sink) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"" +
                      xml_escape(name) + "\" format=\"2\">\n  <advance width=\"" +
                      std::to_string(GLIF_ADVANCE_WIDTH) + "\"";
    if (vertical_origin) out += " height=\"" + std::to_string(GLIF_ADVANCE_HEIGHT) + "\"";
    out += "/>\n";
    if (unicode) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04X", unsigned(*unicode));
        out += std::string("  <unicode hex=\"") + hex + "\"/>\n";
    }
    out += "  <outline>\n";
    for (const placed_contour& c : outlines) {
        const std::vector<curve_segment>& curves = c.segments;
        const size_t n = curves.size();
        // Skipping empty contours also protects curves[n - 1] below. The sink gets no entry for
        // them, so its indices follow the contours written, not those passed in.
        if (n == 0) continue;
        if (sink.points) sink.points->emplace_back();
        // Each on-curve point carries the type of the segment arriving at it;
        // the control points of the segment back to the first point close the list.
        out += "    <contour>\n";
        // With three segments, i = 0 writes the start of segment 0 with the type of segment 2,
        // since (0 + 3 - 1) % 3 = 2. Then come the control points of segment 0 and the start of
        // segment 1 with segment 0's type, and so on. c.smooth must have an entry for each
        // segment.
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) add_offcurves(out, curves[i - 1], baseline_row, numbers, sink);
            append_point(out, curves[i].from, baseline_row,
                         segment_type(curves[(i + n - 1) % n].kind), c.smooth[i] != 0, numbers,
                         sink);
        }
        add_offcurves(out, curves[n - 1], baseline_row, numbers, sink);
        out += "    </contour>\n";
    }
    out += "  </outline>\n";
    if (vertical_origin)
        out += "  <lib>\n    <dict>\n      <key>public.verticalOrigin</key>\n      <integer>" +
               std::to_string(*vertical_origin) + "</integer>\n    </dict>\n  </lib>\n";
    out += "</glyph>\n";
    return out;
}
}  // namespace

std::string glif_placed_document(const std::vector<placed_contour>& outlines,
                                 const std::string& name, std::optional<uint32_t> unicode,
                                 int baseline_row, glif_numbers numbers) {
    point_sink none;
    return placed_document(outlines, name, unicode, baseline_row, numbers, std::nullopt, none);
}

std::string glif_placed_document_listing(const std::vector<placed_contour>& outlines,
                                         const std::string& name, std::optional<uint32_t> unicode,
                                         int baseline_row, std::optional<int> vertical_origin,
                                         std::vector<std::vector<glif_outline_point>>& points,
                                         bool& finite) {
    // Earlier content of points is dropped, so afterwards it describes this document alone.
    points.clear();
    point_sink sink{&points};
    std::string glif = placed_document(outlines, name, unicode, baseline_row,
                                       glif_numbers::binary_256, vertical_origin, sink);
    finite = sink.finite;
    return glif;
}

std::string glif_document(const glyph_contours& outlines, const std::string& name,
                          std::optional<uint32_t> unicode, int baseline_row) {
    std::vector<placed_contour> placed;
    for (const std::vector<control_point>& pts : outlines)
        placed.push_back(place_contour(pts, outline_place::drawn));
    return glif_placed_document(placed, name, unicode, baseline_row);
}

std::optional<uint32_t> unicode_of_code(int code) {
    // Code 8801 splits into row 88 and column 1 and gives the bytes F8 A1. The range test below
    // keeps both bytes within A1..FE.
    int row = code / 100, column = code % 100;
    if (row < 1 || row > 94 || column < 1 || column > 94) return std::nullopt;
    const unsigned char bytes[2] = {static_cast<unsigned char>(0xA0 + row),
                                    static_cast<unsigned char>(0xA0 + column)};
    // GB18030 is asked only when the GB2312 conversion gives no single character or cannot be
    // opened.
    if (auto u = decode("GB2312", bytes)) return u;
    return decode("GB18030", bytes);
}

std::string default_glyph_name(int code, std::optional<uint32_t> unicode) {
    // Without a code point the name comes from the code itself, such as "gb8801".
    if (!unicode) return "gb" + std::to_string(code);
    char name[24];
    std::snprintf(name, sizeof name, *unicode > 0xFFFF ? "u%X" : "uni%04X", unsigned(*unicode));
    return name;
}

std::string glif_file_name(const std::string& glyph_name) {
    std::string out;
    for (size_t i = 0; i < glyph_name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(glyph_name[i]);
        bool illegal = c < 0x20 || c == 0x7F ||
                       std::string("\"*+/:<>?[\\]|").find(char(c)) != std::string::npos;
        // A period is replaced only in first place, so ".notdef" becomes "_notdef.glif" and later
        // periods stay.
        if (illegal || (i == 0 && c == '.')) {
            out += '_';
        } else {
            out += char(c);
            // The underscore after a capital keeps "A" and "a" apart on file systems that ignore
            // case: "A_.glif" and "a.glif". Bytes from 0x80 up pass unchanged, so UTF-8 names
            // survive.
            if (c >= 'A' && c <= 'Z') out += '_';
        }
    }
    return out + ".glif";
}

std::string contents_plist(const std::vector<std::pair<std::string, std::string>>& glyphs) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // The pairs keep the order they are given in; both halves are escaped, since either may
    // contain markup characters.
    for (const auto& g : glyphs)
        out += "  <key>" + xml_escape(g.first) + "</key>\n  <string>" + xml_escape(g.second) +
               "</string>\n";
    out += "</dict>\n</plist>\n";
    return out;
}

std::string xml_escape(const std::string& text) {
    std::string out;
    // Each input character is replaced once and the output is not scanned again, so the '&' of an
    // inserted entity is not escaped a second time.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}
