#include "core/commands/browse.h"

#include <cmath>

#include "input/key_codes.h"

namespace {

// Corner values are 16-bit: a correction beyond that range wraps.
int16_t add_rounded(int16_t value, double delta) {
    return int16_t(uint16_t(value + int64_t(std::floor(delta + 0.5))));
}

// Corner 1 shows the slant of the left edge and the change of its height;
// the right-hand corners take both over, each by its own distance below
// corner 0.
void correct_from_corner1(ScanCorners& c, int16_t x, int16_t y) {
    const int den1 = y - c.corner_y[0], den2 = c.corner_y[1] - c.corner_y[0];
    if (den1 == 0 || den2 == 0) return;
    const double s1 = double(x - c.corner_x[1]) / den1;
    const double s2 = double(y - c.corner_y[1]) / den2;
    for (int q = 2; q <= 3; ++q) {
        const int d = c.corner_y[q] - c.corner_y[0];
        c.corner_x[q] = add_rounded(c.corner_x[q], d * s1);
        c.corner_y[q] = add_rounded(c.corner_y[q], d * s2);
    }
}

// Corner 2 shows the stretch of the bottom edge and its slant; corner 3
// follows, its y with the x just corrected.
void correct_from_corner2(ScanCorners& c, int16_t x, int16_t y) {
    const int den1 = c.corner_x[2] - c.corner_x[0], den2 = x - c.corner_x[0];
    if (den1 == 0 || den2 == 0) return;
    const double s1 = double(x - c.corner_x[2]) / den1;
    const double s2 = double(y - c.corner_y[2]) / den2;
    c.corner_x[3] = add_rounded(c.corner_x[3], (c.corner_x[3] - c.corner_x[0]) * s1);
    c.corner_y[3] = add_rounded(c.corner_y[3], (c.corner_x[3] - c.corner_x[0]) * s2);
}

int16_t clamp_add(int16_t v, int delta, int lo, int hi) {
    int r = v + delta;
    if (delta < 0 && r < lo) r = lo;
    if (delta > 0 && r > hi) r = hi;
    return int16_t(r);
}

struct MoveKey {
    int key;
    int dx, dy;  // per step; the arrows use the step s
    bool uses_step;
};

constexpr MoveKey move_keys[] = {
    {KEY_LEFT, -1, 0, true},    {KEY_RIGHT, 1, 0, true},    {KEY_UP, 0, -1, true},
    {KEY_DOWN, 0, 1, true},     {KEY_HOME, -220, 0, false}, {KEY_END, 220, 0, false},
    {KEY_PGUP, 0, -256, false}, {KEY_PGDN, 0, 256, false},
};

// With Shift the keypad digits arrive as characters; they steer like arrows.
struct ShiftDigit {
    int character;
    int key;
};
constexpr ShiftDigit shift_digits[] = {
    {'2', KEY_DOWN}, {'4', KEY_LEFT}, {'6', KEY_RIGHT}, {'8', KEY_UP}};

}  // namespace

void pick_corner(ScanCorners& c, BrowseState& s) {
    const int k = s.corner_index;
    if (k == 0) {
        ++s.corner0_picks;
        const int dx = s.x - c.corner_x[0], dy = s.y - c.corner_y[0];
        for (int q = 1; q <= 3; ++q) {
            c.corner_x[q] = int16_t(c.corner_x[q] + dx);
            c.corner_y[q] = int16_t(c.corner_y[q] + dy);
        }
    } else if (k == 1 && s.corner0_picks < 2) {
        correct_from_corner1(c, s.x, s.y);
    } else if (k == 2 && s.corner0_picks < 2) {
        correct_from_corner2(c, s.x, s.y);
    }
    c.corner_x[k] = s.x;
    c.corner_y[k] = s.y;
    s.corner_index = int16_t((k + 1) % 4);
    s.x = c.corner_x[s.corner_index];
    s.y = c.corner_y[s.corner_index];
}

BrowseAction browse_key(ScanCorners& corners, BrowseState& s, int key, bool shift) {
    if (shift)
        for (const ShiftDigit& d : shift_digits)
            if (key == d.character) key = d.key;
    const int step = shift ? 10 : 1;
    for (const MoveKey& m : move_keys) {
        if (key != m.key) continue;
        const int n = m.uses_step ? step : 1;
        if (m.dx) s.x = clamp_add(s.x, m.dx * n, 0, s.row_bits - 1);
        if (m.dy) s.y = clamp_add(s.y, m.dy * n, 0, s.image_height - 1);
        return BrowseAction::None;
    }
    switch (key) {
        case KEY_ENTER:
            pick_corner(corners, s);
            return BrowseAction::Picked;
        case 'g':
            return s.corner_index == 0 ? BrowseAction::Resample : BrowseAction::None;
        case 'q':
        case KEY_ESC:
            return BrowseAction::Quit;
        default:
            return BrowseAction::None;
    }
}
