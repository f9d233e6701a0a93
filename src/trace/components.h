// The pieces of a bitmap: 8-connected ink and 4-connected background, each
// cell labelled with its piece (ink from 1; background from 1, with 0 for
// the background joined to the outside of the grid; -1 for a cell of the
// other kind). Two labellings are equal when they split the cells alike:
// the numbers of the pieces other than the outside may differ.
#pragma once

#include <cstdint>
#include <vector>

// cells: GLYPH_CELLS bytes, (x, y) at x * 256 + y, 0 for background.
// Runs of cells along each column, joined across columns by union-find.
void label_components(const uint8_t* cells, std::vector<int32_t>& ink, std::vector<int32_t>& paper);

// The same by a flood fill from every cell, the plain way the fast one is
// checked against.
void label_components_plain(const uint8_t* cells, std::vector<int32_t>& ink,
                            std::vector<int32_t>& paper);
