// Curve fitting of the work contour: kind changes, removals and nudges of
// single points, each judged by the cost of the window around the point
// against the traced boundary cells, and the fit of the whole contour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/model.h"
#include "render/contour_view.h"

struct FitTrial {
    bool accepted;
    int32_t cost;
};

struct NudgeStep {
    int8_t dx, dy;
};
// One grid step in each of the eight directions, then standing still.
extern const NudgeStep NUDGE_STEPS[9];

// A fit changes the contour in place (its points, kinds and length),
// measured against glyph_bitmap's traced boundary cells: through this
// thread's distance map (render/distance_map.h) while fitting holds a
// FastMeasureScope, else by the ring search.
void fit_contour(ContourView& contour);
// The work contour of store fitted so.
void fit_contour(ContourStore& store);
// The cost of the window from..to of the contour: what
// draw_contour_view(contour, MODE_MEASURE, from, to) adds up.
int32_t measure_window(ContourView contour, int16_t from, int16_t to);
FitTrial try_kind_change(ContourView& contour, int16_t p, int32_t cost);
FitTrial try_nudge(ContourView& contour, int16_t p, int32_t cost);
// Removes the point at p; it stays removed when the shorter window p - 6 to
// p + 6 costs less than cost + 8, else it is put back.
FitTrial try_removal(ContourView& contour, int16_t p, int32_t cost);
// Marks the point at p (taken modulo the length) and its two neighbours for
// another visit.
void mark_around(ContourView& contour, int16_t p);

// What one visit of the fit did to its point: the kind it took, its removal,
// or the place it was nudged to.
struct FitVisit {
    static constexpr uint8_t SET = 1, KIND = 2, REMOVED = 4, NUDGED = 8;
    uint8_t flags = 0;  // 0 for none kept
    uint8_t kind = 0, x = 0, y = 0;
};

// A visit reads the points p - 3 .. p + 4 around its point p (the five
// segments of its window and the neighbours they are drawn from) and
// nothing else of the contour, apart from its length.
constexpr int FIT_WINDOW_POINTS = 8;
struct FitWindow {
    uint64_t word[3];  // the 24 bytes, the fit's marks cleared
    bool operator==(const FitWindow&) const = default;
};

// The window of the visit to the point at byte offset p of a contour of len
// bytes (at least FIT_WINDOW_POINTS points): the points p - 3 .. p + 4,
// taken round the contour's ends.
FitWindow window_at(const uint8_t* c, int len, int p);

// The visits met while fitting part of a contour ahead, each by its window.
class FitMemo {
  public:
    // Empties it, with room for about visits visits.
    void reset(int visits);
    void keep(const FitWindow& w, const FitVisit& visit);
    const FitVisit* find(const FitWindow& w) const;

  private:
    struct Slot {
        FitWindow window;
        FitVisit visit;
    };
    size_t home(const FitWindow& w) const;
    std::vector<Slot> slots_;
    int room_ = 0;
    int used_ = 0;
};

// The fit of one long contour split over threads, a pass at a time. At the
// start of a pass the contour's marked points are cut into runs; each
// helper fits one run ahead on its own copy of the contour, as the pass
// would if the points before the run had not changed yet, and keeps what
// every visit did by the visit's window. The pass itself then does what a
// kept visit did wherever it meets the same window and measures the
// visits it meets nowhere (near the runs' ends, where the points before
// have changed): a visit's outcome is a function of its window on contours
// of more than eight points, so each pass is fit_contour's.
//
// fit_contour is: mark_every_point, then passes (fit_pass_part from 0 to
// the end) until one changes nothing.
void mark_every_point(ContourView& contour);
// A pass in progress: where it goes on, and whether it changed anything.
struct FitPass {
    int p = 0;
    bool changed = false;
    // Byte offsets of points to follow: each moves up as a point before it
    // is removed.
    static constexpr int FOLLOW_MAX = 8;
    int follow[FOLLOW_MAX];
    int follows = 0;
};
// Goes on with the pass up to byte offset until (where it stood when the
// part began; negative: to the end), doing what a visit of memos[0 ..
// count - 1] did wherever its window comes again.
void fit_pass_part(ContourView& contour, FitPass& pass, int until, const FitMemo* const* memos,
                   int count);
// Fits ahead, on contour (a copy as the pass starts; changed), the marked
// points of the byte offsets 0 .. head - 1 and first .. end - 1 in the
// pass's order, each visit kept in memo.
void fit_pass_ahead(ContourView& contour, int head, int first, int end, FitMemo& memo);
