/*
 * Draws a full page of help text over the work area, holds it until Enter or a click, then blanks
 * the area. Both pages go through one template, which pairs each text line with a place by index,
 * so the place tables and the text lists have to keep the same order. Nothing under the page is
 * saved: the work area is black on return, and showing its content again is up to the caller.
 */
#include "ui/help.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "input/mouse.h"
#include "model/model.h"
#include "platform/surface.h"
#include "texts/texts.h"
#include "ui/text.h"

namespace {

// Where each line of a help page starts, in the order they are written.
struct HelpPlace {
    int16_t column, row;
};
// Entry 0 is the heading; the left column runs through rows 7 to 22 and then row 26, the right
// column starts again at row 7. A place inserted in the middle moves the text of every later line,
// so the line has to go in at the same index in KEY_HELP_LINES.
constexpr HelpPlace key_help_places[] = {{18, 5},
                                         {5, 7},
                                         {5, 8},
                                         {5, 9},
                                         {5, 10},
                                         {5, 11},
                                         {5, 12},
                                         {5, 13},
                                         {5, 14},
                                         {5, 15},
                                         {5, 16},
                                         {5, 17},
                                         {5, 18},
                                         {5, 19},
                                         {5, 20},
                                         {5, 21},
                                         {5, 22},
                                         {5, 26},
                                         {28, 7},
                                         {28, 8},
                                         {28, 9},
                                         {28, 10},
                                         {28, 11},
                                         {28, 12},
                                         {28, 13},
                                         {28, 14},
                                         {28, 15},
                                         {28, 16},
                                         {28, 17},
                                         // The glyph's contours and the undo history.
                                         {28, 18},
                                         {28, 19},
                                         {28, 20},
                                         {28, 21},
                                         // The window's magnifier.
                                         {28, 23},
                                         {28, 24},
                                         {28, 25}};
// One column under the heading, without gaps from row 7 to row 19.
constexpr HelpPlace mouse_help_places[] = {{11, 5},
                                           {5, 7},
                                           {5, 8},
                                           {5, 9},
                                           {5, 10},
                                           {5, 11},
                                           {5, 12},
                                           {5, 13},
                                           {5, 14},
                                           {5, 15},
                                           // The window's magnifier and the scan browse.
                                           {5, 16},
                                           {5, 17},
                                           {5, 18},
                                           {5, 19}};
// These compare the lengths alone: two lines swapped in one list still compile and appear in each
// other's place.
static_assert(std::size(key_help_places) == std::size(texts::KEY_HELP_LINES));
static_assert(std::size(mouse_help_places) == std::size(texts::MOUSE_HELP_LINES));

// A page over the whole work area (origin (0, 40)): raised light grey panel,
// blue text, then a wait for Enter or a click and a black work area.
template <size_t N>
void show_page(const HelpPlace (&places)[N], const char* const (&lines)[N]) {
    draw_frame_box(0, 0, 511, 439, 7, 15, 8);
    gfx::set_colour(0);
    // The colour was set directly through gfx, so the colour recorded in render_state no longer
    // holds; -1 stands for none.
    render_state.pen_colour = -1;
    for (size_t i = 0; i < N; ++i) put_text(lines[i], places[i].column, places[i].row, 7, 1);
    // The pointer is visible just for the wait. It is hidden again before the blanking, so the
    // page is not painted over while the pointer lies on it, and show and hide stay balanced.
    mouse_show();
    wait_enter_or_click();
    mouse_hide();
    // Fill and both edge colours are 0, so the raised frame goes as well as the text.
    draw_frame_box(0, 0, 511, 439, 0, 0, 0);
    gfx::set_colour(4);
    render_state.pen_colour = -1;
}

}  // namespace

void show_key_help() { show_page(key_help_places, texts::KEY_HELP_LINES); }

void show_mouse_help() { show_page(mouse_help_places, texts::MOUSE_HELP_LINES); }
