// The invariants of the editor's state that must hold whenever it waits for
// input, checked on the headless host's state dumps.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace soak {

// A dump's "name: value" lines.
using Dump = std::map<std::string, std::string>;
Dump parse_dump(const std::string& text);

// Empty when the dump holds the invariants, else what is wrong.
std::string check_dump(const Dump& dump);

// Checks the dumps state_*.txt in dir: their number, or -1 with the dump
// and the fault in where.
int check_dumps(const std::filesystem::path& dir, std::string& where);

}  // namespace soak
