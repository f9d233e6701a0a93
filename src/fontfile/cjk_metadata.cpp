/*
 * Writes the vertical and ideographic metadata of a CJK font into three places: a glyph's .glif
 * text, the font info tree and the feature text. The .glif is changed by text edits at byte
 * offsets that an expat pass has recorded, so the rest of its formatting survives. A second expat
 * pass gathers contour points, from which an ink box is computed, and a list of such boxes yields
 * the averaged character face of the BASE table. All three writers derive the bottom of the em box
 * from the ascender and the fixed em of 256. Metrics already present are kept, while bit lists are
 * merged and the marked BASE block is rebuilt.
 */
#include "fontfile/cjk_metadata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <expat.h>
#include <iconv.h>
#include <memory>
#include <set>

#include "fontfile/unicode_range_bits.h"

namespace {

using parser_ptr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)>;

// Height of the em box in font units; with an ascender of 220 the descender is 220 - 256 = -36.
constexpr int EM = 256;

// Where the parts of a .glif that vertical metrics touch begin and end.
struct glif_layout {
    XML_Parser parser = nullptr;
    int depth = 0;
    bool root_glyph = false;
    // Offsets are bytes into the parsed string, and -1 means the element has not been met; an end
    // offset is one past the tag's '>'.
    long glyph_tag_at = -1, glyph_tag_end = -1;  // <glyph ...>
    long advance_at = -1, advance_length = 0;    // the <advance .../> tag
    bool advance_has_height = false;
    bool in_lib = false;
    long lib_dict_at = -1, lib_dict_length = 0;  // the <dict> tag of <lib>
    bool in_key = false;
    std::string key_text;
    bool has_vertical_origin = false;
    long glyph_close_at = -1;  // </glyph>
};

// Inside a start handler expat's byte index is the tag's '<' and the byte count is the length of
// the whole tag. Depth is raised first, so the root element is at depth 1.
void XMLCALL layout_start(void* user, const XML_Char* name, const XML_Char** attrs) {
    auto* s = static_cast<glif_layout*>(user);
    const long at = long(XML_GetCurrentByteIndex(s->parser));
    const long length = XML_GetCurrentByteCount(s->parser);
    ++s->depth;
    if (s->depth == 1) {
        s->root_glyph = !std::strcmp(name, "glyph");
        s->glyph_tag_at = at;
        s->glyph_tag_end = at + length;
    } else if (s->depth == 2 && !std::strcmp(name, "advance")) {
        s->advance_at = at;
        s->advance_length = length;
        for (int i = 0; attrs[i]; i += 2)
            if (!std::strcmp(attrs[i], "height")) s->advance_has_height = true;
    } else if (s->depth == 2 && !std::strcmp(name, "lib")) {
        s->in_lib = true;
    } else if (s->depth == 3 && s->in_lib && !std::strcmp(name, "dict")) {
        // The depth test admits only the dict directly under lib; dicts nested as values inside it
        // lie deeper and must not move the insertion point.
        s->lib_dict_at = at;
        s->lib_dict_length = length;
    } else if (s->depth == 4 && s->in_lib && !std::strcmp(name, "key")) {
        // Depth 4 restricts this to the lib's top-level keys, so an equally named key in a nested
        // dict does not count as the glyph's own origin.
        s->in_key = true;
        s->key_text.clear();
    }
}

// Depth is lowered last, so the tests here see the same depth as the start handler saw for this
// element.
void XMLCALL layout_end(void* user, const XML_Char* name) {
    auto* s = static_cast<glif_layout*>(user);
    if (s->depth == 1) s->glyph_close_at = long(XML_GetCurrentByteIndex(s->parser));
    if (s->depth == 2 && !std::strcmp(name, "lib")) s->in_lib = false;
    if (s->in_key && s->depth == 4) {
        s->in_key = false;
        // The name is compared only when the key closes, because its text may have arrived in
        // several pieces.
        if (s->key_text == "public.verticalOrigin") s->has_vertical_origin = true;
    }
    --s->depth;
}

void XMLCALL layout_text(void* user, const XML_Char* text, int length) {
    auto* s = static_cast<glif_layout*>(user);
    // Expat may split one run of text over several calls, hence append and not assign.
    if (s->in_key) s->key_text.append(text, size_t(length));
}

struct outline_reader {
    XML_Parser parser = nullptr;
    int depth = 0;
    std::vector<std::vector<glif_outline_point>> contours;
    bool in_contour = false;
};

