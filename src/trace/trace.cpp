// Boundary tracing: a scan goes over glyph_bitmap row by row, follows the
// boundary of each piece of ink it meets with an 8-neighbour follower that
// records direction codes, and stops at each boundary long enough to be an
// outline; trace_outline(n) starts a scan and stops at outline n. The chain of
// an outline is straightened at cut corners, reduced to key points and turned back into
// SEG_LINE control points in the work contour. Nothing is allocated: the chain
// lives in the static chain_buffer.
#include "trace/trace.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "model/model.h"
#include "platform/console.h"
#include "render/distance_map.h"
#include "trace/components.h"
#include "trace/keypoints.h"

const DirectionStep DIRECTION_STEPS[8] = {
    {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1},
};

ChainBuffer chain_buffer;

namespace {

// The tracing's working state: the chain of the boundary being followed,
// the store it is kept in and its diagnostics. Tracing runs on one thread
// at a time (the one that scans glyph_bitmap); the functions below are
// handed the one tracer.
struct Tracer {
    // The chain codes c[0..L-1] sit in a key-point array from entry 1 on:
    // chain_buffer's, or while a whole trace runs, whole_keys, which grows
    // with the boundary instead of overflowing.
    uint8_t* chain = chain_buffer.keys + 1;
    int capacity = CHAIN_CAPACITY;
    int len = 0;
    bool whole = false;
    std::vector<uint8_t> whole_keys;
    int whole_capacity = 0;
    // The start cells a whole trace has followed, and how many of those
    // boundaries were too short to be outlines.
    std::vector<int> followed_starts;
    int short_followed = 0;
    // Diagnostics of the boundary being followed, and whether they are
    // reported (trace_outline follows the boundaries before its outline
    // quietly).
    long overflows = 0;
    bool report_overflows = true;
    ChainOverflowReport overflow_report = nullptr;
};
Tracer tracer;

constexpr int correction_room(int capacity) { return (capacity + 2) / 3 + 1; }

void grow_whole_chain(Tracer& t, int capacity) {
    t.whole_keys.resize(size_t(1 + capacity + correction_room(capacity) + 2));
    t.chain = t.whole_keys.data() + 1;
    t.capacity = capacity;
    t.whole_capacity = capacity;
}

void report_chain_overflows(Tracer& t) {
    const long count = t.overflows;
    t.overflows = 0;
    if (count == 0 || !t.report_overflows) return;
    if (t.overflow_report) {
        t.overflow_report(count);
        return;
    }
    // Up to 64 diagnostics go to the console in one write; each rings the
    // bell as it passes.
    constexpr int TEXT_LEN = sizeof CHAIN_OVERFLOW_TEXT - 1;
    constexpr int PER_WRITE = 64;
    char text[PER_WRITE * TEXT_LEN + 1];
    for (int i = 0; i < PER_WRITE; ++i)
        std::memcpy(text + i * TEXT_LEN, CHAIN_OVERFLOW_TEXT, TEXT_LEN);
    for (long left = count; left > 0; left -= PER_WRITE) {
        const int k = left < PER_WRITE ? int(left) : PER_WRITE;
        text[k * TEXT_LEN] = 0;
        console_write(text);
        text[k * TEXT_LEN] = CHAIN_OVERFLOW_TEXT[0];
    }
}

inline uint8_t& cell(int x, int y) { return glyph.glyph_bitmap[x * GRID_SIZE + y]; }

// Sets the traced mark of the cell at index `at`; a cell newly marked goes into the mark record, which
// keeps the distance map of fitting up to date.
inline void mark(int at) {
    uint8_t& c = glyph.glyph_bitmap[at];
    if (c == CELL_TRACED) return;
    c |= CELL_TRACED_BIT;
    mark_record_note(at);
}

void append_code(Tracer& t, uint8_t code) {
    if (t.len == t.capacity) {
        if (t.whole) {
            grow_whole_chain(t, 2 * t.capacity);
        } else {
            // The boundary is longer than the store: keep following, but
            // only the last two places change from here on.
            ++t.overflows;
            t.len -= 2;
        }
    }
    t.chain[t.len++] = code;
}

// The steps of DIRECTION_STEPS as offsets in glyph_bitmap (x * GRID_SIZE + y),
// twice over, so that a look round from any direction reads on without
// wrapping.
constexpr int STEP_OFFSETS[16] = {
    -1, -GRID_SIZE - 1, -GRID_SIZE, -GRID_SIZE + 1, 1, GRID_SIZE + 1, GRID_SIZE, GRID_SIZE - 1,
    -1, -GRID_SIZE - 1, -GRID_SIZE, -GRID_SIZE + 1, 1, GRID_SIZE + 1, GRID_SIZE, GRID_SIZE - 1,
};

bool ink_at(int x, int y) {
    return x >= 0 && x < GRID_SIZE && y >= 0 && y < GRID_SIZE && cell(x, y) != 0;
}

// Follows the boundary from the start cell (sx, sy) until the first return to
// it, marking every cell stood on; the codes are left in the chain.
void follow_boundary(Tracer& t, int sx, int sy) {
    const uint8_t* const bitmap = glyph.glyph_bitmap;
    t.len = 0;
    const int start = sx * GRID_SIZE + sy;
    if (t.whole) t.followed_starts.push_back(start);
    mark(start);
    bool alone = true;  // no ink around the start: a boundary of no steps
    for (const DirectionStep& step : DIRECTION_STEPS)
        if (ink_at(sx + step.dx, sy + step.dy)) alone = false;
    int at = start;
    int d = 3;  // down-left
    while (!alone) {
        // Each look round ends within eight looks: the start has ink around
        // it, and any other cell has the one just left (ink stays ink), which
        // is the eighth direction looked at. Away from the grid's edge all
        // eight neighbours are inside the grid and need no check.
        const int px = int(unsigned(at) / GRID_SIZE), py = int(unsigned(at) % GRID_SIZE);
        if (px > 0 && px < GRID_SIZE - 1 && py > 0 && py < GRID_SIZE - 1) {
            const int* look = STEP_OFFSETS + d;
            while (bitmap[at + *look] == 0) ++look;
            d = int(look - STEP_OFFSETS) & 7;
        } else {
            while (!ink_at(px + DIRECTION_STEPS[d].dx, py + DIRECTION_STEPS[d].dy)) d = (d + 1) & 7;
        }
        append_code(t, static_cast<uint8_t>(d + 1));
        at += STEP_OFFSETS[d];
        mark(at);
        d = (d + 5) & 7;  // one beyond the reverse of this step
        if (at == start) break;
    }
    if (t.overflows != 0) report_chain_overflows(t);
    if (t.whole && t.len < MIN_OUTLINE_CODES) ++t.short_followed;
}

// Replaces the diagonal short cut f,f,g,p,p across a corner by the two axis
// steps through the corner cell: f,f,f,p,p,p. Where the two p are the first
// codes of the chain, the start moves back one step of p.
void correct_cut_corners(Tracer& t, int& sx, int& sy) {
    uint8_t* c = t.chain;
    int len = t.len;
    for (int j = 0; j <= len - 3; ++j) {
        const uint8_t f = c[j];
        if (c[j + 1] != f || (f & 1) == 0) continue;
        // j + 3 <= len and j + 4 <= len + 1 wrap to the chain's start with
        // one subtraction.
        const int j3 = j + 3 < len ? j + 3 : j + 3 - len;
        const int j4 = j + 4 < len ? j + 4 : j + 4 - len;
        const uint8_t p = c[j3];
        if (c[j4] != p) continue;
        // Codes are 1..8, so these differences + 8 are positive.
        const int turn = (f - p + 8) & 7;
        if (turn != 2 && turn != 6) continue;
        const uint8_t g = c[j + 2];
        const int side = (g - f + 8) & 7;
        if (side != 1 && side != 7) continue;
        if (j + 3 < len) {
            c[j + 2] = f;
            std::memmove(c + j + 5, c + j + 4, static_cast<size_t>(len - (j + 4)));
            c[j + 4] = c[j + 3];
        } else {
            c[len - 1] = f;
            std::memmove(c + 1, c, static_cast<size_t>(len));
            sx -= DIRECTION_STEPS[p - 1].dx;
            sy -= DIRECTION_STEPS[p - 1].dy;
        }
        ++len;
    }
    t.len = len;
}

// The start cell followed by the position after every marked code.
void rebuild_contour() {
    uint8_t* out = contours.work_contour;
    const uint8_t* keys = chain_buffer.keys;
    const int n = chain_buffer.count;
    int pending_x = chain_buffer.start_x, pending_y = chain_buffer.start_y;
    int x = pending_x, y = pending_y;
    contours.work_len = 0;
    for (int i = 1; i < n; ++i) {
        const DirectionStep& step = DIRECTION_STEPS[(keys[i] & 0x0F) - 1];
        x += step.dx;
        y += step.dy;
        if (keys[i] & KEY_MARK) {
            out[contours.work_len] = SEG_LINE;
            out[contours.work_len + 1] = static_cast<uint8_t>(pending_x);
            out[contours.work_len + 2] = static_cast<uint8_t>(pending_y);
            contours.work_len = static_cast<int16_t>(contours.work_len + 3);
            if (contours.work_len == MAX_CONTOUR_BYTES) break;
            pending_x = x;
            pending_y = y;
        }
    }
}

// Straightens the chain just followed from (sx, sy), finds its key points
// and leaves the outline in the work contour.
int16_t make_outline(Tracer& t, int sx, int sy) {
    correct_cut_corners(t, sx, sy);

    const int len = t.len;
    chain_buffer.count = static_cast<int16_t>(len + 1);
    chain_buffer.start_x = static_cast<uint8_t>(sx);
    chain_buffer.start_y = static_cast<uint8_t>(sy);
    chain_buffer.keys[0] = t.chain[0];
    chain_buffer.keys[len + 1] = 0;
    chain_buffer.keys[len + 2] = 0;
    find_key_points(chain_buffer.keys, chain_buffer.count);

    rebuild_contour();
    return contours.work_len;
}

}  // namespace

