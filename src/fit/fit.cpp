// Curve fitting: kind changes, point removal and nudges of the work contour,
// each judged by the measured distance of the drawn outline to the traced
// boundary cells.
#include "fit/fit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "model/model.h"
#include "render/contour.h"
#include "render/curve_walk.h"
#include "render/distance_map.h"
#include "render/draw_modes.h"
#include "render/measure_cache.h"
#include "render/raster.h"
#include "render/window_cost.h"

const NudgeStep NUDGE_STEPS[9] = {
    {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, 0},
};

namespace {

// Trial thresholds: a trial stands when its window cost is below the old
// cost plus these.
constexpr int32_t CURVE_ALLOWANCE = 6;
constexpr int32_t LINE_ALLOWANCE = -6;
constexpr int32_t REMOVAL_ALLOWANCE = 8;
// Removal is tried only on contours longer than this (at least 6 points).
constexpr int16_t REMOVAL_MIN_LEN = 15;

// One trial of the nudge search: step a then step b, and where they lead.
struct NudgeTrial {
    int8_t a, b, dx, dy;
};
constexpr int ALL_TRIALS = 72;
struct NudgeTrials {
    std::array<NudgeTrial, ALL_TRIALS> trial;
    int count;
};

// Every step pair in the trial order; with first_only, only the first pair
// to reach each displacement other than none at all. A later arrival
// measures the same window as the first and cannot beat the best cost,
// which is at most that; no displacement measures the window of the cost
// the search starts from, which is exact and cannot be below itself. The
// shortcuts skip both.
NudgeTrials make_trials(bool first_only) {
    NudgeTrials t{};
    bool reached[5][5] = {};
    // The point's own place costs what the window costs now and can never
    // beat it.
    reached[2][2] = true;
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 9; ++b) {
            const int dx = NUDGE_STEPS[b].dx + NUDGE_STEPS[a].dx,
                      dy = NUDGE_STEPS[b].dy + NUDGE_STEPS[a].dy;
            if (!first_only || !reached[dx + 2][dy + 2])
                t.trial[size_t(t.count++)] = {int8_t(a), int8_t(b), int8_t(dx), int8_t(dy)};
            reached[dx + 2][dy + 2] = true;
        }
    return t;
}
const NudgeTrials every_trial = make_trials(false);
const NudgeTrials first_arrivals = make_trials(true);

// The window cost where it is below limit; where it is not, the shortcuts
// may stop measuring and give some value at or above limit. Every trial
// uses a cost only when it is below its threshold. Without the shortcuts
// (or while a test watches the pixels) every pixel of the drawn window is
// measured.
int32_t measure_window_below(ContourView contour, int16_t from, int16_t to, int32_t limit) {
    if (measuring_with_shortcuts()) return window_cost_below(contour, from, to, limit);
    render_state.fit_cost = 0;
    draw_contour_view(contour, MODE_MEASURE, from, to);
    return render_state.fit_cost;
}

void remove_point(ContourView& contour, int16_t p) {
    uint8_t* c = contour.points;
    std::memmove(c + p, c + p + 3, size_t(contour.len - p - 3));
    contour.len = int16_t(contour.len - 3);
}

void insert_point(ContourView& contour, int16_t p, const uint8_t saved[3]) {
    uint8_t* c = contour.points;
    std::memmove(c + p + 3, c + p, size_t(contour.len - p));
    std::memcpy(c + p, saved, 3);
    contour.len = int16_t(contour.len + 3);
}

// Tries the kind, then the removal or a nudge of the point at p; true when
// any of them changed the contour. visit gets what was done.
bool fit_point(ContourView& contour, int16_t p, FitVisit& visit) {
    bool changed = false;
    visit.flags = FitVisit::SET;
    contour.points[p] &= uint8_t(~KIND_FIT_MARK);
    int32_t cost = measure_window(contour, int16_t(p - 6), int16_t(p + 9));

    const FitTrial kind = try_kind_change(contour, p, cost);
    if (kind.accepted) {
        cost = kind.cost;
        changed = true;
        visit.flags |= FitVisit::KIND;
        visit.kind = contour.points[p];
        mark_around(contour, p);
    }
    if (contour.len <= REMOVAL_MIN_LEN) return changed;

    // A removed point is not visited again in this pass; the mark on its
    // successor brings the place back in the next.
    if (try_removal(contour, p, cost).accepted) {
        visit.flags |= FitVisit::REMOVED;
        mark_around(contour, p);
        return true;
    }
    const FitTrial nudge = try_nudge(contour, p, cost);
    if (nudge.accepted) {
        changed = true;
        visit.flags |= FitVisit::NUDGED;
        visit.x = contour.points[p + 1];
        visit.y = contour.points[p + 2];
        mark_around(contour, p);
    }
    return changed;
}