void XMLCALL outline_start(void* user, const XML_Char* name, const XML_Char** attrs) {
    auto* r = static_cast<outline_reader*>(user);
    ++r->depth;
    if (!std::strcmp(name, "contour")) {
        r->in_contour = true;
        r->contours.emplace_back();
    } else if (r->in_contour && !std::strcmp(name, "point")) {
        // A point without a type attribute stays off-curve, which is the default in the UFO
        // format.
        glif_outline_point p{0, 0, false, false};
        for (int i = 0; attrs[i]; i += 2) {
            if (!std::strcmp(attrs[i], "x")) p.x = std::strtod(attrs[i + 1], nullptr);
            if (!std::strcmp(attrs[i], "y")) p.y = std::strtod(attrs[i + 1], nullptr);
            if (!std::strcmp(attrs[i], "type")) {
                p.on_curve = std::strcmp(attrs[i + 1], "offcurve") != 0;
                // The flag sits on the on-curve point that ends a segment and tells how the
                // off-curve points before it are to be read.
                p.quadratic = !std::strcmp(attrs[i + 1], "qcurve");
            }
        }
        r->contours.back().push_back(p);
    }
}

void XMLCALL outline_end(void* user, const XML_Char* name) {
    auto* r = static_cast<outline_reader*>(user);
    if (!std::strcmp(name, "contour")) r->in_contour = false;
    --r->depth;
}

// The first point replaces whatever the box held; growing from the initial zeros would wrongly
// pull the origin into it.
void extend(glif_box& b, bool& any, double x, double y) {
    if (!any) {
        b = {x, y, x, y};
        any = true;
        return;
    }
    b.x_min = std::min(b.x_min, x);
    b.x_max = std::max(b.x_max, x);
    b.y_min = std::min(b.y_min, y);
    b.y_max = std::max(b.y_max, y);
}

// The extremes of one coordinate of a Bézier segment between its ends.
void curve_extremes(const std::vector<double>& c, std::vector<double>& ts) {
    // Results are curve parameters that may fall outside 0..1 or occur twice; the caller filters
    // them. The vector is reused for x and y, so old roots must go first.
    ts.clear();
    if (c.size() == 3) {
        const double d = c[0] - 2 * c[1] + c[2];
        // Zero of the quadratic's linear derivative: 0, 10, 0 gives d = -20 and t = -10 / -20 =
        // 0.5. With d = 0 the derivative is constant and there is no turning point.
        if (d != 0) ts.push_back((c[0] - c[1]) / d);
    } else if (c.size() == 4) {
        // The derivative's roots: a t^2 + b t + k = 0.
        const double a = -c[0] + 3 * c[1] - 3 * c[2] + c[3];
        const double b = 2 * (c[0] - 2 * c[1] + c[2]);
        const double k = c[1] - c[0];
        // The derivative is divided by 3 throughout, which leaves its roots alone. Symmetric
        // curves lose the square term: 0, 12, 12, 0 gives a = 0, b = -24, k = 12, so t = 0.5,
        // where the curve reaches 9. Dividing by 2a would fail here.
        if (std::fabs(a) < 1e-12) {
            if (b != 0) ts.push_back(-k / b);
        } else {
            const double disc = b * b - 4 * a * k;
            // A negative discriminant means the coordinate runs one way along the whole curve, so
            // its ends already bound it.
            if (disc >= 0) {
                ts.push_back((-b + std::sqrt(disc)) / (2 * a));
                ts.push_back((-b - std::sqrt(disc)) / (2 * a));
            }
        }
    }
}

// Three values are taken as a quadratic; otherwise four are read, so a shorter vector must not be
// passed.
double bezier_at(const std::vector<double>& c, double t) {
    const double u = 1 - t;
    if (c.size() == 3) return u * u * c[0] + 2 * u * t * c[1] + t * t * c[2];
    return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

std::string integer_text(long long v) { return std::to_string(v); }

}  // namespace

