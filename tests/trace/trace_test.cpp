// Boundary tracing on small drawn bitmaps: which outlines come out, in which
// order, with which points, and which cells end up marked as traced.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/model.h"
#include "platform/console.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

using namespace glyph_fixtures;

struct Pt {
    int x, y;
    bool operator==(const Pt&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pt& p) {
    return os << "(" << p.x << "," << p.y << ")";
}

class Trace : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_model();
        bm = glyph.glyph_bitmap;
    }

    // The points of outline n, checking the contour's shape on the way.
    std::vector<Pt> outline(int16_t n) {
        int16_t len = trace_outline(n);
        EXPECT_EQ(len, contours.work_len);
        EXPECT_EQ(len % 3, 0);
        std::vector<Pt> pts;
        for (int i = 0; i < len; i += 3) {
            EXPECT_EQ(contours.work_contour[i], SEG_LINE);
            pts.push_back({contours.work_contour[i + 1], contours.work_contour[i + 2]});
        }
        return pts;
    }

    int count_cells(uint8_t value) const {
        int n = 0;
        for (int i = 0; i < CELLS; ++i) n += bm[i] == value;
        return n;
    }

    uint8_t* bm = nullptr;
};

TEST_F(Trace, EmptyBitmapHasNoOutlineAndLeavesTheContour) {
    uint8_t before[MAX_CONTOUR_BYTES];
    std::memcpy(before, contours.work_contour, sizeof before);
    EXPECT_EQ(trace_outline(0), 0);
    EXPECT_EQ(contours.work_len, 0);
    EXPECT_EQ(count_cells(0), CELLS);
    EXPECT_EQ(std::memcmp(before, contours.work_contour, sizeof before), 0);
}

// Blocks too small to be outlines: all followed cells become 5, the centre of
// the 3x3 block is never stood on and stays 1.
TEST_F(Trace, SmallBlocksAreNoOutlineButAreMarked) {
    struct Case {
        int size;
        const char* rows;  // cell values row by row
    } cases[] = {{1, "5"},
                 {2,
                  "55"
                  "55"},
                 {3,
                  "555"
                  "515"
                  "555"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        clear(bm);
        fill_block(bm, 10, 20, c.size, c.size);
        EXPECT_EQ(trace_outline(0), 0);
        std::string got;
        for (int y = 20; y < 20 + c.size; ++y)
            for (int x = 10; x < 10 + c.size; ++x) got += char('0' + at(bm, x, y));
        EXPECT_EQ(got, c.rows);
        EXPECT_EQ(count_cells(5) + count_cells(1), c.size * c.size);
    }
}

TEST_F(Trace, FilledShapesGiveTheirCorners) {
    struct Case {
        const char* name;
        int x, y, w, h;
        std::vector<Pt> points;
    } cases[] = {
        {"4x4 block", 10, 20, 4, 4, {{10, 20}, {10, 23}, {13, 23}, {13, 20}}},
        {"10x10 block", 10, 20, 10, 10, {{10, 20}, {10, 29}, {19, 29}, {19, 20}}},
        {"one-cell bar, down and back up", 10, 20, 1, 12, {{10, 20}, {10, 31}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(bm);
        fill_block(bm, c.x, c.y, c.w, c.h);
        EXPECT_EQ(outline(0), c.points);
        EXPECT_EQ(trace_outline(1), 0);
    }
}

TEST_F(Trace, BlockWithHoleGivesOuterThenHoleOutline) {
    fill_block(bm, 10, 20, 10, 10);
    fill_block(bm, 13, 23, 4, 4, 0);
    EXPECT_EQ(outline(0), (std::vector<Pt>{{10, 20}, {10, 29}, {19, 29}, {19, 20}}));
    // The hole runs clockwise; the corner correction moves its start cell
    // (17, 23) up to the corner (17, 22).
    EXPECT_EQ(outline(1), (std::vector<Pt>{{17, 22}, {17, 27}, {12, 27}, {12, 22}}));
    EXPECT_EQ(chain_buffer.start_x, 17);
    EXPECT_EQ(chain_buffer.start_y, 22);
    EXPECT_EQ(trace_outline(2), 0);
    // The 36 outer border cells and the 16 cells around the hole.
    EXPECT_EQ(count_cells(5), 52);
    EXPECT_EQ(count_cells(1), 84 - 52);
}

TEST_F(Trace, OutlinesComeInScanOrderAndSkipShortBoundaries) {
    fill_block(bm, 100, 20, 10, 10);  // top row met first
    fill_block(bm, 60, 22, 2, 2);     // a short boundary in between: no number
    fill_block(bm, 10, 25, 10, 10);
    EXPECT_EQ(outline(0), (std::vector<Pt>{{100, 20}, {100, 29}, {109, 29}, {109, 20}}));
    EXPECT_EQ(outline(1), (std::vector<Pt>{{10, 25}, {10, 34}, {19, 34}, {19, 25}}));
    EXPECT_EQ(trace_outline(2), 0);
    EXPECT_EQ(at(bm, 60, 22), 5);  // the short boundary was followed all the same
}

// Earlier marks do not survive a call: every cell is reduced to its ink bit.
TEST_F(Trace, ClearsMarksOfEarlierCalls) {
    fill_block(bm, 10, 20, 10, 10);
    put(bm, 15, 25, 5);    // interior cell with a stale mark
    put(bm, 200, 200, 4);  // a stale mark without ink
    EXPECT_EQ(trace_outline(0), 12);
    EXPECT_EQ(at(bm, 15, 25), 1);
    EXPECT_EQ(at(bm, 200, 200), 0);
    EXPECT_EQ(at(bm, 10, 25), 5);
}

// The start cell (50, 10) joins two blocks diagonally. The follower enters
// the left block, comes back to the start and stops there; the right block is
// a later outline from its own start cell.
TEST_F(Trace, BoundaryEndsAtFirstReturnToStart) {
    put(bm, 50, 10);
    fill_block(bm, 40, 11, 10, 10);
    fill_block(bm, 51, 11, 10, 10);
    std::vector<Pt> first = outline(0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), (Pt{50, 10}));
    for (const Pt& p : first) EXPECT_LE(p.x, 50) << p;
    EXPECT_EQ(at(bm, 55, 15), 1);  // the right block was not followed yet
    std::vector<Pt> second = outline(1);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), (Pt{51, 11}));
    for (const Pt& p : second) EXPECT_GE(p.x, 51) << p;
    EXPECT_EQ(trace_outline(2), 0);
}

