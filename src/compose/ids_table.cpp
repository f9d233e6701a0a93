/*
 * Parses lines of character, tab and description into a list plus an index by character, and looks
 * entries up both ways. Finding by character goes through the index; finding by description scans
 * the list in order. A parse builds its own table and replaces the caller's only when the whole
 * text was accepted, so a failure leaves it as it was.
 */
#include "compose/ids_table.h"

#include <cstdlib>

extern const unsigned char ids_table_text[];
extern const size_t ids_table_size;

const ids_entry* ids_table::find(char32_t c) const {
    auto it = by_character.find(c);
    return it == by_character.end() ? nullptr : &entries[it->second];
}

char32_t ids_table::character_of(const ids_node& node) const {
    if (node.op == ids_op::leaf) return node.leaf;
    // Two characters may share a description; the earlier entry is returned.
    for (const ids_entry& e : entries)
        if (e.ids == node) return e.character;
    return 0;
}

bool parse_ids_table(std::string_view text, ids_table& out, std::string& error) {
    ids_table table;
    int line_number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        size_t pos = 0;
        char32_t c = 0;
        std::string reason;
        ids_entry entry;
        // pos must land on the tab, so exactly one character precedes it; a line starting with the
        // tab decodes the tab itself and ends at 1, not 0.
        if (tab == std::string_view::npos || !next_utf8(line, pos, c) || pos != tab) {
            reason = "not a character, a tab and a description";
        } else if (!parse_ids(line.substr(tab + 1), entry.ids, reason)) {
        } else if (table.by_character.count(c)) {
            reason = "a second line for the same character";
        }
        if (!reason.empty()) {
            error = "line " + std::to_string(line_number) + ": " + reason;
            return false;
        }
        entry.character = c;
        // The index is the size before the entry is added; positions, unlike pointers, survive the
        // list growing.
        table.by_character[c] = table.entries.size();
        table.entries.push_back(std::move(entry));
    }
    out = std::move(table);
    return true;
}

const ids_table& builtin_ids_table() {
    static const ids_table table = [] {
        ids_table t;
        std::string error;
        // The table is checked by the tests; a broken one is a build fault.
        if (!parse_ids_table(
                std::string_view(reinterpret_cast<const char*>(ids_table_text), ids_table_size), t,
                error))
            std::abort();
        return t;
    }();
    return table;
}
