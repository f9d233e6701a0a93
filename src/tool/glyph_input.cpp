/*
 * Both readers open the named input through ToolInput, which gives them a seekable file even for
 * standard input, and leave the decoding to the image code.
 */
#include "tool/glyph_input.h"

#include "image/matrix_reader.h"
#include "tool/streams.h"

bool read_matrix_input(const std::string& name, uint8_t* cells, std::string& reason) {
    ToolInput in;
    // With false, standard input is read up to the limit of 8,196 bytes and the rest ignored.
    if (!in.open(name, MATRIX_INPUT_LIMIT, false, reason)) return false;
    switch (read_matrix(in.file(), cells)) {
        case MatrixRead::Ok:
            return true;
        case MatrixRead::SeekFailed:
            reason = "cannot seek to the first record";
            return false;
        case MatrixRead::Short:
            reason = "too short for a dot-matrix file (4 header bytes and 256 records of 32 bytes)";
            return false;
    }
    return false;
}

bool read_scan_input(const std::string& name, const PictureFrameOptions& options, uint8_t* cells,
                     std::string& reason) {
    ToolInput in;
    // With true, standard input beyond the limit is refused, not cut short.
    if (!in.open(name, SCAN_INPUT_LIMIT, true, reason)) return false;
    return read_picture_as_bitmap(in.file(), options, cells, reason);
}
