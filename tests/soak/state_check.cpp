/*
 * Turns the text of a state dump into a name-to-value map and reports the first broken rule as a
 * message, an empty string meaning none. check_dumps finds the files of a folder and sends each
 * one through parse_dump and then check_dump, stopping at the first fault. The lengths are judged
 * before the points and slots, so the later checks can build on them.
 */
#include "soak/state_check.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "model/model.h"

namespace soak {
namespace {

// Fails on a missing name and on a value that does not start with a number, so check_dump returns
// before it uses an unset variable.
bool number(const Dump& d, const char* name, long& out) {
    auto it = d.find(name);
    if (it == d.end()) return false;
    std::istringstream in(it->second);
    return bool(in >> out);
}

// The "k,x,y" triples of a points line.
std::vector<long> point_kinds(const std::string& text, size_t& count) {
    std::vector<long> kinds;
    std::istringstream in(text);
    count = 0;
    for (std::string p; in >> p;) {
        ++count;
        // strtol stops at the first comma, so 3,64,96 gives kind 3.
        kinds.push_back(std::strtol(p.c_str(), nullptr, 10));
    }
    return kinds;
}

}  // namespace

Dump parse_dump(const std::string& text) {
    Dump d;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Splitting at the first colon leaves a slot's point count in the name: "slot 1 8:
        // 3,64,96" is stored under "slot 1 8".
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        d[line.substr(0, colon)] = value;
    }
    return d;
}

std::string check_dump(const Dump& d) {
    long work_len, cur_point, undo_len, lib_count;
    if (!number(d, "work_len", work_len) || !number(d, "cur_point", cur_point) ||
        !number(d, "undo_len", undo_len) || !number(d, "lib_count", lib_count))
        return "incomplete dump";
    // Drawing copies two points behind the last one, so a contour may use
    // the room only up to that copy.
    auto length_fault = [](const char* name, long len) -> std::string {
        if (len < 0 || len % 3 != 0 || len + CONTOUR_LEAD_IN > CONTOUR_ROOM)
            return std::string(name) + " " + std::to_string(len) +
                   " is no contour length within the buffer room";
        return "";
    };
    if (auto f = length_fault("work_len", work_len); !f.empty()) return f;
    if (auto f = length_fault("undo_len", undo_len); !f.empty()) return f;
    // cur_point is a byte offset, three bytes to a point: a work_len of 24 allows 0, 3 and so on
    // up to 21.
    if (work_len > 0 && (cur_point < 0 || cur_point >= work_len || cur_point % 3 != 0))
        return "cur_point " + std::to_string(cur_point) + " outside the contour of " +
               std::to_string(work_len) + " bytes";
    if (lib_count < 0 || lib_count > LIBRARY_SLOTS) return "lib_count " + std::to_string(lib_count);

    size_t count = 0;
    const std::vector<long> kinds = point_kinds(d.count("work") ? d.at("work") : "", count);
    if (long(count) * 3 != work_len) return "work: lists " + std::to_string(count) + " points";
    // Fitting marks points only while it runs; nothing waits for input then.
    for (long k : kinds)
        if (k < 0 || k > SEG_SMOOTH_BOTH) return "work: a point of kind " + std::to_string(k);

    for (int n = 1; n <= LIBRARY_SLOTS; ++n) {
        auto it = std::find_if(d.begin(), d.end(), [&](const auto& e) {
            // The space after the number keeps slot 1 from matching a slot 10.
            return e.first.rfind("slot " + std::to_string(n) + " ", 0) == 0;
        });
        if (it == d.end()) return "slot " + std::to_string(n) + " missing";
        // Skips "slot " and the one or two digits of n, so "slot 1 8" gives 8.
        const long points = std::strtol(it->first.c_str() + 5 + (n >= 10 ? 2 : 1), nullptr, 10);
        if (points < 0 || points > SLOT_POINTS)
            return it->first + ": more points than a slot holds";
    }
    return "";
}

int check_dumps(const std::filesystem::path& dir, std::string& where) {
    std::vector<std::filesystem::path> dumps;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("state_", 0) == 0) dumps.push_back(e.path());
    // Directory order is unspecified; sorting makes the reported fault that of the lowest file
    // name.
    std::sort(dumps.begin(), dumps.end());
    for (const auto& p : dumps) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        const std::string fault = check_dump(parse_dump(s.str()));
        if (!fault.empty()) {
            where = p.filename().string() + ": " + fault;
            return -1;
        }
    }
    return int(dumps.size());
}

}  // namespace soak
