// The browse keys and the corner picks with their first-round corrections.
#include <gtest/gtest.h>

#include "core/commands/browse.h"
#include "input/key_codes.h"

namespace {

// Corners the list leaves out stay at (0, 0) because the struct is value-initialised. The index is
// not checked, so the list must not be longer than the corner arrays.
ScanCorners corners(std::initializer_list<std::pair<int, int>> pts) {
    ScanCorners c{};
    int i = 0;
    for (auto [x, y] : pts) {
        c.corner_x[i] = int16_t(x);
        c.corner_y[i] = int16_t(y);
        ++i;
    }
    return c;
}

// The last reachable pixel is (639, 699) with these sizes, which the clamping cases rely on. The
// value for picks decides whether pick_corner still applies its first-round corrections.
BrowseState at(int16_t k, int16_t picks, int16_t x, int16_t y) {
    BrowseState s;
    s.corner_index = k;
    s.corner0_picks = picks;
    s.x = x;
    s.y = y;
    s.row_bits = 640;
    s.image_height = 700;
    return s;
}

// Only as many corners as the list holds are compared, so give all four when untouched corners
// matter.
void expect_corners(const ScanCorners& c, std::initializer_list<std::pair<int, int>> pts) {
    int i = 0;
    for (auto [x, y] : pts) {
        EXPECT_EQ(c.corner_x[i], x) << "corner " << i;
        EXPECT_EQ(c.corner_y[i], y) << "corner " << i;
        ++i;
    }
}

// The corners run down the left side and back up the right, since y grows downwards. The first
// element spells out std::pair so that the type of the other braced pairs can be deduced.
const auto square = {std::pair{0, 0}, {0, 100}, {100, 100}, {100, 0}};

}  // namespace

// Corner 0 moves by (10, 0), so the other three must move by the same amount. The crosshair then
// lands on corner 1's shifted place, x = 66, not on its old x of 56.
TEST(CornerPick, Corner0DragsTheWholeBox) {
    ScanCorners c = corners({{49, 26}, {56, 608}, {607, 603}, {604, 18}});
    BrowseState s = at(0, 0, 59, 26);
    pick_corner(c, s);
    expect_corners(c, {{59, 26}, {66, 608}, {617, 603}, {614, 18}});
    EXPECT_EQ(s.corner0_picks, 1);
    EXPECT_EQ(s.corner_index, 1);
    EXPECT_EQ(s.x, 66);  // the crosshair jumps to the next corner
    EXPECT_EQ(s.y, 608);
}

// Corner 1 goes from (0, 100) to (10, 110). The expected corner 2 agrees with a height scaled by
// 110/100, and with a slant of 10 over 110 rows taken at its old height: 10 * 100 / 110 = 9, so x
// = 109.
TEST(CornerPick, Corner1CarriesSlantAndHeightToTheRightCorners) {
    ScanCorners c = corners(square);
    BrowseState s = at(1, 1, 10, 110);
    pick_corner(c, s);
    expect_corners(c, {{0, 0}, {10, 110}, {109, 110}, {100, 0}});
    EXPECT_EQ(s.corner_index, 2);
    EXPECT_EQ(s.x, 109);
}

// The x step divides by corner 2's stored distance from corner 0 (100), the y step by the picked
// one (120), so x has to be corrected first. Corner 1 is already picked and must not move.
TEST(CornerPick, Corner2CorrectsCorner3UsingItsNewX) {
    ScanCorners c = corners(square);
    BrowseState s = at(2, 1, 120, 111);
    pick_corner(c, s);
    // x: 100 + 100 * 20/100; y: 0 + 120 * 11/120 (with the old x it would be 9).
    expect_corners(c, {{0, 0}, {0, 100}, {120, 111}, {120, 11}});
}

// The picks repeat the places used in the two tests above, so a correction that still ran would
// show up as (109, 110) or (120, 11).
TEST(CornerPick, NoCorrectionsInTheSecondRoundOrAtCorner3) {
    ScanCorners c = corners(square);
    BrowseState s = at(1, 2, 10, 110);
    pick_corner(c, s);
    // The assignment yields s itself, so pick_corner advances the same state that is checked at
    // the end.
    pick_corner(c, s = at(2, 2, 120, 111));
    expect_corners(c, {{0, 0}, {10, 110}, {120, 111}, {100, 0}});
    // Here the pick count is 0, so it is the corner, not the round, that rules out a correction.
    // The index wraps from 3 to 0.
    pick_corner(c, s = at(3, 0, 90, 5));
    expect_corners(c, {{0, 0}, {10, 110}, {120, 111}, {90, 5}});
    EXPECT_EQ(s.corner_index, 0);
}

