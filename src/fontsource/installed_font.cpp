/*
 * Finds a font by family or path, then answers questions about its characters through one FreeType
 * face held by the object. open picks between open_family, which lists candidates with fontconfig
 * and takes the style nearest regular, and open_file, which open_family also uses for its checks.
 * render sizes the face, loads a glyph and rasterises it, splitting the bitmap when the raster
 * runs out of room; outline loads a glyph unscaled and collects its contours through callbacks.
 * Both overwrite the face's glyph slot, so although const they must not run at the same time on
 * one object.
 */
#include "fontsource/installed_font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <mutex>

#include "fontfile/code_points.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

// The face goes before the library that made it, since FT_Done_FreeType also destroys the
// library's remaining faces and a later FT_Done_Face would touch freed memory. The null checks let
// a half-opened font be destroyed.
struct installed_font::faces {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~faces() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// The largest bitmap side and size rendered; FreeType's outlines are in
// 26.6 fixed point, which these keep far from overflowing.
constexpr int MAX_RENDER_SIDE = 16384;
constexpr double MAX_PIXELS_PER_EM = 16384;

std::string freetype_reason(FT_Error e) {
    switch (e) {
        case FT_Err_Cannot_Open_Resource:
            return "cannot be opened";
        case FT_Err_Unknown_File_Format:
            return "is not a font FreeType reads";
        case FT_Err_Invalid_File_Format:
            return "is a damaged font";
        case FT_Err_Out_Of_Memory:
            return "out of memory";
        default:
            break;
    }
    const char* text = FT_Error_String(e);
    if (text) return text;
    return "FreeType error " + std::to_string(int(e));
}

// The fontconfig configuration of the whole process, loaded at the first
// family looked up (reading the font caches), released at exit.
FcConfig* shared_config() {
    static std::once_flag once;
    static FcConfig* config = nullptr;
    // call_once lets threads race to the first lookup and still load one configuration; if that
    // load fails, config stays null and later calls return null without trying again.
    std::call_once(once, [] {
        config = FcInitLoadConfigAndFonts();
        if (config) std::atexit([] { FcConfigDestroy(config); });
    });
    return config;
}

std::string lower_ascii(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct font_choice {
    std::string file;
    int index = 0;
    int score = 0;
};

// How far a style is from the plain regular one: weight, then slant and width.
int style_distance(FcPattern* p) {
    // A property the pattern lacks leaves its default in place, so it adds nothing to the
    // distance.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_WIDTH, 0, &width);
    // On fontconfig's scales upright bold scores 200 - 80 = 120 and a condensed regular 4 * (100 -
    // 75) = 100, while a slant adds 1000, so upright bold is taken before a regular italic.
    return std::abs(weight - FC_WEIGHT_REGULAR) + 1000 * (slant != FC_SLANT_ROMAN) +
           4 * std::abs(width - FC_WIDTH_NORMAL);
}

}  // namespace

// Defined here because unique_ptr needs the complete faces type to delete it.
installed_font::~installed_font() = default;

bool names_font_file(const std::string& name) {
    if (name.find('/') != std::string::npos) return true;
    const std::string ext = lower_ascii(std::filesystem::path(name).extension().string());
    for (const char* e :
         {".otf", ".ttf", ".ttc", ".otc", ".pfb", ".pfa", ".woff", ".woff2", ".cff", ".dfont"})
        if (ext == e) return true;
    return false;
}

std::unique_ptr<installed_font> installed_font::open(const std::string& family_or_file,
                                                     std::string& error) {
    return names_font_file(family_or_file) ? open_file(family_or_file, error)
                                           : open_family(family_or_file, error);
}

std::unique_ptr<installed_font> installed_font::open_file(const std::string& path,
                                                          std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = path + ": no such font file";
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file";
        return nullptr;
    }
    // make_unique cannot reach the private constructor. From here on an early return destroys
    // font, and with it whatever faces holds by then.
    std::unique_ptr<installed_font> font(new installed_font);
    font->ft_ = std::make_unique<faces>();
    FT_Error e = FT_Init_FreeType(&font->ft_->library);
    if (e) {
        error = "FreeType cannot start: " + freetype_reason(e);
        return nullptr;
    }
    e = FT_New_Face(font->ft_->library, path.c_str(), 0, &font->ft_->face);
    if (e) {
        // A failed FT_New_Face gives no face to release, and a null here keeps ~faces from trying.
        font->ft_->face = nullptr;
        error = path + ": " + freetype_reason(e);
        return nullptr;
    }
    FT_Face face = font->ft_->face;
    if (!FT_IS_SCALABLE(face)) {
        error = path + ": a bitmap font, which has no outlines to draw at any size";
        return nullptr;
    }
    // FreeType prefers a full (UCS-4) Unicode map, so characters beyond the
    // Basic Multilingual Plane are found where the font has them.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        error = path + ": the font has no Unicode character map";
        return nullptr;
    }
    font->file_ = path;
    font->family_ = face->family_name ? face->family_name : "";
    return font;
}