// Does to the point at p what a visit did that gave visit: the same writes
// and marks as fit_point, without measuring.
bool replay_visit(ContourView& contour, int16_t p, const FitVisit& visit) {
    uint8_t* c = contour.points;
    bool changed = false;
    c[p] &= uint8_t(~KIND_FIT_MARK);
    if (visit.flags & FitVisit::KIND) {
        c[p] = visit.kind;
        changed = true;
        mark_around(contour, p);
    }
    if (contour.len <= REMOVAL_MIN_LEN) return changed;
    if (visit.flags & FitVisit::REMOVED) {
        remove_point(contour, p);
        mark_around(contour, p);
        return true;
    }
    if (visit.flags & FitVisit::NUDGED) {
        c[p + 1] = visit.x;
        c[p + 2] = visit.y;
        changed = true;
        mark_around(contour, p);
    }
    return changed;
}

}  // namespace

void mark_around(ContourView& contour, int16_t p) {
    const int16_t len = contour.len;
    uint8_t* c = contour.points;
    c[p % len] |= KIND_FIT_MARK;
    c[(p + 3) % len] |= KIND_FIT_MARK;
    c[(p + len - 3) % len] |= KIND_FIT_MARK;
}

FitTrial try_removal(ContourView& contour, int16_t p, int32_t cost) {
    uint8_t saved[3];
    std::memcpy(saved, contour.points + p, 3);
    remove_point(contour, p);
    const int32_t without =
        measure_window_below(contour, int16_t(p - 6), int16_t(p + 6), cost + REMOVAL_ALLOWANCE);
    if (without < cost + REMOVAL_ALLOWANCE) return {true, without};
    insert_point(contour, p, saved);
    return {false, cost};
}

int32_t measure_window(ContourView contour, int16_t from, int16_t to) {
    return measure_window_below(contour, from, to, std::numeric_limits<int32_t>::max());
}

FitTrial try_kind_change(ContourView& contour, int16_t p, int32_t cost) {
    uint8_t& kind = contour.points[p];
    const uint8_t old = kind;
    if ((kind & SEG_KIND_MASK) == SEG_LINE) {
        kind = SEG_SMOOTH_BOTH;
        const int32_t curve =
            measure_window_below(contour, int16_t(p - 6), int16_t(p + 9), cost + CURVE_ALLOWANCE);
        if (curve < cost + CURVE_ALLOWANCE) return {true, curve};
        kind = old;
        return {false, cost};
    }
    if ((kind & SEG_KIND_MASK) == SEG_SMOOTH_BOTH) {
        kind = SEG_LINE;
        const int32_t line =
            measure_window_below(contour, int16_t(p - 6), int16_t(p + 9), cost + LINE_ALLOWANCE);
        if (line < cost + LINE_ALLOWANCE) return {true, line};
        kind = old;
    }
    return {false, cost};
}

