#include "trace/components.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstddef>

#include "model/model.h"

namespace {

// The eight neighbours, those sharing a side at the even places.
constexpr int NEIGHBOURS[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1},
                                  {0, 1},  {1, 1},   {1, 0},  {1, -1}};

struct Run {
    int16_t y0, y1;  // cells y0 .. y1 of one column
};

int find(std::vector<int32_t>& parent, int32_t a) {
    while (parent[size_t(a)] != a) {
        parent[size_t(a)] = parent[size_t(parent[size_t(a)])];
        a = parent[size_t(a)];
    }
    return a;
}

void unite(std::vector<int32_t>& parent, int32_t a, int32_t b) {
    a = find(parent, a);
    b = find(parent, b);
    if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
}

// The runs of one kind (ink or not) column by column, joined to the runs
// of the previous column that touch them (with the corners for ink), then
// labelled: for the background, pieces that reach the grid's edge are 0.
void label_kind(const uint8_t* cells, bool of_ink, std::vector<int32_t>& out) {
    std::vector<Run> runs;
    std::vector<int32_t> parent;
    runs.reserve(4096);
    parent.reserve(4096);
    std::vector<int> column_start(GRID_SIZE + 1, 0);
    for (int x = 0; x < GRID_SIZE; ++x) {
        column_start[size_t(x)] = int(runs.size());
        // The column as four 64-bit masks of its kind's cells, eight bytes at
        // a time: a byte's high bit after the sum is set when the byte is not 0.
        uint64_t mask[GRID_SIZE / 64] = {};
        const uint8_t* col = cells + x * GRID_SIZE;
        for (int w = 0; w < GRID_SIZE / 64; ++w)
            for (int b = 0; b < 8; ++b) {
                uint64_t v;
                std::memcpy(&v, col + w * 64 + b * 8, 8);
                const uint64_t high = (((v & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | v) &
                                      0x8080808080808080ull;
                // The eight high bits gathered into one byte, cell y at bit y.
                const uint64_t packed = (high >> 7) * 0x0102040810204080ull >> 56;
                mask[w] |= (packed & 0xFF) << (b * 8);
            }
        if (!of_ink)
            for (uint64_t& m : mask) m = ~m;
        // Runs from the masks.
        int y = 0;
        while (y < GRID_SIZE) {
            const int w = y / 64;
            const uint64_t rest = mask[w] >> (y % 64);
            if (rest == 0) {
                y = (w + 1) * 64;
                continue;
            }
            y += std::countr_zero(rest);
            const int y0 = y;
            for (;;) {
                const int ww = y / 64;
                const uint64_t ones = ~(mask[ww] >> (y % 64));
                const int n = ones == 0 ? 64 - y % 64 : std::countr_zero(ones);
                y += n;
                if (y >= GRID_SIZE || y % 64 != 0 || n == 0) break;
            }
            runs.push_back({int16_t(y0), int16_t(y - 1)});
            parent.push_back(int32_t(parent.size()));
        }
    }
    column_start[GRID_SIZE] = int(runs.size());
    const int reach = of_ink ? 1 : 0;  // ink touches across corners
    for (int x = 1; x < GRID_SIZE; ++x) {
        int p = column_start[size_t(x - 1)];
        const int p_end = column_start[size_t(x)];
        for (int r = column_start[size_t(x)]; r < column_start[size_t(x + 1)]; ++r) {
            const Run& run = runs[size_t(r)];
            while (p < p_end && runs[size_t(p)].y1 < run.y0 - reach) ++p;
            for (int q = p; q < p_end && runs[size_t(q)].y0 <= run.y1 + reach; ++q)
                unite(parent, r, q);
        }
    }
    // Labels by the order of each piece's first cell in the cell order.
    std::vector<int32_t> label(runs.size(), -1);
    int32_t outside = -1;
    if (!of_ink) {
        for (int x = 0; x < GRID_SIZE; ++x)
            for (int r = column_start[size_t(x)]; r < column_start[size_t(x + 1)]; ++r) {
                const Run& run = runs[size_t(r)];
                if (x == 0 || x == GRID_SIZE - 1 || run.y0 == 0 || run.y1 == GRID_SIZE - 1) {
                    const int root = find(parent, r);
                    if (outside < 0) outside = root;
                    unite(parent, root, outside);
                    outside = find(parent, outside);
                }
            }
        if (outside >= 0) label[size_t(find(parent, outside))] = 0;
    }
    int32_t next = 1;
    out.assign(GLYPH_CELLS, -1);
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int r = column_start[size_t(x)]; r < column_start[size_t(x + 1)]; ++r) {
            const int root = find(parent, r);
            if (label[size_t(root)] < 0) label[size_t(root)] = next++;
            const Run& run = runs[size_t(r)];
            std::fill(out.begin() + x * GRID_SIZE + run.y0,
                      out.begin() + x * GRID_SIZE + run.y1 + 1, label[size_t(root)]);
        }
}

}  // namespace

void label_components(const uint8_t* cells, std::vector<int32_t>& ink,
                      std::vector<int32_t>& paper) {
    label_kind(cells, true, ink);
    label_kind(cells, false, paper);
}

void label_components_plain(const uint8_t* bm, std::vector<int32_t>& ink,
                            std::vector<int32_t>& paper) {
    ink.assign(GLYPH_CELLS, -1);
    paper.assign(GLYPH_CELLS, -1);
    std::vector<int> todo;
    auto flood = [&](int from, int32_t label, bool of_ink) {
        std::vector<int32_t>& out = of_ink ? ink : paper;
        out[size_t(from)] = label;
        todo.push_back(from);
        while (!todo.empty()) {
            const int at = todo.back();
            todo.pop_back();
            const int x = at / GRID_SIZE, y = at % GRID_SIZE;
            for (int k = 0; k < 8; k += of_ink ? 1 : 2) {
                const int nx = x + NEIGHBOURS[k][0], ny = y + NEIGHBOURS[k][1];
                if (nx < 0 || nx >= GRID_SIZE || ny < 0 || ny >= GRID_SIZE) continue;
                const int n = nx * GRID_SIZE + ny;
                if ((bm[n] != 0) != of_ink || out[size_t(n)] >= 0) continue;
                out[size_t(n)] = label;
                todo.push_back(n);
            }
        }
    };
    for (int i = 0; i < GRID_SIZE; ++i)
        for (int at :
             {i, (GRID_SIZE - 1) * GRID_SIZE + i, i * GRID_SIZE, i * GRID_SIZE + GRID_SIZE - 1})
            if (bm[at] == 0 && paper[size_t(at)] < 0) flood(at, 0, false);
    int32_t next_ink = 1, next_paper = 1;
    for (int at = 0; at < GLYPH_CELLS; ++at) {
        if (bm[at] != 0 && ink[size_t(at)] < 0) flood(at, next_ink++, true);
        if (bm[at] == 0 && paper[size_t(at)] < 0) flood(at, next_paper++, false);
    }
}