void OutlineScan::begin() {
    static const uint8_t no_ink[GRID_SIZE] = {};
    std::memset(edge_bits_, 0, sizeof edge_bits_);
    const uint8_t* left = no_ink;
    for (int x = 0; x < GRID_SIZE; ++x) {
        uint8_t* col = &glyph.glyph_bitmap[x * GRID_SIZE];
        uint8_t edge[GRID_SIZE];  // 1 where ink starts after no ink
        for (int y = 0; y < GRID_SIZE; ++y) {
            col[y] &= CELL_INK;
            edge[y] = static_cast<uint8_t>(col[y] & ~left[y]);
        }
        // Edge cells are few: look at eight at a time (byte k of the word is
        // edge[y0 + k] on a little-endian host).
        static_assert(std::endian::native == std::endian::little);
        const uint64_t bit = uint64_t(1) << (x & 63);
        for (int y0 = 0; y0 < GRID_SIZE; y0 += 8) {
            uint64_t eight;
            std::memcpy(&eight, edge + y0, sizeof eight);
            for (; eight != 0; eight &= eight - 1)
                edge_bits_[(y0 + (std::countr_zero(eight) >> 3)) * ROW_WORDS + (x >> 6)] |= bit;
        }
        left = col;
    }
    word_ = 0;
    pending_ = edge_bits_[0];
    mark_record_drop_cleared();  // the marks are gone
}

