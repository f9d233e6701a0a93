// A contour as the drawing and the measures of fitting take it.
#pragma once

#include <cstdint>

#include "model/model.h"

// len bytes of control points (3 a point) from points on, in a buffer with
// CONTOUR_LEAD_IN bytes of room in front and room behind for the cyclic
// copies the walks read, which they write first. limit is the most bytes
// the buffer holds points for: a longer len is neither drawn nor measured.
// A contour buffer of the model holds MAX_CONTOUR_BYTES; the fit of a
// longer outline gives one of its own.
struct ContourView {
    uint8_t* points;
    int16_t len;
    int limit = MAX_CONTOUR_BYTES;
};
