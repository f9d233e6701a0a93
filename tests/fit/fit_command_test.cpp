// The fitting command on the screen: the old contour and cursor erased, the
// fitted contour drawn, the first point made active with the pointer on it.
#include <gtest/gtest.h>

#include <vector>

#include "fit/fit.h"
#include "core/commands/fit_command.h"
#include "fit/fit_fixtures.h"
#include "input/mouse.h"
#include "model/model.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "render/draw_modes.h"
#include "render/raster.h"
#include "support/editor_test.h"

namespace {

void start_screen() {
    gfx::set_video_mode(18);
    gfx::set_origin(0, 40);
    gfx::set_viewport(0, 40, 639, 479);
    render_state.pen_colour = -1;
}

// The work area's inside, view (1, 1)-(510, 438).
std::vector<uint8_t> work_area() {
    std::vector<uint8_t> px;
    for (int y = 1; y <= 438; ++y)
        for (int x = 1; x <= 510; ++x) px.push_back(gfx::physical_pixel(x, y + 40));
    return px;
}

TEST(FitCommand, RedrawsFittedContourAndMovesToFirstPoint) {
    editor_test::reset_editor_state();
    interaction.mouse_present = 1;
    interaction.show_background = 0;
    const std::vector<control_point> target = {
        {SEG_SMOOTH_BOTH, 60, 50},   {SEG_SMOOTH_BOTH, 150, 40}, {SEG_SMOOTH_BOTH, 200, 110},
        {SEG_SMOOTH_BOTH, 170, 190}, {SEG_SMOOTH_BOTH, 80, 200}, {SEG_SMOOTH_BOTH, 40, 120},
    };
    paint_boundary(target);
    std::vector<control_point> traced;
    for (const control_point& p : target) {
        traced.push_back({SEG_LINE, p.x, p.y});
        traced.push_back({SEG_LINE, uint8_t((p.x + 100) / 2), uint8_t((p.y + 120) / 2)});
    }

    // What fitting alone makes of it.
    set_work(traced);
    fit_contour(contours);
    const std::vector<control_point> fitted = work();
    ASSERT_NE(fitted, traced);

    // The fitted contour drawn on a clean screen, cursor on its first point.
    start_screen();
    set_work(fitted);
    library.contour_source = SRC_TRACED;
    draw_contour(COLOUR_TRACED, 0, contours.work_len);
    draw_cursor_mark(fitted[0].x, fitted[0].y, COLOUR_CURSOR);
    const std::vector<uint8_t> want = work_area();

    // The command on the traced contour as the editor shows it, active point
    // at the third point.
    start_screen();
    set_work(traced);
    draw_contour(COLOUR_TRACED, 0, contours.work_len);
    contours.cur_point = 6;
    contours.cur_x = traced[2].x;
    contours.cur_y = traced[2].y;
    draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
    fit_contour_command();

    EXPECT_EQ(work(), fitted);
    EXPECT_TRUE(work_area() == want);
    EXPECT_EQ(contours.cur_point, 0);
    EXPECT_EQ(contours.cur_x, fitted[0].x);
    EXPECT_EQ(contours.cur_y, fitted[0].y);
    int16_t sx = 0, sy = 0;
    grid_to_screen(sx, sy, fitted[0].x, fitted[0].y);
    EXPECT_EQ(contours.mouse_x, sx);
    EXPECT_EQ(contours.mouse_y, sy);
    EXPECT_EQ(mouse_device().x, sx);
    EXPECT_EQ(mouse_device().y, sy);
}

}  // namespace
