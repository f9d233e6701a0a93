// XML property lists, as the UFO format keeps its metadata: read into a
// tree that keeps every value (numbers, dates and data as their text) so a
// list can be changed in a few keys and written back with the rest intact.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct plist_entry;

struct plist_value {
    enum class kind { string, integer, real, boolean, date, data, array, dict };
    kind type = kind::string;
    std::string text;   // string, date and data as written; integer and real as written
    bool flag = false;  // boolean
    std::vector<plist_value> items;    // array
    std::vector<plist_entry> entries;  // dict, in file order

    static plist_value string_value(std::string s);
    static plist_value integer_value(long long v);
    static plist_value array_value();
    static plist_value dict_value();

    // Dict look-up; nullptr when absent or not a dict.
    const plist_value* find(const std::string& key) const;
    plist_value* find(const std::string& key);
    // Sets a dict entry, in place when present, else at the end.
    void set(const std::string& key, plist_value value);
};

struct plist_entry {
    std::string first;  // the key
    plist_value second;
};

// Parses a whole document; false with a reason ("line N: ...") when it is
// not well-formed XML or not a property list.
bool parse_plist(const std::string& text, plist_value& out, std::string& reason);

// The document with a tab per nesting level.
std::string write_plist(const plist_value& root);
