// Sheets of cells to write characters into by hand: the layout of an A4
// page (cells, their guides and labels, the markers a detector finds in a
// photo, the code strip that carries the sheet's id and page), and the
// sheet's description (sheet.json) that the cutting reads back.
//
// Coordinates are millimetres from the page's top-left corner, y downward.
//   - Four finder markers at the page's corners: a square ring of 7 x 7
//     modules with a 3 x 3 square at its centre (a pattern handwriting and
//     printed labels do not make).
//   - A solid square row marker left and right of every row of cells, at the
//     height of the cells' centres.
//   - Between the top finders a strip of code modules (1 dark, 0 light):
//     a dark start module, the 32 bits of the sheet's id, 8 bits of the page
//     number, 8 bits of a CRC-8 of those, a dark end module.
//   - The id as text between the bottom finders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr double PAGE_WIDTH_MM = 210;
constexpr double PAGE_HEIGHT_MM = 297;
constexpr int SHEET_DEFAULT_COLUMNS = 10;
constexpr int SHEET_DEFAULT_ROWS = 10;
constexpr int SHEET_CODE_BITS = 48;                      // id, page, check
constexpr int SHEET_CODE_MODULES = SHEET_CODE_BITS + 2;  // with the start and end modules

struct sheet_geometry {
    double margin = 10;        // page edge to the finders
    double finder = 10;        // a finder's side (7 modules)
    double row_marker = 5;     // a row marker's side
    double code_module = 2.8;  // a code module's side
    double cell = 16;          // a cell's side
    double label = 5;          // the label band under a row of cells
    double inset = 1.2;        // a cell's inside lies this far within its border
    int columns = SHEET_DEFAULT_COLUMNS;
    int rows = SHEET_DEFAULT_ROWS;  // rows of cells on a page
    double grid_x = 0, grid_y = 0;  // the top-left corner of the first cell

    double row_pitch() const { return cell + label; }
    // Centres of the finders: top-left, bottom-left, bottom-right, top-right.
    void finder_centre(int corner, double& x, double& y) const;
    // Centre of the row marker of row r on the left (side 0) or right (1).
    void row_marker_centre(int row, int side, double& x, double& y) const;
    // The top-left corner of the cell at row r, column c.
    void cell_origin(int row, int column, double& x, double& y) const;
    // Centre of code module m (0 the start module).
    void code_module_centre(int module, double& x, double& y) const;
};

// The layout for columns and a cell side (0: the default for the columns);
// false with a reason when they do not fit on the page.
bool layout_sheet(int columns, double cell_mm, sheet_geometry& out, std::string& reason);

struct sheet_cell {
    uint32_t code_point = 0;
    int page = 0, row = 0, column = 0;  // page from 0
};

struct sheet_description {
    std::string id;  // eight hexadecimal digits
    sheet_geometry geometry;
    int pages = 0;
    std::vector<sheet_cell> cells;  // in cell order: page by page, row by row
};

// The sheet of the characters in order: pages as many as they fill, the id
// a hash of the characters and the geometry.
sheet_description describe_sheet(const std::vector<uint32_t>& characters,
                                 const sheet_geometry& geometry);

// The code modules of a page: SHEET_CODE_MODULES values, 1 dark.
std::vector<uint8_t> sheet_code_modules(const std::string& id, int page);
// The id and page of code modules read back; false when the start or end
// module is light or the check does not hold.
bool read_sheet_code(const std::vector<uint8_t>& modules, std::string& id, int& page);

// sheet.json and its reading back; false with a reason naming what is wrong.
std::string sheet_json(const sheet_description& sheet);
bool parse_sheet_json(const std::string& text, sheet_description& out, std::string& reason);
