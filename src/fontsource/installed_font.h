// Glyphs of the fonts people have installed: a family found through
// fontconfig, or a font file named directly, opened with FreeType, its
// characters rendered as coverage bitmaps at any size and position or read as
// outlines in font units.
//
// Placement: a glyph frame puts the font's origin (x = 0 on the baseline) at
// pixel (origin_x, baseline_y) of a bitmap whose rows run downward, one em
// being pixels_per_em pixels. Pixel (col, row) covers the square from
// (col, row) to (col + 1, row + 1), so with pixels_per_em 256 and baseline_y
// 224 a font of 256 units per em lands on the 256-cell grid exactly as the
// tool's font builder places cells back into font units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct glyph_frame {
    double pixels_per_em = 256;
    double origin_x = 0;      // pixels from the left edge to the glyph's origin
    double baseline_y = 224;  // pixels from the top edge to the baseline
    int width = 256;
    int height = 256;
};

// A grey bitmap, rows top down: 0 blank, 255 fully covered.
struct coverage_bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;  // width * height, row-major
    uint8_t at(int x, int y) const { return grey[size_t(y) * size_t(width) + size_t(x)]; }
};

// Outlines in font units, y upward: each contour starts at its first point
// and is closed; a segment runs from the end of the one before.
enum class outline_step { line, quadratic, cubic };
struct outline_segment {
    outline_step step = outline_step::line;
    double x[3] = {0, 0, 0};  // control points, then the end point
    double y[3] = {0, 0, 0};
};
struct outline_contour {
    double start_x = 0, start_y = 0;
    std::vector<outline_segment> segments;
};
struct glyph_outline {
    std::vector<outline_contour> contours;
    double advance = 0;  // font units
};

struct font_metrics {
    int units_per_em = 0;
    int ascender = 0;   // font units above the baseline (positive)
    int descender = 0;  // font units below it (negative)
    int line_height = 0;
};

class installed_font {
  public:
    ~installed_font();
    installed_font(const installed_font&) = delete;
    installed_font& operator=(const installed_font&) = delete;

    // A family by name (any of its names fontconfig knows, case and spaces
    // ignored), its regular style where there is one. Null with a one-line
    // reason when no installed font has that family.
    static std::unique_ptr<installed_font> open_family(const std::string& family,
                                                       std::string& error);
    // A font file (OpenType, TrueType, a collection's first face, Type 1).
    static std::unique_ptr<installed_font> open_file(const std::string& path, std::string& error);
    // A font file when the name looks like one (a slash in it, or a font
    // file's extension), else a family.
    static std::unique_ptr<installed_font> open(const std::string& family_or_file,
                                                std::string& error);

    const std::string& family() const { return family_; }
    const std::string& file() const { return file_; }
    int face_index() const { return index_; }
    font_metrics metrics() const;
    // The family and the file's name, for messages.
    std::string description() const;

    bool has_character(uint32_t code_point) const;
    // The character's outline rendered anti-aliased into out (frame.width by
    // frame.height, cleared first). False with a reason when the font has no
    // such character or FreeType cannot render it.
    bool render(uint32_t code_point, const glyph_frame& frame, coverage_bitmap& out,
                std::string& error) const;
    bool outline(uint32_t code_point, glyph_outline& out, std::string& error) const;

  private:
    installed_font() = default;
    struct faces;
    std::unique_ptr<faces> ft_;
    std::string family_, file_;
    int index_ = 0;
};

// True when the name is read as a font file rather than a family.
bool names_font_file(const std::string& family_or_file);
