// The editor's shared state: contour formats, the three contour buffers, the
// active point, the stroke library, the glyph bitmap and the interaction
// flags. Everything is static and fixed-size; reset_model() brings it all back
// to the start-up values (used by start-up and by tests).
#pragma once

#include <cstdint>
#include <vector>

// ---- control points and contours -------------------------------------------

struct control_point {
    uint8_t kind;  // bits 0-1 segment kind, bit 3 KIND_FIT_MARK
    uint8_t x;
    uint8_t y;
};
static_assert(sizeof(control_point) == 3, "control points are 3 packed bytes");

constexpr uint8_t SEG_LINE = 0;
constexpr uint8_t SEG_SMOOTH_FORWARD = 1;
constexpr uint8_t SEG_SMOOTH_BACKWARD = 2;
constexpr uint8_t SEG_SMOOTH_BOTH = 3;
constexpr uint8_t SEG_KIND_MASK = 3;
constexpr uint8_t KIND_FIT_MARK = 0x08;

constexpr int CONTOUR_BUFFER_SIZE = 1000;
constexpr int CONTOUR_LEAD_IN = 6;
constexpr int CONTOUR_ROOM = 994;
constexpr int MAX_CONTOUR_POINTS = 329;
constexpr int MAX_CONTOUR_BYTES = MAX_CONTOUR_POINTS * 3;  // 987
// The longest contour of the whole glyph (model/glyph.h), which the work
// contour grows to hold.
constexpr int GLYPH_CONTOUR_POINTS = 10000;
constexpr int GROWN_CONTOUR_BYTES = 3 * GLYPH_CONTOUR_POINTS;

// ---- stroke library ----------------------------------------------------------

// A slot is its point count and up to SLOT_POINTS points of 3 bytes. A store
// goes into slots 1 .. STORE_SLOT_LIMIT; one into the last slot (an add when
// the others are full) is refused. A full library fits a character's data
// area in the font file (fontfile/layout.h).
constexpr int LIBRARY_SLOTS = 8;
constexpr int SLOT_POINTS = 80;
constexpr int SLOT_SIZE = 1 + 3 * SLOT_POINTS;  // 241
constexpr int STORE_SLOT_LIMIT = LIBRARY_SLOTS - 1;

constexpr int16_t SRC_LIBRARY = 1;
constexpr int16_t SRC_TRACED = 2;

constexpr int16_t FOCUS_WORK = 1;
constexpr int16_t FOCUS_MENU = 2;

// ---- glyph grid ------------------------------------------------------------------

constexpr int GRID_SIZE = 256;
constexpr int GLYPH_CELLS = GRID_SIZE * GRID_SIZE;
constexpr uint8_t CELL_INK = 1;
constexpr uint8_t CELL_TRACED_BIT = 4;
constexpr uint8_t CELL_TRACED = 5;  // ink on a traced boundary

// ---- the state ---------------------------------------------------------------------

// The three contour buffers and the references that trade them on restore.
struct ContourStore {
    uint8_t buffer_a[CONTOUR_BUFFER_SIZE];
    uint8_t buffer_b[CONTOUR_BUFFER_SIZE];
    uint8_t buffer_c[CONTOUR_BUFFER_SIZE];
    uint8_t* work_contour;  // first point, right behind a buffer's lead-in
    uint8_t* undo_contour;
    uint8_t* scratch_contour;
    int16_t work_len;  // bytes
    int16_t undo_len;
    int16_t cur_point;  // byte offset of the active point
    int16_t cur_x;
    int16_t cur_y;
    int16_t mouse_x;  // physical screen pixels
    int16_t mouse_y;
};

struct StrokeLibrary {
    uint8_t stroke_library[LIBRARY_SLOTS * SLOT_SIZE];
    int16_t lib_count;
    int16_t lib_index;
    int16_t lib_modified;
    int16_t traced_count;
    int16_t traced_index;
    int16_t contour_source;
};

struct GlyphImage {
    uint8_t glyph_bitmap[GLYPH_CELLS];  // cell (x, y) at x * 256 + y
};

struct Interaction {
    int16_t show_background;
    int16_t edit_function;
    int16_t input_focus;
    int16_t active_menu;
    int16_t last_key;
    int16_t key_pending;
    int16_t restore_pending;
    int16_t fit_choice;
    int16_t font_choice;
    int16_t mouse_present;
};

// Pixel sink state of the renderer.
struct RenderState {
    int16_t pen_colour;  // -1: not set through the sinks yet
    int32_t fit_cost;    // 32-bit so far windows never overflow
};

// Mutable parts of the menu table and the open menu's highlight.
struct MenuState {
    int16_t edit_title_variant;  // -1: the start-up title, else edit_function 0..6
    int16_t remembered_item[4];
    int16_t menu_cur_item;
    int16_t menu_prev_item;
};

// Corners of the scan frame, kept between opens.
struct ScanCorners {
    int16_t corner_x[4];
    int16_t corner_y[4];
};

// The work contour as it was last loaded from or stored to a library slot or
// traced outline: edits since then are unstored.
struct LoadedContour {
    uint8_t bytes[GROWN_CONTOUR_BYTES];
    int16_t len;
};

// The whole glyph being edited (model/glyph.h): its contours in scan order.
using GlyphContour = std::vector<control_point>;

// The most contours a glyph holds (the most points of one of them is
// GLYPH_CONTOUR_POINTS).
constexpr int GLYPH_MAX_CONTOURS = 1024;

struct WholeGlyph {
    std::vector<GlyphContour> contours;
};
extern WholeGlyph whole_glyph;

// Per thread (constinit: read without an initialisation check): fitting
// runs on worker threads too (fit/outline_fits.h).
extern constinit thread_local ContourStore contours;
extern StrokeLibrary library;
extern GlyphImage glyph;
extern Interaction interaction;
extern constinit thread_local RenderState render_state;  // per thread, as contours
extern MenuState menu_state;
extern ScanCorners scan_corners;
extern LoadedContour loaded_contour;

// Takes the work contour as it is now as the loaded or stored one (after a
// load from a slot or a traced outline, and after a store).
void remember_work_contour();
// The work contour differs, byte for byte, from the one last remembered; an
// empty work contour holds nothing to store.
bool work_contour_unstored();

extern const control_point default_contour[8];

// Every piece of state above back to its start value.
void reset_model();

// Undo copy: work contour into undo contour, lengths included.
void take_undo_copy();

// Start of library slot n (1..8).
inline uint8_t* library_slot(int n) { return &library.stroke_library[(n - 1) * SLOT_SIZE]; }

// Glyph cell (x, y).
inline uint8_t& glyph_cell(int x, int y) { return glyph.glyph_bitmap[x * GRID_SIZE + y]; }