// The parse only collects offsets into the unchanged input; all edits are then made on a copy. The
// original string comes back if no parser can be made, the XML is malformed or the root is not a
// glyph element.
std::string glif_with_vertical_metrics(const std::string& glif, int ascender) {
    glif_layout s;
    parser_ptr owner(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!owner) return glif;
    s.parser = owner.get();
    XML_SetUserData(s.parser, &s);
    XML_SetElementHandler(s.parser, layout_start, layout_end);
    XML_SetCharacterDataHandler(s.parser, layout_text);
    if (XML_Parse(s.parser, glif.data(), int(glif.size()), XML_TRUE) == XML_STATUS_ERROR ||
        !s.root_glyph || s.glyph_close_at < 0)
        return glif;

    // An empty <glyph/> is opened up first, so there is room inside.
    if (s.glyph_tag_end - s.glyph_tag_at >= 2 && glif[size_t(s.glyph_tag_end) - 2] == '/') {
        // The "/>" is the last two bytes of the tag: in "<glyph/>" the tag ends at 8, so bytes 6
        // and 7 are replaced, giving "<glyph></glyph>". The call then repeats to get fresh
        // offsets, and goes no deeper since the slash is gone.
        std::string open = glif;
        open.replace(size_t(s.glyph_tag_end) - 2, 2, "></glyph>");
        return glif_with_vertical_metrics(open, ascender);
    }
    // Edits from the end backwards, so earlier offsets stay valid.
    std::string out = glif;
    const std::string origin = integer_text(ascender);
    if (!s.has_vertical_origin) {
        const std::string entry =
            "<key>public.verticalOrigin</key>\n      <integer>" + origin + "</integer>\n";
        if (s.lib_dict_at >= 0) {
            // A self-closed dict has no inside, so it is replaced by an open pair around the
            // entry; an open one gets the entry right after its tag, ahead of its other keys.
            const std::string tag = out.substr(size_t(s.lib_dict_at), size_t(s.lib_dict_length));
            if (tag.size() >= 2 && tag.compare(tag.size() - 2, 2, "/>") == 0)
                out.replace(size_t(s.lib_dict_at), tag.size(),
                            "<dict>\n      " + entry + "    </dict>");
            else
                out.insert(size_t(s.lib_dict_at + s.lib_dict_length), "\n      " + entry);
        } else {
            out.insert(size_t(s.glyph_close_at),
                       "  <lib>\n    <dict>\n      " + entry + "    </dict>\n  </lib>\n");
        }
    }
    const std::string height = "height=\"" + integer_text(EM) + "\"";
    if (s.advance_at >= 0 && !s.advance_has_height) {
        size_t end = size_t(s.advance_at + s.advance_length);
        // The attribute goes before the tag's closing "/>" or ">": width="256"/> becomes
        // width="256" height="256"/>.
        size_t at = out[end - 2] == '/' ? end - 2 : end - 1;
        out.insert(at, " " + height);
    } else if (s.advance_at < 0) {
        // The root's start tag precedes every insertion made above, so its end offset still holds.
        out.insert(size_t(s.glyph_tag_end), "\n  <advance " + height + "/>");
    }
    return out;
}

// Only points inside contour elements are gathered, so a glyph built purely of components yields
// nullopt.
std::optional<glif_box> glif_ink_box(const std::string& glif) {
    outline_reader r;
    parser_ptr owner(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!owner) return std::nullopt;
    r.parser = owner.get();
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, outline_start, outline_end);
    if (XML_Parse(r.parser, glif.data(), int(glif.size()), XML_TRUE) == XML_STATUS_ERROR)
        return std::nullopt;
    return outline_points_box(r.contours);
}

std::optional<glif_box> outline_points_box(
    const std::vector<std::vector<glif_outline_point>>& contours) {
    glif_box box{0, 0, 0, 0};
    bool any = false;
    std::vector<double> xs, ys, ts;
    for (const std::vector<glif_outline_point>& c : contours) {
        const size_t n = c.size();
        // The value n stands for no on-curve point found. An empty contour also ends up in that
        // branch, which keeps it away from the modulo by n below.
        size_t first_on = n;
        for (size_t i = 0; i < n && first_on == n; ++i)
            if (c[i].on_curve) first_on = i;
        if (first_on == n) {
            // Off-curve points only: their hull bounds the curve.
            for (const glif_outline_point& p : c) extend(box, any, p.x, p.y);
            continue;
        }
        // From each on-curve point through the off-curve points after it to
        // the next on-curve point (the contour closes on itself).
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (first_on + k) % n;
            // Off-curve points are passed over here because the walk from the on-curve point
            // before them takes them in.
            if (!c[i].on_curve) continue;
            extend(box, any, c[i].x, c[i].y);
            xs = {c[i].x};
            ys = {c[i].y};
            size_t j = (i + 1) % n;
            // A contour with a single on-curve point leads back to that point, which then serves
            // as both ends of the curve.
            for (size_t steps = 0; !c[j].on_curve && steps < n; ++steps, j = (j + 1) % n) {
                xs.push_back(c[j].x);
                ys.push_back(c[j].y);
            }
            xs.push_back(c[j].x);
            ys.push_back(c[j].y);
            // Two entries are a line, already bounded by its ends. Three are a quadratic, and four
            // a cubic unless the end point is marked quadratic, in which case the two controls
            // belong to a chain of quadratics.
            if (xs.size() == 3 || (xs.size() == 4 && !c[j].quadratic)) {
                for (std::vector<double>* v : {&xs, &ys}) {
                    curve_extremes(*v, ts);
                    for (double t : ts)
                        if (t > 0 && t < 1) {
                            const double value = bezier_at(*v, t);
                            // An extreme is known in one axis only; the other argument repeats the
                            // start point's coordinate, which is already in the box and so changes
                            // nothing.
                            if (v == &xs)
                                extend(box, any, value, c[i].y);
                            else
                                extend(box, any, c[i].x, value);
                        }
                }
            } else if (xs.size() > 3) {
                // Several quadratic controls in a row: bounded by their hull.
                for (size_t m = 1; m + 1 < xs.size(); ++m) extend(box, any, xs[m], ys[m]);
            }
        }
    }
    if (!any) return std::nullopt;
    return box;
}