std::unique_ptr<installed_font> installed_font::open_family(const std::string& family,
                                                            std::string& error) {
    FcConfig* config = shared_config();
    if (!config) {
        error = "fontconfig cannot load its configuration";
        return nullptr;
    }
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                            FC_SCALABLE, static_cast<char*>(nullptr));
    if (!pattern || !objects ||
        !FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()))) {
        if (pattern) FcPatternDestroy(pattern);
        if (objects) FcObjectSetDestroy(objects);
        error = "out of memory";
        return nullptr;
    }
    // Listing matches the family's names exactly (case and spaces aside);
    // matching would fall back on some other family.
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcPatternDestroy(pattern);
    FcObjectSetDestroy(objects);
    std::vector<font_choice> choices;
    bool any = false;
    for (int i = 0; set && i < set->nfont; i++) {
        FcPattern* p = set->fonts[i];
        any = true;
        FcBool scalable = FcFalse;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetBool(p, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        // file points into the pattern, so the string is copied here before FcFontSetDestroy frees
        // it.
        choices.push_back({reinterpret_cast<const char*>(file), index, style_distance(p)});
    }
    if (set) FcFontSetDestroy(set);
    if (choices.empty()) {
        error = any ? "font family " + family + " has only bitmap fonts"
                    : "no installed font family " + family;
        return nullptr;
    }
    // The nearest to regular; among equals the first by file and face, so
    // the choice does not follow the order of fontconfig's caches.
    const font_choice& best =
        *std::min_element(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
            if (a.score != b.score) return a.score < b.score;
            if (a.file != b.file) return a.file < b.file;
            return a.index < b.index;
        });
    // open_file loads face 0 and tests that it can be used, even when the wanted face is another
    // one in the collection; the block below then swaps that face in.
    std::unique_ptr<installed_font> font = open_file(best.file, error);
    if (!font) return nullptr;
    if (best.index != 0) {
        FT_Face face = nullptr;
        FT_Error e = FT_New_Face(font->ft_->library, best.file.c_str(), best.index, &face);
        if (e || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
            // With e set no face was made; without it the character map is what failed, and the
            // new face must be closed here because font still holds the old one.
            if (!e) FT_Done_Face(face);
            error = best.file + ": face " + std::to_string(best.index) + " " +
                    (e ? freetype_reason(e) : "has no Unicode character map");
            return nullptr;
        }
        FT_Done_Face(font->ft_->face);
        font->ft_->face = face;
        font->index_ = best.index;
    }
    // The name asked for replaces the one open_file read from face 0, which may be in another
    // language or belong to another face.
    font->family_ = family;
    return font;
}

font_metrics installed_font::metrics() const {
    FT_Face face = ft_->face;
    font_metrics m;
    m.units_per_em = face->units_per_EM;
    m.ascender = face->ascender;
    m.descender = face->descender;
    m.line_height = face->height;
    return m;
}

