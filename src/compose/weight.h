// Stroke weights and scaling that keeps them. A vertical stem's weight is
// its width (the length of the horizontal ink runs across it), a
// horizontal stroke's its thickness (the vertical runs); a part squeezed
// into a narrower box keeps both at the weight it had, so its strokes stay
// those of the font around it.
#pragma once

#include <optional>

#include "compose/ink_grid.h"

struct stroke_weights {
    double stem = 0;        // typical width of vertical stems, in cells
    double horizontal = 0;  // typical thickness of horizontal strokes
};

// The most common short run in each direction (runs of the length of a
// stroke's crossing; long runs along strokes are left out). 0 for a
// direction without ink.
stroke_weights measure_stroke_weights(const ink_grid& grid, const ink_box& region);

// The ink of `from` inside `source` drawn into `target` of `into` (or'ed
// with what is there). With keep_weight the strokes keep the weights
// `weights` instead of growing or shrinking with the box: the space between
// and around the strokes takes the change of size.
void place_scaled(const ink_grid& from, const ink_box& source, const ink_box& target,
                  const stroke_weights& weights, bool keep_weight, ink_grid& into);

// The same, the strokes of weights `weights` drawn at the weights `wanted`
// (without: scaled with the box).
void place_with_weights(const ink_grid& from, const ink_box& source, const ink_box& target,
                        const stroke_weights& weights, const std::optional<stroke_weights>& wanted,
                        ink_grid& into);
