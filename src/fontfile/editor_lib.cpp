/*
 * Writes a glyph's contours as a lib element and reads them back. The reader accepts just the
 * spacing the writer produces, so the two must change together. read_editor_lib checks from the
 * outside in: key, dictionary, version, then contours. After a damaged result, out may still hold
 * the contours before the faulty one.
 */
#include "fontfile/editor_lib.h"

#include <cstdlib>

namespace {

bool read_number(const std::string& s, size_t& at, long max, long& v) {
    const size_t from = at;
    v = 0;
    // Stopping after four digits keeps v small whatever the input. A fifth digit stays unread and
    // then fails as a separator.
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - from < 4)
        v = v * 10 + (s[at++] - '0');
    return at > from && v <= max;
}

// "K,X,Y K,X,Y ...": single spaces between points, nothing else.
bool read_points(const std::string& s, size_t max_points, std::vector<control_point>& out) {
    out.clear();
    size_t at = 0;
    while (at < s.size()) {
        // The space is consumed only before a second or later point. A trailing space fails as
        // well, because read_number then finds no digit.
        if (!out.empty() && s[at++] != ' ') return false;
        long k = 0, x = 0, y = 0;
        if (!read_number(s, at, 255, k) || at >= s.size() || s[at++] != ',' ||
            !read_number(s, at, 255, x) || at >= s.size() || s[at++] != ',' ||
            !read_number(s, at, 255, y))
            return false;
        // Refuses a kind with bits outside the segment kind and the fitting mark, so such bits
        // never reach the curve code.
        if (k & ~long(SEG_KIND_MASK | KIND_FIT_MARK)) return false;
        if (out.size() >= max_points) return false;
        out.push_back({uint8_t(k), uint8_t(x), uint8_t(y)});
    }
    return !out.empty();
}

editor_lib_state damaged(std::string& reason, const char* why) {
    reason = std::string("the editor's contours in the glyph's lib: ") + why;
    return editor_lib_state::damaged;
}

}  // namespace

std::string editor_lib_element(const glyph_contours& outlines) {
    std::string out = "  <lib>\n    <dict>\n      <key>";
    out += EDITOR_LIB_KEY;
    out += "</key>\n      <dict>\n        <key>version</key>\n        <integer>" +
           std::to_string(EDITOR_LIB_VERSION) +
           "</integer>\n        <key>contours</key>\n        <array>\n";
    for (const std::vector<control_point>& c : outlines) {
        out += "          <string>";
        for (size_t i = 0; i < c.size(); ++i) {
            // The space goes between points only; read_points would refuse one at the end.
            if (i) out += ' ';
            out += std::to_string(c[i].kind) + ',' + std::to_string(c[i].x) + ',' +
                   std::to_string(c[i].y);
        }
        out += "</string>\n";
    }
    out += "        </array>\n      </dict>\n    </dict>\n  </lib>\n";
    return out;
}

editor_lib_state read_editor_lib(const std::optional<plist_value>& lib, size_t max_contours,
                                 size_t max_points, glyph_contours& out, std::string& reason) {
    out.clear();
    if (!lib) return editor_lib_state::absent;
    const plist_value* ours = lib->find(EDITOR_LIB_KEY);
    if (!ours) return editor_lib_state::absent;
    // Once the key is present, a wrong shape is damage and no longer absence, so the caller can
    // tell the two apart.
    if (ours->type != plist_value::kind::dict) return damaged(reason, "not a dictionary");
    const plist_value* version = ours->find("version");
    if (!version || version->type != plist_value::kind::integer)
        return damaged(reason, "no version");
    char* end = nullptr;
    const long long v = std::strtoll(version->text.c_str(), &end, 10);
    // strtoll stops at the first character that is not part of a number, so "1x" is refused here.
    // An empty text also ends on a zero byte and needs its own test.
    if (*end || version->text.empty()) return damaged(reason, "no version");
    // This is decided before the contours are looked at, so a later layout is not reported as
    // damage. A number too large for long long is clamped to the maximum and ends up here as well.
    if (v > EDITOR_LIB_VERSION) {
        reason = "the editor's contours in the glyph's lib are of version " + version->text +
                 ", later than this editor's " + std::to_string(EDITOR_LIB_VERSION);
        return editor_lib_state::newer;
    }
    if (v < 1) return damaged(reason, "no version");
    const plist_value* list = ours->find("contours");
    if (!list || list->type != plist_value::kind::array) return damaged(reason, "no contours");
    if (list->items.size() > max_contours) return damaged(reason, "too many contours");
    for (const plist_value& item : list->items) {
        std::vector<control_point> points;
        if (item.type != plist_value::kind::string || !read_points(item.text, max_points, points))
            return damaged(reason, "a contour that is not KIND,X,Y points");
        out.push_back(std::move(points));
    }
    return editor_lib_state::ok;
}
