// Netpbm pictures. The reader takes an open file from its start into the reducer
// and returns false with a one-line reason when the file cannot be read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/picture_grey.h"

// Binary PGM and PPM (P5, P6); the plain ones (P2, P3) are refused.
bool read_pnm_picture(FILE* file, GreyReducer& out, std::string& error);
// PBM, plain or binary (P1, P4): a set pixel is black.
bool read_pbm_picture(FILE* file, GreyReducer& out, std::string& error);
