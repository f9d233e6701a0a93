// Where the 640 x 480 surface lies in the window, and the window's
// magnifier, as plain arithmetic (the window host draws and maps the
// pointer by it).
//
// The picture fills the window at the largest scale that fits, or at a
// forced one; with the square aspect it is stretched vertically so a cell of
// the 256 x 256 grid (2 x 440/256 pixels of the surface) is square. A window
// pixel shows the surface pixel under its centre, as the renderer's
// nearest-neighbour stretch samples it.
//
// The magnifier shows a part of the work area (surface x 0..511, y 40..479)
// at 2, 4 or 8 times over the work area's own place in the picture; the menu
// bar and the side panel stay as they are. Only what the window shows
// changes: the surface, and so every shot and dump, is the editor's.
#pragma once

// Where the picture lies in a window (window pixels).
struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PictureRect&) const = default;
};
// Vertical stretch of the square aspect: the grid's 512 x 440 becomes square.
constexpr double SQUARE_STRETCH = 512.0 / 440.0;
// The picture in a window of width x height: at `scale` when it is above 0,
// else the largest that fits; centred.
PictureRect picture_rect(int width, int height, int scale, bool square);
// A window pixel as the surface pixel under it (clamped to the surface), and
// a surface pixel as the window pixel at its centre.
void window_to_surface(const PictureRect& r, int wx, int wy, int& x, int& y);
void surface_to_window(const PictureRect& r, int x, int y, int& wx, int& wy);
// The window's first size on a screen area of width x height: the largest
// whole scale that fits, or a smaller one when not even 1 does.
void initial_window_size(int width, int height, int scale, bool square, int& w, int& h);

// The work area on the surface.
constexpr int WORK_X = 0, WORK_Y = 40, WORK_W = 512, WORK_H = 440;
constexpr int MAX_ZOOM = 8;

// The part of the work area the magnifier shows: zoom 1, 2, 4 or 8 and the
// surface pixel at its top left.
struct WorkView {
    int zoom = 1;
    int x = WORK_X, y = WORK_Y;
    int w() const { return WORK_W / zoom; }
    int h() const { return WORK_H / zoom; }
    bool shows(int sx, int sy) const { return sx >= x && sx < x + w() && sy >= y && sy < y + h(); }
    bool operator==(const WorkView&) const = default;
};

// The window pixels that show the work area: the same pixels as without
// the magnifier.
PictureRect work_rect(const PictureRect& r);
// Both ways through the magnifier: a window pixel over the work area shows
// a pixel of the view, any other one what it shows without the magnifier; a
// surface pixel in the view comes back as the window pixel at the middle of
// its magnified block, any other one as without the magnifier.
void window_to_surface(const PictureRect& r, const WorkView& v, int wx, int wy, int& x, int& y);
void surface_to_window(const PictureRect& r, const WorkView& v, int x, int y, int& wx, int& wy);
// The window pixel at the top left of surface pixel (x, y)'s block.
void surface_corner(const PictureRect& r, const WorkView& v, int x, int y, int& wx, int& wy);
// The view at `zoom` (1..MAX_ZOOM, a power of two) that keeps the surface
// pixel under window pixel (wx, wy) where it is, as far as the work area's
// edges let it; around the view's centre when (wx, wy) is not over the work
// area.
WorkView zoomed(const PictureRect& r, const WorkView& v, int zoom, int wx, int wy);
// The view moved by (dx, dy) surface pixels, kept inside the work area.
WorkView panned(const WorkView& v, int dx, int dy);
// The least move of the view that brings surface pixel (x, y) of the work
// area into it.
WorkView showing(const WorkView& v, int x, int y);
