// Far memory for saved screen rectangles.
#pragma once

#include <cstddef>
#include <cstdint>

uint8_t* far_alloc(long bytes);  // nullptr when it fails
void far_free(uint8_t* block);
// Test switch: the next allocation fails.
void far_fail_next_allocation();
long far_blocks_outstanding();
