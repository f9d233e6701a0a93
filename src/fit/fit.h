// Automatic curve fitting of the work contour against the traced boundary.
#pragma once

#include <cstdint>

struct FitTrial {
    bool accepted;
    int32_t cost;
};

void fit_with_wait_box();
void fit_contour();
int32_t measure_window(int16_t from, int16_t to);
FitTrial try_kind_change(int16_t p, int32_t cost);
FitTrial try_nudge(int16_t p, int32_t cost);
void fit_contour_command();  // CMD_FIT_CONTOUR inside the command frame
