/*
 * Turns UTF-8 description text into a tree of operators and parts, and back. parse_ids decodes the
 * whole text to code points first, then ids_reader walks them once in prefix order, each operator
 * recursing for as many parts as ids_arity gives it. Working on code points lets error positions
 * count characters rather than bytes. The first error ends the walk, and the result is handed over
 * only after the whole text has been used up.
 */
#include "compose/ids.h"

#include <cstdio>

int ids_arity(char32_t c) {
    // The three-part operators lie inside the two-part range, so they are tested first.
    if (c == 0x2FF2 || c == 0x2FF3) return 3;
    if (c >= 0x2FF0 && c <= 0x2FFB) return 2;
    return 0;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// pos must lie inside s. On failure pos stays put, while c may hold a partial value.
bool next_utf8(std::string_view s, size_t& pos, char32_t& c) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(pos);
    int extra;
    // The smallest code point that needs this many bytes: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t least;
    if (b < 0x80) {
        c = b;
        ++pos;
        return true;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07, least = 0x10000;
    } else {
        return false;
    }
    if (pos + size_t(extra) >= s.size()) return false;
    for (int i = 1; i <= extra; ++i) {
        if ((byte(pos + size_t(i)) & 0xC0) != 0x80) return false;
        c = (c << 6) | (byte(pos + size_t(i)) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    pos += size_t(extra) + 1;
    return true;
}

namespace {

// Description characters of later versions and the stroke-subtraction
// operator, which this layout does not place.
bool unknown_operator(char32_t c) { return (c >= 0x2FFC && c <= 0x2FFF) || c == 0x31EF; }

// ASCII controls and the space are shown by code alone, which keeps the message on one line: a
// newline gives U+000A.
std::string show(char32_t c) {
    std::string s;
    if (c >= 0x21 && c < 0x7F) {
        s += char(c);
    } else if (c >= 0x80) {
        append_utf8(s, c);
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    return s.empty() ? std::string(code) : s + " (" + code + ")";
}

struct ids_reader {
    std::vector<char32_t> text;
    size_t at = 0;
    std::string error;

    // A code point must be left at `at` on entry; parse_ids refuses empty text and the checks
    // below cover the parts.
    bool node(ids_node& out) {
        const char32_t c = text[at];
        const size_t position = at + 1;
        ++at;
        const int arity = ids_arity(c);
        if (arity == 0) {
            if (unknown_operator(c)) {
                error = "unknown operator " + show(c) + " at " + std::to_string(position);
                return false;
            }
            if (c < 0xA0) {  // spaces, controls, ASCII
                error = show(c) + " at " + std::to_string(position) +
                        " is neither an operator nor a character part";
                return false;
            }
            out.op = ids_op::leaf;
            out.leaf = c;
            return true;
        }
        out.op = ids_op(c);
        if (at == text.size()) {
            error = "nothing after the operator " + show(c) + " at " + std::to_string(position);
            return false;
        }
        // Sized once before recursing, so the reference handed to each nested call stays valid
        // while the parts are filled in.
        out.parts.resize(size_t(arity));
        for (int i = 0; i < arity; ++i) {
            if (at == text.size()) {
                error = "unbalanced: the operator " + show(c) + " at " + std::to_string(position) +
                        " takes " + std::to_string(arity) + " parts, the sequence ends after " +
                        std::to_string(i);
                return false;
            }
            if (!node(out.parts[size_t(i)])) return false;
        }
        return true;
    }
};

}  // namespace

bool parse_ids(std::string_view utf8, ids_node& out, std::string& error) {
    ids_reader r;
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t c;
        if (!next_utf8(utf8, pos, c)) {
            error = "not UTF-8 text";
            return false;
        }
        r.text.push_back(c);
    }
    if (r.text.empty()) {
        error = "an empty description";
        return false;
    }
    ids_node parsed;
    if (!r.node(parsed)) {
        error = r.error;
        return false;
    }
    // A description is complete as soon as its operators have their parts, so two plain characters
    // in a row fail here, with the second reported at 2.
    if (r.at != r.text.size()) {
        error = "unbalanced: " + show(r.text[r.at]) + " at " + std::to_string(r.at + 1) +
                " follows a complete description";
        return false;
    }
    out = std::move(parsed);
    return true;
}

std::string ids_text(const ids_node& node) {
    std::string s;
    if (node.op == ids_op::leaf) {
        append_utf8(s, node.leaf);
        return s;
    }
    append_utf8(s, char32_t(node.op));
    for (const ids_node& part : node.parts) s += ids_text(part);
    return s;
}