bool OutlineScan::follow_next(int& sx, int& sy) {
    while (word_ < GRID_SIZE * ROW_WORDS) {
        // word_ is never negative: the unsigned forms divide by shifting.
        const int y = int(unsigned(word_) / ROW_WORDS), w = int(unsigned(word_) % ROW_WORDS);
        while (pending_ != 0) {
            const int x = w * 64 + std::countr_zero(pending_);
            pending_ &= pending_ - 1;
            if (cell(x, y) != CELL_INK) continue;
            follow_boundary(tracer, x, y);
            if (tracer.len < MIN_OUTLINE_CODES) continue;
            sx = x;
            sy = y;
            return true;
        }
        if (++word_ < GRID_SIZE * ROW_WORDS) pending_ = edge_bits_[word_];
    }
    return false;
}

int16_t OutlineScan::next() {
    int sx, sy;
    mark_record_open();
    const bool found = follow_next(sx, sy);
    mark_record_close(found);
    if (!found) {
        contours.work_len = 0;
        return 0;
    }
    return make_outline(tracer, sx, sy);
}

namespace {

// Starts scan again and leaves outline n: the outlines before n are followed
// (and marked) quietly and not turned into contours.
int16_t trace_from_start(OutlineScan& scan, int16_t n) {
    scan.begin();
    int sx = 0, sy = 0;
    for (int16_t count = 0;; count = static_cast<int16_t>(count + 1)) {
        tracer.report_overflows = count >= n;
        const bool found = scan.follow_next(sx, sy);
        tracer.report_overflows = true;
        if (!found) {
            contours.work_len = 0;
            return 0;
        }
        if (count >= n) break;
    }
    return make_outline(tracer, sx, sy);
}

}  // namespace

