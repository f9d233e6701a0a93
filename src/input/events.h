// The event stream: keys, and mouse actions turned into key codes.
#pragma once

#include <cstdint>

int16_t get_event(int16_t menu);