// A shape against the grid's edges or corners traces as the same shape well
// inside the grid, moved: beyond the edge there is no ink, and nothing is read
// across it.
TEST_F(Trace, ShapesOnTheGridsEdgeTraceAsInside) {
    constexpr int S = 13;  // every shape fits in S x S
    struct Shape {
        const char* name;
        bool (*ink)(int i, int j);  // cell (i, j) of the S x S box
    } shapes[] = {
        {"block", [](int, int) { return true; }},
        {"diamond", [](int i, int j) { return std::abs(i - 6) + std::abs(j - 6) <= 6; }},
        {"triangle", [](int i, int j) { return j <= i; }},
        {"other triangle", [](int i, int j) { return i + j >= S - 1; }},
    };
    const int far = GRID_SIZE - S;
    const Pt places[] = {{0, 0},   {far, 0}, {0, far},   {far, far},
                         {0, 120}, {120, 0}, {far, 120}, {120, far}};
    auto draw = [&](const Shape& shape, Pt at) {
        clear(bm);
        for (int i = 0; i < S; ++i)
            for (int j = 0; j < S; ++j)
                if (shape.ink(i, j)) put(bm, at.x + i, at.y + j);
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        draw(shape, {100, 100});
        std::vector<Pt> inside = outline(0);
        ASSERT_FALSE(inside.empty());
        const int marked = count_cells(5);
        for (const Pt& place : places) {
            SCOPED_TRACE(place);
            draw(shape, place);
            std::vector<Pt> moved = outline(0);
            for (Pt& p : moved) p = {p.x - place.x + 100, p.y - place.y + 100};
            EXPECT_EQ(moved, inside);
            EXPECT_EQ(count_cells(5), marked);
            EXPECT_EQ(trace_outline(1), 0);
        }
    }
}

