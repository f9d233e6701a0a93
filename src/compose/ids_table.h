// The table of description sequences of common characters that comes with
// the programs (data/ids.txt): which parts a character is made of and how
// they are laid out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compose/ids.h"

struct ids_entry {
    char32_t character = 0;
    ids_node ids;
};

struct ids_table {
    std::vector<ids_entry> entries;
    std::unordered_map<char32_t, size_t> by_character;

    const ids_entry* find(char32_t c) const;
    // A character whose whole description is `node`, or 0.
    char32_t character_of(const ids_node& node) const;
};

// Parses a table: a character, a tab, its description a line; # starts a
// comment line. False with the line number and the reason.
bool parse_ids_table(std::string_view text, ids_table& out, std::string& error);

// The built-in table, parsed on first use.
const ids_table& builtin_ids_table();