std::string installed_font::description() const {
    std::string name = std::filesystem::path(file_).filename().string();
    return family_.empty() ? name : family_ + " (" + name + ")";
}

bool installed_font::has_character(uint32_t cp) const {
    // Glyph index 0 is FreeType's answer for a character the map lacks.
    return FT_Get_Char_Index(ft_->face, FT_ULong(cp)) != 0;
}

bool installed_font::render(uint32_t cp, const glyph_frame& frame, coverage_bitmap& out,
                            std::string& error) const {
    // Written as !(x > 0), the size test also refuses NaN, for which x > 0 is false. The offsets
    // may reach 4 * 16384 = 65536 pixels either way, or 4194304 in 26.6 units, so the lround
    // results below fit even a 32-bit long.
    if (frame.width <= 0 || frame.height <= 0 || frame.width > MAX_RENDER_SIDE ||
        frame.height > MAX_RENDER_SIDE || !(frame.pixels_per_em > 0) ||
        frame.pixels_per_em > MAX_PIXELS_PER_EM || !std::isfinite(frame.origin_x) ||
        !std::isfinite(frame.baseline_y) || std::fabs(frame.origin_x) > MAX_RENDER_SIDE * 4.0 ||
        std::fabs(frame.baseline_y) > MAX_RENDER_SIDE * 4.0) {
        error = "a glyph frame out of range";
        return false;
    }
    FT_Face face = ft_->face;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
    if (index == 0) {
        error = description() + " has no character " + code_point_text(cp);
        return false;
    }
    // At 72 dpi a point is a pixel, so an em of 256 pixels is passed as 256 * 64 = 16384; the zero
    // width means the same as the height.
    FT_Error e =
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(frame.pixels_per_em * 64)), 72, 72);
    // Hinting would shift points to fit the pixel grid, and an embedded bitmap would leave no
    // outline to draw.
    if (!e) e = FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    if (!e && face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) e = FT_Err_Invalid_Glyph_Format;
    if (e) {
        error = description() + ": " + code_point_text(cp) + ": " + freetype_reason(e);
        return false;
    }
    // out is first changed here, so the failures above leave it as it was, while a raster error
    // below leaves it resized and perhaps partly drawn.
    out.width = frame.width;
    out.height = frame.height;
    out.grey.assign(size_t(frame.width) * size_t(frame.height), 0);
    // FreeType's raster puts y = 0 on the bitmap's bottom edge: the baseline
    // goes height - baseline_y above it.
    FT_Outline* outline = &face->glyph->outline;
    // For height 256 and baseline_y 224 the outline moves up 32 pixels, or 2048 units. This alters
    // the copy in the glyph slot, which the next load replaces.
    FT_Outline_Translate(outline, FT_Pos(std::lround(frame.origin_x * 64)),
                         FT_Pos(std::lround((frame.height - frame.baseline_y) * 64)));
    // FreeType's raster keeps its work in a fixed pool, which a large bitmap
    // of a busy glyph overflows: such a region is drawn in halves.
    struct region_renderer {
        FT_Library library;
        FT_Outline* outline;
        int height, pitch;
        uint8_t* grey;
        FT_Pos moved_x = 0, moved_y = 0;  // how far the outline has moved so far
        FT_Error draw(int top, int rows, int left, int columns) {
            // The region's bottom-left corner is FreeType's origin.
            const FT_Pos want_x = -FT_Pos(left) * 64, want_y = -FT_Pos(height - (top + rows)) * 64;
            // Translation accumulates on the shared outline, so each call moves it by the
            // difference from where the last one left it. For the top 128 of 256 rows want_y is
            // -128 * 64 = -8192; the bottom half then moves it back up to 0.
            FT_Outline_Translate(outline, want_x - moved_x, want_y - moved_y);
            moved_x = want_x;
            moved_y = want_y;
            FT_Bitmap bitmap;
            FT_Bitmap_Init(&bitmap);
            bitmap.rows = unsigned(rows);
            bitmap.width = unsigned(columns);
            bitmap.pitch = pitch;  // positive: the first row is the top one
            // The pitch stays that of the whole bitmap, so a region's rows land at their places in
            // the full picture.
            bitmap.buffer = grey + size_t(top) * size_t(pitch) + size_t(left);
            bitmap.num_grays = 256;
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            const FT_Error e = FT_Outline_Get_Bitmap(library, outline, &bitmap);
            if (e != FT_Err_Raster_Overflow || (rows <= 8 && columns <= 8)) return e;
            if (rows >= columns) {
                // Halving the longer side keeps regions from growing thin, and rows - half takes
                // the odd row: 9 rows become 4 and 5.
                const int half = rows / 2;
                const FT_Error a = draw(top, half, left, columns);
                return a ? a : draw(top + half, rows - half, left, columns);
            }
            const int half = columns / 2;
            const FT_Error a = draw(top, rows, left, half);
            return a ? a : draw(top, rows, left + half, columns - half);
        }
    };
    region_renderer regions{ft_->library, outline, frame.height, frame.width, out.grey.data()};
    e = regions.draw(0, frame.height, 0, frame.width);
    if (e) {
        error = description() + ": " + code_point_text(cp) + ": " + freetype_reason(e);
        return false;
    }
    return true;
}