// Each correction has two divisors, one from the stored corner and one from the picked corner, and
// either being zero must skip it whole. In the last case the x step alone could run and would give
// 100 + 100 * -100/100 = 0, yet corner 3 stays at 100.
TEST(CornerPick, ZeroDivisorSkipsTheCorrectionButStoresTheCorner) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> start;
        int16_t k, x, y;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"corner 1 on corner 0's row",
         {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
         1,
         10,
         0,
         {{0, 0}, {10, 0}, {100, 100}, {100, 0}}},
        {"corner 1 stored on corner 0's row",
         {{0, 0}, {0, 0}, {100, 100}, {100, 0}},
         1,
         10,
         50,
         {{0, 0}, {10, 50}, {100, 100}, {100, 0}}},
        {"corner 2 stored on corner 0's column",
         {{0, 0}, {0, 100}, {0, 100}, {100, 0}},
         2,
         50,
         120,
         {{0, 0}, {0, 100}, {50, 120}, {100, 0}}},
        {"corner 2 picked on corner 0's column",
         {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
         2,
         0,
         120,
         {{0, 0}, {0, 100}, {0, 120}, {100, 0}}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        // corners() takes an initializer_list, which a vector cannot become, so the points are
        // copied and compared by hand.
        ScanCorners c{};
        for (int i = 0; i < 4; ++i) {
            c.corner_x[i] = int16_t(cs.start[size_t(i)].first);
            c.corner_y[i] = int16_t(cs.start[size_t(i)].second);
        }
        // One pick of corner 0 keeps the corrections enabled; with 2 the cases would pass without
        // reaching a divisor.
        BrowseState s = at(cs.k, 1, cs.x, cs.y);
        pick_corner(c, s);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.corner_x[i], cs.expected[size_t(i)].first) << i;
            EXPECT_EQ(c.corner_y[i], cs.expected[size_t(i)].second) << i;
        }
    }
}

// Arrows step by 1, or by 10 with Shift; Home goes 220 to the left (300 to 80) and PgUp 256 up
// (300 to 44). Digits act as arrows only with Shift, so a plain '4' leaves the crosshair alone.
TEST(BrowseKeys, MovesAreStepsClampedToThePicture) {
    struct Case {
        int key;
        bool shift;
        int16_t x, y;        // before
        int16_t to_x, to_y;  // after
    };
    const Case cases[] = {
        {KEY_LEFT, false, 5, 5, 4, 5},     {KEY_LEFT, true, 5, 5, 0, 5},
        {KEY_RIGHT, true, 600, 5, 610, 5}, {KEY_RIGHT, true, 635, 5, 639, 5},
        {KEY_UP, false, 5, 0, 5, 0},       {KEY_DOWN, true, 5, 695, 5, 699},
        {KEY_HOME, false, 300, 5, 80, 5},  {KEY_HOME, true, 100, 5, 0, 5},
        {KEY_END, false, 500, 5, 639, 5},  {KEY_PGUP, false, 5, 300, 5, 44},
        {KEY_PGDN, false, 5, 500, 5, 699}, {'4', true, 50, 50, 40, 50},
        {'6', true, 50, 50, 60, 50},       {'8', true, 50, 50, 50, 40},
        {'2', true, 50, 50, 50, 60},       {'4', false, 50, 50, 50, 50},
    };
    for (const Case& c : cases) {
        ScanCorners corners_now = corners(square);
        BrowseState s = at(0, 0, c.x, c.y);
        EXPECT_EQ(browse_key(corners_now, s, c.key, c.shift), BrowseAction::None) << c.key;
        EXPECT_EQ(s.x, c.to_x) << c.key << (c.shift ? " shift" : "");
        EXPECT_EQ(s.y, c.to_y) << c.key << (c.shift ? " shift" : "");
    }
}

// The limit is row_bits - 1, not the picture's width: the first press would reach 130 and stops at
// 127, and the other two stay there.
TEST(BrowseKeys, PaddingBitsOfARowAreReachable) {
    ScanCorners c = corners(square);
    BrowseState s = at(0, 0, 120, 0);
    s.row_bits = 128;  // a 100-pixel-wide scan
    for (int i = 0; i < 3; ++i) browse_key(c, s, KEY_RIGHT, true);
    EXPECT_EQ(s.x, 127);
}

// The capitals are sent with the shift flag off, so the key code alone decides that they do
// nothing.
TEST(BrowseKeys, GResamplesOnlyAtCorner0AndCapitalsDoNothing) {
    ScanCorners c = corners(square);
    BrowseState s = at(0, 0, 3, 3);
    EXPECT_EQ(browse_key(c, s, 'g', false), BrowseAction::Resample);
    EXPECT_EQ(browse_key(c, s, 'G', false), BrowseAction::None);
    EXPECT_EQ(browse_key(c, s, 'Q', false), BrowseAction::None);
    EXPECT_EQ(browse_key(c, s, 'q', false), BrowseAction::Quit);
    EXPECT_EQ(browse_key(c, s, KEY_ESC, false), BrowseAction::Quit);
    // The loop leaves corner_index at 3, which the Enter below depends on: it stores the crosshair
    // (3, 3) as corner 3 and wraps to corner 0.
    for (int16_t k = 1; k <= 3; ++k) {
        s.corner_index = k;
        EXPECT_EQ(browse_key(c, s, 'g', false), BrowseAction::None) << k;
    }
    EXPECT_EQ(browse_key(c, s, KEY_ENTER, false), BrowseAction::Picked);
    EXPECT_EQ(s.corner_index, 0);
    expect_corners(c, {{0, 0}, {0, 100}, {100, 100}, {3, 3}});
}