// Cell (x, 255) lies next to (x + 1, 0) in glyph_bitmap: ink on the bottom
// edge and ink on the top edge of the next column are two outlines.
TEST_F(Trace, InkOnOppositeEdgesIsNotJoined) {
    fill_block(bm, 50, 246, 10, 10);
    fill_block(bm, 60, 0, 10, 10);
    EXPECT_EQ(outline(0), (std::vector<Pt>{{60, 0}, {60, 9}, {69, 9}, {69, 0}}));
    EXPECT_EQ(outline(1), (std::vector<Pt>{{50, 246}, {50, 255}, {59, 255}, {59, 246}}));
    EXPECT_EQ(trace_outline(2), 0);
}

// Both sides of a long bar toothed every four cells: far more corners than a
// contour holds, so it is cut after the 329th point.
TEST_F(Trace, LongOutlineIsCutAtTheContourLimit) {
    fill_block(bm, 2, 100, 252, 10);
    for (int x = 2; x < 252; x += 4) {
        fill_block(bm, x, 95, 2, 5);
        fill_block(bm, x, 110, 2, 5);
    }
    std::vector<Pt> pts = outline(0);
    EXPECT_EQ(contours.work_len, MAX_CONTOUR_BYTES);
    ASSERT_EQ(pts.size(), size_t(MAX_CONTOUR_POINTS));
    EXPECT_EQ(pts.front(), (Pt{2, 95}));
    for (const Pt& p : pts) EXPECT_NE(at(bm, p.x, p.y), 0) << p;
}

// A boundary longer than the chain store: the diagnostic comes every second
// code once the store is full, nothing is written outside the store, and the
// outlines after it are traced faithfully.
TEST_F(Trace, ChainOverflowPrintsTheDiagnosticAndStaysInTheStore) {
    draw_comb(bm);
    fill_block(bm, 10, 200, 4, 4);
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    console_set_stream(out);
    long bells = console_bell_count();
    int16_t len = trace_outline(0);
    console_set_stream(stdout);

    EXPECT_GT(len, 0);
    EXPECT_LE(len, MAX_CONTOUR_BYTES);
    EXPECT_LE(chain_buffer.count - 1, CHAIN_CAPACITY + CHAIN_CORRECTION_ROOM);

    std::string text;
    std::rewind(out);
    for (int ch; (ch = std::fgetc(out)) != EOF;) text += char(ch);
    std::fclose(out);
    // The bell of each diagnostic goes to the console's bell; whether the
    // character itself reaches the stream is the console's affair.
    std::erase(text, '\a');
    const std::string diag = "out of aword range\n";
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.size() % diag.size(), 0u);
    const long times = long(text.size() / diag.size());
    for (size_t i = 0; i < text.size(); i += diag.size())
        ASSERT_EQ(text.compare(i, diag.size(), diag), 0);
    EXPECT_EQ(console_bell_count() - bells, times);

    FILE* sink = std::tmpfile();
    console_set_stream(sink);
    EXPECT_EQ(outline(1), (std::vector<Pt>{{10, 200}, {10, 203}, {13, 203}, {13, 200}}));
    console_set_stream(stdout);
    std::fclose(sink);
}

// Noise gives many tiny ragged boundaries, starts touched twice and one-cell
// spurs: tracing must end, every outline must fit the contour, and the
// traced mark never lands on a cell without ink.
TEST_F(Trace, NoiseFieldsTraceToValidContours) {
    FILE* sink = std::tmpfile();
    console_set_stream(sink);
    for (uint64_t seed : {1u, 7u, 42u}) {
        for (int percent : {20, 50, 80}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " percent " << percent);
            draw_noise(bm, seed, percent, 40);
            int16_t n = 0;
            for (; n < 2000; ++n) {
                int16_t len = trace_outline(n);
                if (len == 0) break;
                ASSERT_EQ(len % 3, 0);
                ASSERT_LE(len, MAX_CONTOUR_BYTES);
            }
            EXPECT_GT(n, 0);
            EXPECT_LT(n, 2000);
            EXPECT_EQ(count_cells(4), 0);
        }
    }
    console_set_stream(stdout);
    std::fclose(sink);
}

}  // namespace
