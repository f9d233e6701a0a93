// A contour's point as a .glif lists it.
#pragma once

struct glif_outline_point {
    double x, y;
    bool on_curve;
    bool quadratic;  // the on-curve point ends a qcurve segment
};
