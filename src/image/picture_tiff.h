// TIFF through libtiff. The reader takes an open file from its start into the reducer
// and returns false with a one-line reason when the file cannot be read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/picture_grey.h"

bool read_tiff_picture(FILE* file, GreyReducer& out, std::string& error);
