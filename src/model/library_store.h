// Writing and removing library slots: they touch nothing but the model.
#pragma once

#include <cstdint>

// What store_contour gives back.
constexpr int16_t STORE_OK = 1;
constexpr int16_t STORE_TOO_LONG = -1;
constexpr int16_t STORE_FULL = -2;
constexpr int16_t STORE_EMPTY = -3;
// lib_index names no slot (there is no slot 0).
constexpr int16_t STORE_NO_SLOT = -4;

// Copies the work contour into slot lib_index.
int16_t store_contour();
// Removes slot lib_index; the slots behind it move down by one.
int16_t remove_library_slot();