std::vector<int> chinese_code_page_bits(const std::vector<uint32_t>& code_points) {
    std::vector<int> bits;
    const std::pair<const char*, int> sets[] = {{"GB2312", 18}, {"BIG5", 20}};
    for (const auto& [charset, bit] : sets) {
        // The target set comes first and the source second. A set this iconv does not know is
        // skipped and its bit left out.
        iconv_t cd = iconv_open(charset, "UTF-32BE");
        if (cd == iconv_t(-1)) continue;
        bool covered = false;
        for (uint32_t u : code_points) {
            // ASCII letters convert to both sets, so counting them would set both bits for nearly
            // any font.
            if (u < 0x80) continue;
            // The bytes are laid out high to low to match UTF-32BE: U+4E2D becomes 00 00 4E 2D.
            char in[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
            char out[8];
            char* inp = in;
            char* outp = out;
            size_t in_left = 4, out_left = sizeof out;
            // With null buffers iconv returns to its initial state, so a failed character cannot
            // affect the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &in_left, &outp, &out_left) != size_t(-1) && in_left == 0) {
                covered = true;
                break;
            }
        }
        iconv_close(cd);
        if (covered) bits.push_back(bit);
    }
    return bits;
}

void add_cjk_font_info(plist_value& info, const std::vector<uint32_t>& code_points, int ascender) {
    // Writes a key only where it is missing, so values set by hand survive repeated runs.
    auto put = [&](const char* key, plist_value value) {
        if (!info.find(key)) info.set(key, std::move(value));
    };
    auto integer = [](long long v) { return plist_value::integer_value(v); };
    const int descender = ascender - EM;
    // Horizontal lines of the em box: typographic, hhea.
    put("openTypeOS2TypoAscender", integer(ascender));
    put("openTypeOS2TypoDescender", integer(descender));
    put("openTypeOS2TypoLineGap", integer(0));
    put("openTypeHheaAscender", integer(ascender));
    put("openTypeHheaDescender", integer(descender));
    put("openTypeHheaLineGap", integer(0));
    // Vertical lines: half the em on either side of the vertical baseline.
    put("openTypeVheaVertTypoAscender", integer(EM / 2));
    put("openTypeVheaVertTypoDescender", integer(-EM / 2));
    put("openTypeVheaVertTypoLineGap", integer(0));
    // Rise 0 and run 1 describe a horizontal caret, as suits text that runs downward.
    put("openTypeVheaCaretSlopeRise", integer(0));
    put("openTypeVheaCaretSlopeRun", integer(1));
    put("openTypeVheaCaretOffset", integer(0));
    if (!info.find("openTypeGaspRangeRecords")) {
        plist_value records = plist_value::array_value();
        auto record = [&](int max_ppem, int behaviour) {
            plist_value r = plist_value::dict_value();
            r.set("rangeMaxPPEM", integer(max_ppem));
            plist_value bits = plist_value::array_value();
            // The plist wants bit numbers, not a mask: 0x1 | 0x2 becomes the list 0, 1 and 0x2 |
            // 0x8 becomes 1, 3.
            for (int b = 0; b < 16; ++b)
                if (behaviour >> b & 1) bits.items.push_back(integer(b));
            r.set("rangeGaspBehavior", std::move(bits));
            records.items.push_back(std::move(r));
        };
        // Ranges go in ascending order, and the last must end at 0xFFFF to cover all larger sizes.
        record(GASP_SMALL_PPEM, GASP_SMALL_BEHAVIOUR);
        record(0xFFFF, GASP_LARGE_BEHAVIOUR);
        info.set("openTypeGaspRangeRecords", std::move(records));
    }
    // The bit lists: the stored bits and those of the code points.
    auto merge_bits = [&](const char* key, const std::set<int>& computed) {
        // The set removes duplicates and sorts, so running again with the same code points gives
        // the same list.
        std::set<int> bits = computed;
        if (const plist_value* old = info.find(key); old && old->type == plist_value::kind::array)
            for (const plist_value& v : old->items) bits.insert(std::atoi(v.text.c_str()));
        // With nothing stored and nothing computed the key is left as it was, not written as an
        // empty list.
        if (bits.empty()) return;
        plist_value list = plist_value::array_value();
        for (int b : bits) list.items.push_back(integer(b));
        info.set(key, std::move(list));
    };
    const std::vector<int> pages = chinese_code_page_bits(code_points);
    merge_bits("openTypeOS2CodePageRanges", std::set<int>(pages.begin(), pages.end()));
    merge_bits("openTypeOS2UnicodeRanges", unicode_range_bits(code_points));
}

