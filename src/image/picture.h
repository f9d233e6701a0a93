// Reading pictures of every common kind (PNG, JPEG, TIFF, PGM/PPM, PBM and
// BMP of any depth) as the 1-bit scans the browse and the resampling work
// on. A picture that is not a 1-bit BMP is turned to grey, reduced by a
// whole factor when a side reaches 1000 pixels, thresholded (dark = ink) and
// handed on as the bytes of a 1-bit BMP in memory; a 1-bit BMP and a file of
// no known kind go to the BMP reader as they are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/picture_grey.h"
#include "image/resample.h"

// threshold: grey values 0..threshold are ink; OTSU_THRESHOLD picks the
// level per picture. invert: light is ink instead (a 1-bit BMP: clear bits
// are ink).
constexpr int OTSU_THRESHOLD = -1;
struct PictureOptions {
    int threshold = OTSU_THRESHOLD;
    bool invert = false;
};

// The options of the pictures the editor opens (the launcher sets them).
PictureOptions& editor_picture_options();
// Whether the editor maps a picture's frame by the homography of its four
// corners (perspective_resample) instead of its own resampling.
bool& editor_picture_perspective();

enum class PictureFormat { OneBitBmp, Bmp, Png, Jpeg, Tiff, Pnm, Pbm };
const char* picture_format_name(PictureFormat format);
// The kind told by the first bytes; anything unknown is OneBitBmp.
PictureFormat sniff_picture_format(const uint8_t* head, size_t size);

// A picture ready for read_scan_header: `file` is the caller's file itself
// (a 1-bit BMP as it is) or a stream over `bmp`, the 1-bit BMP made from
// the picture. Coordinates on the original picture divide by `reduce`.
class SourcePicture {
  public:
    SourcePicture() = default;
    SourcePicture(const SourcePicture&) = delete;
    SourcePicture& operator=(const SourcePicture&) = delete;
    ~SourcePicture() { close(); }
    // Closes the in-memory stream; the caller's file stays open.
    void close();

    FILE* file = nullptr;
    PictureFormat format = PictureFormat::OneBitBmp;
    int reduce = 1;
    std::vector<uint8_t> bmp;

  private:
    bool owns_file_ = false;
    friend bool open_source_picture(FILE*, const PictureOptions&, SourcePicture&, std::string&);
};

// Reads the open file (from its start) into out. False with a one-line
// English reason when the picture cannot be read; the editor shows its file
// error then.
bool open_source_picture(FILE* file, const PictureOptions& options, SourcePicture& out,
                         std::string& error);

// What the tool commands need to frame a picture onto the grid.
struct PictureFrameOptions {
    PictureOptions picture;
    bool has_corners = false;  // otherwise the whole picture
    Frame corners{};           // in the original picture's pixels
    bool perspective = false;  // projective mapping instead of the editor's resampling
};

// Opens the picture at the host path and resamples the frame into bitmap
// (65,536 cells, cell (x, y) at x * 256 + y, each 0 or 1). False with a
// one-line reason (bitmap untouched) when the file or the frame is refused.
bool read_picture_as_bitmap(const char* path, const PictureFrameOptions& options, uint8_t* bitmap,
                            std::string& error);
// The same for an open file (read from its start; left open) and for a
// picture already in memory (a file read whole, standard input).
bool read_picture_as_bitmap(FILE* file, const PictureFrameOptions& options, uint8_t* bitmap,
                            std::string& error);
bool read_picture_as_bitmap(const uint8_t* data, size_t size, const PictureFrameOptions& options,
                            uint8_t* bitmap, std::string& error);

// A picture in grey at its own resolution, or reduced by a whole factor when
// a side reaches GREY_PICTURE_LIMIT, for the glyph pipeline's own framing.
// A 1-bit BMP is 0 where its bit is set (ink, whatever the palette says)
// and 255 elsewhere.
constexpr int GREY_PICTURE_LIMIT = 8192;
struct GreyPicture {
    int width = 0, height = 0;
    int reduce = 1;  // original pixels to a side of a pixel here
    bool one_bit = false;
    // The pixels held: rows top..top + rows - 1, each of columns
    // left..left + columns - 1 (no columns or rows given: the whole).
    std::vector<uint8_t> grey;  // rows top to bottom
    int left = 0, top = 0, columns = 0, rows = 0;
};
// The part of a picture wanted, in the original picture's pixels: columns
// x0..x1 - 1 of rows y0..y1 - 1.
struct PictureWindow {
    long x0, y0, x1, y1;
};
// Reads the open file (from its start); false with a one-line reason. With
// a window, a decoder that can leave the rest of the picture out may hold
// only a part covering it (a JPEG not reduced): the pixels held are those
// of the whole picture.
bool read_grey_picture(FILE* file, GreyPicture& out, std::string& error,
                       const PictureWindow* window = nullptr);

// The file named on the launcher's command line (a host path), opened at
// start-up by the open-image or the open-dot-matrix command instead of
// asking for a name. Which one is told by the content: a picture of a known
// kind or a BMP goes to the open-image command, anything else is taken for
// a dot-matrix file.
enum class StartupFile { None, Image, Matrix };
void set_startup_file(const std::string& host_path);
StartupFile startup_file_kind();
// The pending start-up file opened for reading, once (later calls: nullptr).
FILE* take_startup_file();