namespace {

// The nudge search around (x, y): the trials in order, positions off the
// grid or farther than 1 from the boundary left out (distance(nx, ny) gives
// edge_distance); the first strictly cheapest position wins and is left in
// place, else the point goes back to (x, y). cost_at(nx, ny, limit) moves
// the point there and gives the window's cost, exact below limit.
template <class Distance, class Place, class CostAt>
FitTrial nudge_search(int x, int y, int32_t cost, const NudgeTrials& trials, Distance distance,
                      Place place, CostAt cost_at) {
    // The trials in reach, listed first without a branch on the distance,
    // which no predictor foresees.
    const NudgeTrial* in_reach[ALL_TRIALS];
    int count = 0;
    for (int i = 0; i < trials.count; ++i) {
        const NudgeTrial& t = trials.trial[size_t(i)];
        const int nx = x + t.dx, ny = y + t.dy;
        if (unsigned(nx) >= unsigned(GRID_SIZE) || unsigned(ny) >= unsigned(GRID_SIZE)) continue;
        in_reach[count] = &t;
        count += distance(nx, ny) <= 1;
    }
    int32_t best = cost;
    const NudgeTrial* winner = nullptr;
    for (int i = 0; i < count; ++i) {
        const NudgeTrial& t = *in_reach[i];
        const int nx = x + t.dx, ny = y + t.dy;
        const int32_t moved = cost_at(nx, ny, best);
        if (moved < best) {
            best = moved;
            winner = &t;
        }
    }
    if (winner == nullptr) {
        place(x, y);
        return {false, cost};
    }
    // Step b then step a, as the trial reached it.
    place(x + NUDGE_STEPS[winner->b].dx + NUDGE_STEPS[winner->a].dx,
          y + NUDGE_STEPS[winner->b].dy + NUDGE_STEPS[winner->a].dy);
    return {true, best};
}

}  // namespace

FitTrial try_nudge(ContourView& contour, int16_t p, int32_t cost) {
    uint8_t* pt = contour.points + p;
    const int x = pt[1], y = pt[2];
    if (measuring_with_shortcuts()) {
        // Each candidate costs only the segments that read the point.
        MovedPointWindow window(contour, p);
        // The map holds edge_distance while the shortcuts are on.
        return nudge_search(
            x, y, cost, first_arrivals,
            [](int nx, int ny) { return distance_map_lookup(int16_t(nx), int16_t(ny)); },
            [&](int nx, int ny) { window.place(uint8_t(nx), uint8_t(ny)); },
            [&](int nx, int ny, int32_t limit) {
                return window.cost_below(uint8_t(nx), uint8_t(ny), limit);
            });
    }
    auto place = [pt](int nx, int ny) {
        pt[1] = uint8_t(nx);
        pt[2] = uint8_t(ny);
    };
    return nudge_search(
        x, y, cost, every_trial,
        [](int nx, int ny) { return edge_distance(int16_t(nx), int16_t(ny)); }, place,
        [&](int nx, int ny, int32_t limit) {
            place(nx, ny);
            return measure_window_below(contour, int16_t(p - 6), int16_t(p + 9), limit);
        });
}

void fit_contour(ContourView& contour) {
    // Distances from the map and segment costs reused: the same results as
    // measuring every pixel with the ring search.
    const FastMeasureScope fast;
    uint8_t* c = contour.points;
    for (int16_t p = 0; p < contour.len; p = int16_t(p + 3)) c[p] |= KIND_FIT_MARK;
    bool changed = true;
    FitVisit visit;
    while (changed) {
        changed = false;
        for (int16_t p = 0; p < contour.len; p = int16_t(p + 3)) {
            if ((c[p] & KIND_FIT_MARK) == 0) continue;
            if (fit_point(contour, p, visit)) changed = true;
        }
    }
}

namespace {

// The bytes of a window's kinds without the fit's mark, which no measure
// and no trial reads.
constexpr uint64_t unmarked_word(int word) {
    uint64_t mask = 0;
    for (int b = 0; b < 8; ++b) {
        const int at = word * 8 + b;
        mask |= uint64_t(at % 3 == 0 ? uint8_t(~KIND_FIT_MARK) : 0xFF) << (8 * b);
    }
    return mask;
}
constexpr uint64_t UNMARKED[3] = {unmarked_word(0), unmarked_word(1), unmarked_word(2)};

}  // namespace

FitWindow window_at(const uint8_t* c, int len, int p) {
    uint8_t bytes[3 * FIT_WINDOW_POINTS];
    if (p >= 9 && p + 15 <= len) {
        std::memcpy(bytes, c + p - 9, sizeof bytes);
    } else {
        for (int j = 0; j < FIT_WINDOW_POINTS; ++j)
            std::memcpy(bytes + 3 * j, c + curve_walk::wrap_offset(p + 3 * (j - 3), len), 3);
    }
    FitWindow w;
    std::memcpy(w.word, bytes, sizeof bytes);
    for (int k = 0; k < 3; ++k) w.word[k] &= UNMARKED[k];
    return w;
}

