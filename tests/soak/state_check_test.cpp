// The soak's judgement of a state dump: a sound state passes, and each kind
// of broken invariant is named.
#include <gtest/gtest.h>

#include <string>

#include "soak/state_check.h"

namespace {

// The start-up state: the octagon in the work contour and in slot 1.
std::string dump_text(
    const std::string& work_len = "24", const std::string& cur_point = "0",
    const std::string& work =
        " 3,64,96 3,64,160 3,96,192 3,160,192 3,192,160 3,192,96 3,160,64 3,96,64",
    const std::string& lib_count = "1", const std::string& slot1 = "8") {
    // The arguments go in as they are, so a case can make fields disagree. By default eight points
    // of three bytes match the work_len of 24.
    std::string t = "work_len: " + work_len + "\ncur_point: " + cur_point +
                    "\ncur_x: 64\ncur_y: 96\nwork:" + work +
                    "\nundo_len: 24\nundo: 3,64,96\nlib_count: " + lib_count + "\nlib_index: 1\n";
    // One point listed under a count of 8 still passes, because check_dump takes a slot's count
    // from its name and does not compare the list.
    t += "slot 1 " + slot1 + ": 3,64,96\n";
    // check_dump wants a line for each slot up to LIBRARY_SLOTS, empty ones too; with more than
    // eight slots even the sound state would fail.
    for (int n = 2; n <= 8; ++n) t += "slot " + std::to_string(n) + " 0:\n";
    return t + "edit_function: 0\nbells: 0\n";
}

TEST(StateCheck, SoundStatePasses) {
    EXPECT_EQ(soak::check_dump(soak::parse_dump(dump_text())), "");
    // An empty contour has no active point to check.
    EXPECT_EQ(soak::check_dump(soak::parse_dump(dump_text("0", "0", "", "0"))), "");
}

TEST(StateCheck, EachBrokenInvariantIsNamed) {
    struct Case {
        const char* what;
        std::string dump;
        const char* named;
    };
    // check_dump stops at its first fault, so a case must pass the checks ahead of its target: 990
    // is a multiple of 3 and fails only on the room, and the kind 11 case has a work_len of 6 to
    // match its two points.
    const Case cases[] = {
        {"length not a multiple of 3", dump_text("25"), "work_len 25"},
        {"length past the room", dump_text("990"), "work_len 990"},
        {"active point at the end", dump_text("24", "24"), "cur_point 24"},
        {"active point between points", dump_text("24", "4"), "cur_point 4"},
        {"nine contours",
         dump_text("24", "0",
                   " 3,64,96 3,64,160 3,96,192 3,160,192 3,192,160 3,192,96 3,160,64 3,96,64", "9"),
         "lib_count 9"},
        {"fitting mark left", dump_text("6", "0", " 11,1,1 3,2,2"), "kind 11"},
        {"points listed differ from the length", dump_text("9", "0", " 3,1,1 3,2,2"),
         "lists 2 points"},
        {"slot over 80 points",
         dump_text("24", "0",
                   " 3,64,96 3,64,160 3,96,192 3,160,192 3,192,160 3,192,96 3,160,64 3,96,64", "1",
                   "81"),
         "more points than a slot holds"},
        {"dump cut short", "work_len: 24\n", "incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fault = soak::check_dump(soak::parse_dump(c.dump));
        // An unnoticed fault gives an empty string, which contains no expected text, so it fails
        // here too.
        EXPECT_NE(fault.find(c.named), std::string::npos) << fault;
    }
}

}  // namespace
