// Moving ink by whole cells: the translation under which two drawings of a
// part overlap most, and the ink several drawings agree on.
#pragma once

#include <vector>

#include "compose/ink_grid.h"

struct ink_shift {
    int dx = 0, dy = 0;
    long overlap = 0;  // ink cells in both after the move
};

// The move of `piece` within `radius` cells each way that puts most of its
// ink on `target`'s (the smallest move among equals).
ink_shift best_shift(const ink_grid& piece, const ink_grid& target, int radius);

// `g` moved by (dx, dy); ink moved off the grid is lost.
ink_grid shifted(const ink_grid& g, int dx, int dy);

// The ink at least half of the drawings share once each is moved onto the
// others (within `radius` cells): the form the drawings have in common, in
// the place of the first.
ink_grid consensus(const std::vector<ink_grid>& drawings, int radius);

// The mean position of the ink (x, y), in cells; the box's middle without
// ink.
struct ink_centre {
    double x = 0, y = 0;
};
ink_centre centre_of(const ink_grid& g);
