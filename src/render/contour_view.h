// A contour as the drawing and the measures of fitting take it.
#pragma once

#include <cstdint>

// len bytes of control points (3 a point) from points on, in a contour
// buffer of the model's layout: CONTOUR_LEAD_IN bytes of room in front and
// room behind for the cyclic copies the walks read, which they write first.
struct ContourView {
    uint8_t* points;
    int16_t len;
};