int16_t trace_outline(int16_t n) {
    OutlineScan scan;
    return trace_from_start(scan, n);
}

int16_t trace_outline_stepping(TracedSteps& steps, int16_t n) {
    OutlineScan& scan = steps.scan;
    uint8_t* const left = steps.left;
    int16_t len;
    if (n >= 1 && n == steps.last + 1 && std::memcmp(left, glyph.glyph_bitmap, GLYPH_CELLS) == 0) {
        len = scan.next();
        // Marks noted for the distance map are of no use here: the editor
        // fits, if at all, long after the step.
        const int32_t noted = mark_record.count;
        const bool all_noted =
            noted <= int32_t(sizeof mark_record.cells / sizeof mark_record.cells[0]);
        if (all_noted) {
            for (int32_t k = 0; k < noted; ++k)
                left[mark_record.cells[k]] = glyph.glyph_bitmap[mark_record.cells[k]];
        } else {
            std::memcpy(left, glyph.glyph_bitmap, GLYPH_CELLS);
        }
        mark_record_drop();
    } else {
        len = trace_from_start(scan, n);
        std::memcpy(left, glyph.glyph_bitmap, GLYPH_CELLS);
    }
    steps.last = len != 0 ? n : -1;
    return len;
}

void set_chain_overflow_report(ChainOverflowReport report) { tracer.overflow_report = report; }

// ---- whole outlines --------------------------------------------------------

namespace {

// Key points are found on stretches of at most this many codes, which keeps
// the detector's 16-bit indexes in range; a longer chain gets a point at
// each stretch's end.
constexpr int KEY_STRETCH = 30000;

// While it lives, the tracer follows boundaries into the growing store.
class WholeChain {
  public:
    explicit WholeChain(Tracer& t) : t_(t) {
        t.whole = true;
        if (t.whole_keys.empty()) grow_whole_chain(t, CHAIN_CAPACITY);
        t.chain = t.whole_keys.data() + 1;
        t.capacity = t.whole_capacity;
    }
    ~WholeChain() {
        t_.whole = false;
        t_.chain = chain_buffer.keys + 1;
        t_.capacity = CHAIN_CAPACITY;
    }
    WholeChain(const WholeChain&) = delete;
    WholeChain& operator=(const WholeChain&) = delete;

