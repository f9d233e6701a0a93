// Coordinates in exported text: at most four decimals, no trailing zeros.
#pragma once

#include <cstdio>
#include <string>

inline std::string export_number(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}