std::string features_with_base(const std::string& features, const std::vector<glif_box>& boxes,
                               int ascender) {
    // The old block out first.
    std::string text = features;
    const size_t begin = text.find(BASE_BLOCK_BEGIN);
    if (begin != std::string::npos) {
        size_t end = text.find(BASE_BLOCK_END, begin);
        // Without an end marker everything from the begin marker on is cut.
        end = end == std::string::npos ? text.size() : end + std::strlen(BASE_BLOCK_END);
        text.erase(begin, end - begin);
    }
    // This test must follow the removal, or the block from an earlier run would pass for a table
    // of the font's own and never be updated.
    if (text.find("table BASE") != std::string::npos) return text;

    const int descender = ascender - EM;
    // The ideographic character face: the glyphs' average ink box, or the
    // em box without glyphs.
    double sums[4] = {0, 0, 0, 0};
    for (const glif_box& b : boxes) {
        sums[0] += b.x_min;
        sums[1] += b.y_min;
        sums[2] += b.x_max;
        sums[3] += b.y_max;
    }
    // Order is left, bottom, right, top, matching the sums; with an ascender of 220 and no boxes
    // it is 0, -36, 256, 220.
    long face[4] = {0, descender, EM, ascender};
    if (!boxes.empty())
        for (int i = 0; i < 4; ++i) face[i] = std::lround(sums[i] / double(boxes.size()));
    auto n = [](long v) { return std::to_string(v); };
    // Tags in order: icfb icft ideo idtp romn. Horizontally they are
    // heights; vertically x positions, the Roman baseline where a rotated
    // Latin line's baseline falls (the descender's depth from the left).
    const std::string horizontal =
        n(face[1]) + " " + n(face[3]) + " " + n(descender) + " " + n(ascender) + " 0";
    // Values follow the tag order. For ascender 220 and no boxes the horizontal list is -36 220
    // -36 220 0 and this one is 0 256 0 256 36.
    const std::string vertical =
        n(face[0]) + " " + n(face[2]) + " 0 " + n(EM) + " " + n(-descender);
    std::string block = BASE_BLOCK_BEGIN;
    block += "table BASE {\n";
    block += "  HorizAxis.BaseTagList icfb icft ideo idtp romn;\n";
    // Each entry names the script, its default baseline tag and then one value per tag of the list
    // above, so the numbers must keep that order.
    block += "  HorizAxis.BaseScriptList DFLT ideo " + horizontal + ", hani ideo " + horizontal +
             ", kana ideo " + horizontal + ", latn romn " + horizontal + ";\n";
    block += "  VertAxis.BaseTagList icfb icft ideo idtp romn;\n";
    block += "  VertAxis.BaseScriptList DFLT ideo " + vertical + ", hani ideo " + vertical +
             ", kana ideo " + vertical + ", latn romn " + vertical + ";\n";
    block += "} BASE;\n";
    block += BASE_BLOCK_END;
    // The begin marker has to start on a line of its own, or it would run on from the last feature
    // line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text + block;
}