namespace {

struct outline_builder {
    glyph_outline* out;
    outline_contour& current() { return out->contours.back(); }
};

int move_to(const FT_Vector* to, void* user) {
    auto* b = static_cast<outline_builder*>(user);
    b->out->contours.emplace_back();
    b->current().start_x = double(to->x);
    b->current().start_y = double(to->y);
    return 0;
}

// A segment of the current contour through the given points, the last one
// its end; refused before any contour has started.
int add_segment(void* user, outline_step step, std::initializer_list<const FT_Vector*> points) {
    auto* b = static_cast<outline_builder*>(user);
    // A nonzero return stops FT_Outline_Decompose, and outline then reports a broken outline.
    if (b->out->contours.empty()) return 1;
    outline_segment s;
    s.step = step;
    int i = 0;
    for (const FT_Vector* p : points) {
        // The end point sits in the last slot filled: index 0 for a line, 1 for a quadratic, 2 for
        // a cubic. Slots after it stay 0.
        s.x[i] = double(p->x);
        s.y[i] = double(p->y);
        ++i;
    }
    b->current().segments.push_back(s);
    return 0;
}

int line_to(const FT_Vector* to, void* user) { return add_segment(user, outline_step::line, {to}); }

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    return add_segment(user, outline_step::quadratic, {control, to});
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    return add_segment(user, outline_step::cubic, {c1, c2, to});
}

}  // namespace

bool installed_font::outline(uint32_t cp, glyph_outline& out, std::string& error) const {
    FT_Face face = ft_->face;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
    if (index == 0) {
        error = description() + " has no character " + code_point_text(cp);
        return false;
    }
    // Without scaling, the coordinates and the advance stay in font units, whatever size an
    // earlier render set.
    FT_Error e =
        FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    if (!e && face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) e = FT_Err_Invalid_Glyph_Format;
    if (e) {
        error = description() + ": " + code_point_text(cp) + ": " + freetype_reason(e);
        return false;
    }
    out.contours.clear();
    out.advance = double(face->glyph->metrics.horiAdvance);
    // Zeroed shift and delta make FreeType pass the coordinates on unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = move_to;
    funcs.line_to = line_to;
    funcs.conic_to = conic_to;
    funcs.cubic_to = cubic_to;
    outline_builder builder{&out};
    e = FT_Outline_Decompose(&face->glyph->outline, &funcs, &builder);
    if (e) {
        error = description() + ": " + code_point_text(cp) + ": a broken outline";
        // Contours read before the error are dropped so the caller does not get part of a glyph;
        // advance keeps its new value.
        out.contours.clear();
        return false;
    }
    return true;
}
