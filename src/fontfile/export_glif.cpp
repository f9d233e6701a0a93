#include <cmath>
#include <cstdio>
#include <iconv.h>

#include "fontfile/export_glif.h"
#include "geometry/curves.h"
#include "fontfile/export_number.h"
#include "fontfile/placed_documents.h"

namespace {
// A coordinate as text: four decimals, or the nearest 1/256 written out in
// full (up to eight decimals).
std::string glif_number(double v, glif_numbers numbers) {
    if (numbers == glif_numbers::four_decimals) return export_number(v);
    char text[48];
    std::snprintf(text, sizeof text, "%.8f", std::round(v * 256) / 256);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string glif_point(curve_point p, int baseline_row, const char* type, bool smooth,
                       glif_numbers numbers) {
    std::string s = "      <point x=\"" + glif_number(p.x, numbers) + "\" y=\"" +
                    glif_number(baseline_row - p.y, numbers) + "\"";
    if (type) s += std::string(" type=\"") + type + "\"";
    if (smooth) s += " smooth=\"yes\"";
    return s + "/>\n";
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

void add_offcurves(std::string& out, const curve_segment& s, int baseline_row,
                   glif_numbers numbers) {
    if (s.kind == curve_kind::line) return;
    out += glif_point(s.c1, baseline_row, nullptr, false, numbers);
    if (s.kind == curve_kind::cubic) out += glif_point(s.c2, baseline_row, nullptr, false, numbers);
}

// One character through iconv into UTF-32 (big-endian).
std::optional<uint32_t> decode(const char* charset, const unsigned char bytes[2]) {
    iconv_t cd = iconv_open("UTF-32BE", charset);
    if (cd == iconv_t(-1)) return std::nullopt;
    char in[2] = {char(bytes[0]), char(bytes[1])};
    unsigned char out[8];
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t in_left = 2, out_left = sizeof out;
    size_t r = iconv(cd, &inp, &in_left, &outp, &out_left);
    iconv_close(cd);
    if (r == size_t(-1) || in_left != 0 || sizeof out - out_left != 4) return std::nullopt;
    return uint32_t(out[0]) << 24 | uint32_t(out[1]) << 16 | uint32_t(out[2]) << 8 | out[3];
}
}  // namespace

std::string glif_placed_document(const std::vector<placed_contour>& outlines,
                                 const std::string& name, std::optional<uint32_t> unicode,
                                 int baseline_row, glif_numbers numbers) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"" +
                      xml_escape(name) + "\" format=\"2\">\n  <advance width=\"" +
                      std::to_string(GLIF_ADVANCE_WIDTH) + "\"/>\n";
    if (unicode) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04X", unsigned(*unicode));
        out += std::string("  <unicode hex=\"") + hex + "\"/>\n";
    }
    out += "  <outline>\n";
    for (const placed_contour& c : outlines) {
        const std::vector<curve_segment>& curves = c.segments;
        const size_t n = curves.size();
        if (n == 0) continue;
        // Each on-curve point carries the type of the segment arriving at it;
        // the control points of the segment back to the first point close the list.
        out += "    <contour>\n";
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) add_offcurves(out, curves[i - 1], baseline_row, numbers);
            out +=
                glif_point(curves[i].from, baseline_row, segment_type(curves[(i + n - 1) % n].kind),
                           c.smooth[i] != 0, numbers);
        }
        add_offcurves(out, curves[n - 1], baseline_row, numbers);
        out += "    </contour>\n";
    }
    out += "  </outline>\n</glyph>\n";
    return out;
}

std::string glif_document(const glyph_contours& outlines, const std::string& name,
                          std::optional<uint32_t> unicode, int baseline_row) {
    std::vector<placed_contour> placed;
    for (const std::vector<control_point>& pts : outlines)
        placed.push_back(place_contour(pts, outline_place::drawn));
    return glif_placed_document(placed, name, unicode, baseline_row);
}

std::optional<uint32_t> unicode_of_code(int code) {
    int row = code / 100, column = code % 100;
    if (row < 1 || row > 94 || column < 1 || column > 94) return std::nullopt;
    const unsigned char bytes[2] = {static_cast<unsigned char>(0xA0 + row),
                                    static_cast<unsigned char>(0xA0 + column)};
    if (auto u = decode("GB2312", bytes)) return u;
    return decode("GB18030", bytes);
}

std::string default_glyph_name(int code, std::optional<uint32_t> unicode) {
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
        if (illegal || (i == 0 && c == '.')) {
            out += '_';
        } else {
            out += char(c);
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
    for (const auto& g : glyphs)
        out += "  <key>" + xml_escape(g.first) + "</key>\n  <string>" + xml_escape(g.second) +
               "</string>\n";
    out += "</dict>\n</plist>\n";
    return out;
}

std::string xml_escape(const std::string& text) {
    std::string out;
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
