// The --corners X0,Y0,X1,Y1,X2,Y2,X3,Y3 option of the commands that frame a
// scan: the four corners top-left, bottom-left, bottom-right, top-right.
#pragma once

#include <climits>
#include <cstdlib>

#include "image/resample.h"

inline bool parse_corners(const char* text, Frame& frame) {
    const char* p = text;
    for (int i = 0; i < 8; ++i) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < INT16_MIN || v > INT16_MAX) return false;
        if (i < 7 ? *end != ',' : *end != '\0') return false;
        if (i % 2)
            frame.y[i / 2] = int16_t(v);
        else
            frame.x[i / 2] = int16_t(v);
        p = end + 1;
    }
    return true;
}
