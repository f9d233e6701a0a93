/*
 * Turns the list's text into sources line by line: the comment is cut off, the words are split at
 * white space, then read as input, optional character and options, in that order. Parsing stops at
 * the first bad line, with line and reason set for the caller and the sources of earlier lines
 * still in out.
 */
#include "tool/source_list.h"

#include <sstream>

#include "fontfile/code_map.h"
#include "fontfile/export_glif.h"
#include "tool/options.h"

bool parse_source_list(const std::string& text, const GlyphOptionValues& base,
                       std::vector<ListedSource>& out, int& line, std::string& reason) {
    out.clear();
    std::istringstream in(text);
    std::string raw;
    for (line = 1; std::getline(in, raw); ++line) {
        // Cut before the split, so a # starts a comment even in the middle of a file name.
        if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        ListedSource s;
        s.input = w[0];
        // A fresh copy for each line, so one line's options never reach the next.
        s.options = base;
        s.line = line;
        size_t i = 1;
        if (i < w.size() && w[i].rfind("--", 0) != 0) {
            long code = 0;
            uint32_t u = 0;
            std::string why;
            // The code is tried before the character: a lone 5 is looked up as code 5, not as the
            // character, while 10000 is out of range here and goes on to parse_code_point.
            if (parse_whole(w[i], 10, 0, 9999, code)) {
                const std::optional<uint32_t> cp = unicode_of_code(int(code));
                if (!cp) {
                    reason = "'" + w[i] + "' is no character code (8801 to 9194)";
                    return false;
                }
                s.unicode = cp;
            } else if (parse_code_point(w[i], u, why)) {
                s.unicode = u;
            } else {
                reason = "'" + w[i] + "' is neither U+XXXX, a character nor a character code";
                return false;
            }
            ++i;
        }
        for (; i < w.size(); ++i) {
            const std::string& opt = w[i];
            if (opt == "--invert") {
                s.options.invert = true;
                continue;
            }
            if (opt != "--corners" && opt != "--threshold") {
                reason = "'" + opt + "' is not --corners, --threshold or --invert";
                return false;
            }
            if (i + 1 >= w.size()) {
                reason = opt + " needs a value";
                return false;
            }
            // Steps onto the value, which the loop's ++i then passes: in `a.png 8811 --threshold
            // 128`, i goes 1, 2, 3 and ends at 4.
            const std::string& value = w[++i];
            if (opt == "--corners") {
                FrameQuad q{};
                if (!parse_frame_corners(value, q)) {
                    reason = "'" + value + "' is not eight comma-separated numbers";
                    return false;
                }
                s.options.corners = q;
            } else if (!parse_glyph_threshold(value, s.options.threshold)) {
                reason = "'" + value + "' is not auto, otsu or 0..255";
                return false;
            }
        }
        out.push_back(std::move(s));
    }
    return true;
}
