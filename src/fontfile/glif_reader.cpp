/*
 * Reads a .glif with expat, whose start and end callbacks fill the glif_glyph as the elements
 * pass. A depth counter and two flags let an element count only at its proper place in the tree.
 * The lib takes another way: the callbacks note just the byte offsets of its inner text, and after
 * a successful parse read_glif cuts that text out and hands it to parse_plist.
 */
#include "fontfile/glif_reader.h"

#include <expat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

struct Reader {
    XML_Parser parser;
    glif_glyph* out;
    std::string error;
    int depth = 0;
    bool root_ok = false;
    bool in_outline = false, in_contour = false;
    long lib_from = -1, lib_to = -1;  // byte offsets of the lib's inner text
};

// Expat passes names and values in turn, ended by a null pointer, hence the step of two.
const char* attribute(const XML_Char** attrs, const char* name) {
    for (int i = 0; attrs[i]; i += 2)
        if (!std::strcmp(attrs[i], name)) return attrs[i + 1];
    return nullptr;
}

// The whole text must be one finite number: "12.5" passes, while a missing or empty attribute,
// "12px", "nan" and "1e999" are refused. v may have been changed even when the result is false.
bool number(const char* text, double& v) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtod(text, &end);
    return *end == '\0' && errno == 0 && std::isfinite(v);
}

// Keeps the first reason, because expat can still call a handler after the stop. The stop makes
// XML_Parse fail, so read_glif looks at this error before expat's own.
void fail(Reader& r, const std::string& why) {
    if (r.error.empty()) r.error = why;
    XML_StopParser(r.parser, XML_FALSE);
}

void start(void* user, const XML_Char* name, const XML_Char** attrs) {
    Reader& r = *static_cast<Reader*>(user);
    // Counted before any test, so the root is at depth 1, its children at 2, a contour at 3 and a
    // point at 4.
    const int depth = ++r.depth;
    if (depth == 1) {
        r.root_ok = !std::strcmp(name, "glyph");
        if (!r.root_ok) fail(r, "not a glyph");
        return;
    }
    if (depth == 2 && !std::strcmp(name, "unicode")) {
        const char* hex = attribute(attrs, "hex");
        char* end = nullptr;
        const unsigned long u = hex ? std::strtoul(hex, &end, 16) : 0;
        // The tests for a missing or empty value come first, since end is set only when there is
        // text. "9089" gives 0x9089; "90 89" stops at the space and "110000" is above the last
        // code point, so both are refused.
        if (!hex || !*hex || *end || u > 0x10FFFF) return fail(r, "a bad unicode value");
        r.out->unicodes.push_back(uint32_t(u));
    } else if (depth == 2 && !std::strcmp(name, "outline")) {
        r.in_outline = true;
    } else if (depth == 2 && !std::strcmp(name, "lib")) {
        // The tag's position plus its length is the first byte behind it. end() notes where the
        // closing tag begins, and the two offsets enclose the inner text.
        r.lib_from = XML_GetCurrentByteIndex(r.parser) + XML_GetCurrentByteCount(r.parser);
    } else if (depth == 3 && r.in_outline && !std::strcmp(name, "contour")) {
        r.in_contour = true;
        r.out->contours.emplace_back();
    } else if (depth == 4 && r.in_contour && !std::strcmp(name, "point")) {
        glif_point p;
        if (!number(attribute(attrs, "x"), p.x) || !number(attribute(attrs, "y"), p.y))
            return fail(r, "a point without its coordinates");
        const char* type = attribute(attrs, "type");
        p.type = type ? type : "";
        // A point marked "offcurve" and one without a type come out the same, with an empty type.
        if (p.type == "offcurve") p.type.clear();
        if (!p.type.empty() && p.type != "line" && p.type != "curve" && p.type != "qcurve" &&
            p.type != "move")
            return fail(r, "a point of unknown type " + p.type);
        r.out->contours.back().push_back(p);
    }
}

void end(void* user, const XML_Char* name) {
    Reader& r = *static_cast<Reader*>(user);
    // Taken before the decrement, so it equals the depth start() saw for the same element.
    const int depth = r.depth--;
    if (depth == 2 && !std::strcmp(name, "outline")) r.in_outline = false;
    if (depth == 3 && !std::strcmp(name, "contour")) r.in_contour = false;
    if (depth == 2 && !std::strcmp(name, "lib")) r.lib_to = XML_GetCurrentByteIndex(r.parser);
}

}  // namespace

// out is cleared first and filled during the parse, so after a false result it can hold part of a
// glyph.
bool read_glif(const std::string& text, glif_glyph& out, std::string& reason) {
    out = glif_glyph{};
    Reader r{XML_ParserCreate("UTF-8"), &out, {}};
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> owner(r.parser,
                                                                                   XML_ParserFree);
    if (!r.parser) {
        reason = "out of memory";
        return false;
    }
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, start, end);
    // The text goes in as one final chunk, so expat's byte offsets are positions in text.
    const bool parsed =
        XML_Parse(r.parser, text.data(), int(text.size()), XML_TRUE) == XML_STATUS_OK;
    if (!r.error.empty()) {
        reason = r.error;
        return false;
    }
    if (!parsed) {
        reason = std::string("line ") + std::to_string(XML_GetCurrentLineNumber(r.parser)) + ": " +
                 XML_ErrorString(XML_GetErrorCode(r.parser));
        return false;
    }
    if (!r.root_ok) {
        reason = "not a glyph";
        return false;
    }
    // Both offsets stay -1 in a glyph without a lib, and out.lib then stays empty. The inner text
    // is wrapped in a plist element because parse_plist gets it as a document of its own.
    if (r.lib_from >= 0 && r.lib_to >= r.lib_from) {
        const std::string inner = text.substr(size_t(r.lib_from), size_t(r.lib_to - r.lib_from));
        plist_value lib;
        std::string why;
        if (!parse_plist("<plist version=\"1.0\">" + inner + "</plist>", lib, why) ||
            lib.type != plist_value::kind::dict) {
            reason = "the glyph's lib is no dictionary" + (why.empty() ? "" : ": " + why);
            return false;
        }
        out.lib = std::move(lib);
    }
    return true;
}
