// The recovery file's content: what an editor that dies would lose (the
// library, the work contour with its source, indexes and active point, the
// contour it was loaded from, the traced set's position and glyph_bitmap),
// framed by a magic, a version, a length and a checksum.
//
// Layout (little-endian):
//   0  "GLYPHREC"   magic
//   8  u16          version (2; 1 is read as well)
//   10 u16          zero
//   12 u32          payload length
//   16 u32          CRC-32 (zlib) of the payload
//   20 payload: i16 lib_count, lib_index, lib_modified, traced_count,
//               traced_index, contour_source, show_background;
//               the 8 slots of 241 bytes; i16 work_len, cur_point, cur_x,
//               cur_y, work_len bytes of points; i16 loaded_len and its
//               bytes; the 65,536 cells of glyph_bitmap; version 2: i16
//               the glyph's contours, each i16 points and its points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/model.h"

struct RecoverySnapshot {
    int16_t lib_count = 0, lib_index = 0, lib_modified = 0;
    int16_t traced_count = 0, traced_index = 0, contour_source = SRC_LIBRARY;
    int16_t show_background = 1;
    uint8_t stroke_library[LIBRARY_SLOTS * SLOT_SIZE] = {};
    std::vector<uint8_t> work;  // the work contour's bytes
    int16_t cur_point = 0, cur_x = 0, cur_y = 0;
    std::vector<uint8_t> loaded;  // the contour last loaded or stored
    std::vector<uint8_t> glyph_bitmap;
    std::vector<GlyphContour> glyph;  // the whole glyph (none in a file of version 1)
};

// The model's state now, as a recovery file's bytes.
std::vector<uint8_t> encode_recovery();

// Checks and decodes a recovery file's bytes: the frame, the checksum and
// every value's range (a damaged or foreign file is refused with a reason,
// never trusted).
bool decode_recovery(const uint8_t* bytes, size_t size, RecoverySnapshot& out, std::string& reason);

// Puts a decoded snapshot into the model, with lib_modified set.
void apply_recovery(const RecoverySnapshot& snapshot);

// The largest recovery file (the longest contours).
size_t recovery_file_max_size();