  private:
    Tracer& t_;
};

// The chain just followed from (sx, sy), straightened, reduced to key
// points and turned into SEG_LINE points: what make_outline gives, without
// the work contour's bound.
void make_whole_outline(Tracer& t, int sx, int sy, std::vector<control_point>& points) {
    correct_cut_corners(t, sx, sy);
    const int len = t.len;
    if (len <= KEY_STRETCH) {
        uint8_t* keys = t.chain - 1;
        keys[0] = t.chain[0];
        keys[len + 1] = 0;
        keys[len + 2] = 0;
        find_key_points(keys, int16_t(len + 1));
    } else {
        std::vector<uint8_t> keys(KEY_STRETCH + 3);
        for (int from = 0; from < len; from += KEY_STRETCH) {
            const int n = std::min(KEY_STRETCH, len - from);
            keys[0] = t.chain[from];
            std::memcpy(keys.data() + 1, t.chain + from, size_t(n));
            keys[size_t(n) + 1] = 0;
            keys[size_t(n) + 2] = 0;
            find_key_points(keys.data(), int16_t(n + 1));
            std::memcpy(t.chain + from, keys.data() + 1, size_t(n));
        }
    }
    points.clear();
    int pending_x = sx, pending_y = sy, x = sx, y = sy;
    for (int i = 0; i < len; ++i) {
        const DirectionStep& step = DIRECTION_STEPS[(t.chain[i] & 0x0F) - 1];
        x += step.dx;
        y += step.dy;
        if (t.chain[i] & KEY_MARK) {
            // The cut-corner correction can step through a corner cell past
            // the grid's edge, which the work contour's bytes wrap to the far
            // side; here the point stays on the edge.
            points.push_back({SEG_LINE, uint8_t(std::clamp(pending_x, 0, GRID_SIZE - 1)),
                              uint8_t(std::clamp(pending_y, 0, GRID_SIZE - 1))});
            pending_x = x;
            pending_y = y;
        }
    }
}

}  // namespace

int WholeOutlineScan::short_boundaries() const { return tracer.short_followed; }

void WholeOutlineScan::begin() {
    tracer.followed_starts.clear();
    tracer.short_followed = 0;
    scan_.begin();
    holes_ = false;
}

// A boundary runs between one piece of ink and one piece of background: the
// pieces of the start cell and of the background left of it. The scan
// passes by a hole whose every start cell another boundary has marked (a
// ring one cell thick); such a hole is followed from its first start cell
// once the scan is through.
void WholeOutlineScan::find_holes() {
    label_components(glyph.glyph_bitmap, ink_, paper_);
    followed_.clear();
    for (int start : tracer.followed_starts) followed_.push_back(pair_at(start));
    std::sort(followed_.begin(), followed_.end());
    hole_at_ = 0;
    // Most glyphs have every boundary followed: a pass in memory order finds
    // whether any start cell lies on one that was not, and spares the search
    // in row order (across the columns) when none does.
    const uint8_t* bm = glyph.glyph_bitmap;
    for (int at = GRID_SIZE; at < GLYPH_CELLS; ++at)
        if (bm[at] != 0 && bm[at - GRID_SIZE] == 0 &&
            !std::binary_search(followed_.begin(), followed_.end(), pair_at(at)))
            return;
    hole_at_ = GLYPH_CELLS;
}

uint64_t WholeOutlineScan::pair_at(int cell) const {
    // Left of the grid is the outside.
    const int32_t paper = cell < GRID_SIZE ? 0 : paper_[size_t(cell - GRID_SIZE)];
    return uint64_t(uint32_t(ink_[size_t(cell)])) << 32 | uint32_t(paper);
}

bool WholeOutlineScan::follow_next_hole(int& sx, int& sy) {
    const uint8_t* bm = glyph.glyph_bitmap;
    // Row by row, as the scan goes.
    for (; hole_at_ < GLYPH_CELLS; ++hole_at_) {
        const int y = hole_at_ / GRID_SIZE, x = hole_at_ % GRID_SIZE;
        const int at = x * GRID_SIZE + y;
        if (x == 0 || bm[at] == 0 || bm[at - GRID_SIZE] != 0) continue;
        const uint64_t pair = pair_at(at);
        const auto place = std::lower_bound(followed_.begin(), followed_.end(), pair);
        if (place != followed_.end() && *place == pair) continue;
        followed_.insert(place, pair);
        follow_boundary(tracer, x, y);
        if (tracer.len < MIN_OUTLINE_CODES) continue;
        sx = x;
        sy = y;
        ++hole_at_;
        return true;
    }
    return false;
}

bool WholeOutlineScan::next(std::vector<control_point>& points) {
    const WholeChain whole(tracer);
    int sx = 0, sy = 0;
    mark_record_open();
    bool found = !holes_ && scan_.follow_next(sx, sy);
    if (!found && !holes_) {
        holes_ = true;
        find_holes();
    }
    if (!found) found = follow_next_hole(sx, sy);
    mark_record_close(found);
    if (!found) {
        points.clear();
        return false;
    }
    make_whole_outline(tracer, sx, sy, points);
    return true;
}