namespace {

// Contours at least this long have windows of eight points of their own,
// and the trials' rules for short contours (no removal from 5 points, the
// whole contour measured when shorter than a window) do not come into play.
constexpr int16_t MEMO_MIN_LEN = 3 * FIT_WINDOW_POINTS + 3;

}  // namespace

void FitMemo::reset(int visits) {
    const size_t size = std::bit_ceil(size_t(std::max(16, 2 * visits)));
    slots_.assign(size, Slot{});
    room_ = int(size - size / 4);
    used_ = 0;
}

size_t FitMemo::home(const FitWindow& w) const {
    const uint64_t h = (w.word[0] * 0x9E3779B97F4A7C15ull) ^ (w.word[1] * 0xC2B2AE3D27D4EB4Full) ^
                       (w.word[2] * 0x165667B19E3779F9ull);
    return size_t(h ^ (h >> 29)) & (slots_.size() - 1);
}

void FitMemo::keep(const FitWindow& w, const FitVisit& visit) {
    if (used_ >= room_) return;
    const size_t mask = slots_.size() - 1;
    for (size_t i = home(w);; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.visit.flags == 0) {
            s.window = w;
            s.visit = visit;
            ++used_;
            return;
        }
        if (s.window == w) return;  // a visit's outcome depends on its window alone
    }
}

const FitVisit* FitMemo::find(const FitWindow& w) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = home(w);; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.visit.flags == 0) return nullptr;
        if (s.window == w) return &s.visit;
    }
}

void mark_every_point(ContourView& contour) {
    uint8_t* c = contour.points;
    for (int16_t p = 0; p < contour.len; p = int16_t(p + 3)) c[p] |= KIND_FIT_MARK;
}

void fit_pass_ahead(ContourView& contour, int head, int first, int end, FitMemo& memo) {
    const FastMeasureScope fast;
    uint8_t* c = contour.points;
    FitVisit visit;
    // The head, then the run, as ranges of byte offsets that move up as
    // points before their ends are removed.
    int lo[2] = {0, first}, hi[2] = {std::min(head, first), end};
    for (int r = 0; r < 2; ++r)
        for (int p = lo[r]; p < hi[r]; p += 3) {
            if ((c[p] & KIND_FIT_MARK) == 0) continue;
            if (contour.len < MEMO_MIN_LEN) return;
            const FitWindow w = window_at(c, contour.len, p);
            const int16_t len = contour.len;
            fit_point(contour, int16_t(p), visit);
            memo.keep(w, visit);
            if (contour.len != len) {
                hi[r] -= 3;
                if (r == 0) lo[1] -= 3, hi[1] -= 3;
            }
        }
}

void fit_pass_part(ContourView& contour, FitPass& pass, int until, const FitMemo* const* memos,
                   int count) {
    const FastMeasureScope fast;
    uint8_t* c = contour.points;
    FitVisit visit;
    for (; pass.p < (until < 0 ? contour.len : until); pass.p += 3) {
        const int16_t p = int16_t(pass.p);
        if ((c[p] & KIND_FIT_MARK) == 0) continue;
        const FitVisit* known = nullptr;
        if (count > 0 && contour.len >= MEMO_MIN_LEN) {
            const FitWindow w = window_at(c, contour.len, p);
            for (int i = 0; i < count && !known; ++i) known = memos[i]->find(w);
        }
        const int16_t len = contour.len;
        if (known ? replay_visit(contour, p, *known) : fit_point(contour, p, visit))
            pass.changed = true;
        if (contour.len != len) {
            if (until >= 0) until -= 3;
            for (int i = 0; i < pass.follows; ++i)
                if (pass.follow[i] > p) pass.follow[i] -= 3;
        }
    }
}

void fit_contour(ContourStore& store) {
    ContourView work{store.work_contour, store.work_len};
    fit_contour(work);
    store.work_len = work.len;
}
