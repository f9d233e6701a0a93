#include "ui/help.h"

#include <cstdint>

#include "input/mouse.h"
#include "model/model.h"
#include "platform/surface.h"
#include "ui/text.h"

namespace {

struct HelpLine {
    int16_t column, row;
    const char* text;
};

// In the order they are written.
const HelpLine key_help_lines[] = {
    {18, 5, "热键帮助"},
    {5, 7, "Alt_F:     文件管理"},
    {5, 8, "Alt_E:     编辑轮廓"},
    {5, 9, "Alt_O:     选择轮廓"},
    {5, 10, "Alt_H:     使用说明"},
    {5, 11, "Alt_F4:    退出    "},
    {5, 12, "Insert:    增加控制点"},
    {5, 13, "Delete:    删除控制点"},
    {5, 14, "Alt_L:     直线"},
    {5, 15, "Alt_S:     向前平滑"},
    {5, 16, "Alt_I:     向后平滑"},
    {5, 17, "Alt_A:     双向平滑"},
    {5, 18, "Alt_R:     恢复"},
    {5, 19, "d/D   :    删除轮廓"},
    {5, 20, "s/S   :    存储轮廓"},
    {5, 21, "a/A   :    增加轮廓"},
    {5, 22, "m    :     背景切换"},
    {5, 26, " 按回车键或鼠标左钮继续!"},
    {28, 7, "=或+ :     处理下一个轮廓"},
    {28, 8, " -   :     处理上一个轮廓"},
    {28, 9, "Page Down: 选择下一个控制点"},
    {28, 10, "Page Up  : 选择上一个控制点"},
    {28, 11, "键头键:    移动控制点"},
    {28, 12, "回车键:    选中菜单项或执行编辑功能"},
    {28, 13, "shift_=或+:还原下一个轮廓"},
    {28, 14, "shift_-   :还原上一个轮廓"},
    {28, 15, "shift_Page Down: 快速选择下个控制点"},
    {28, 16, "shift_Page Up  : 快速选择上个控制点"},
    {28, 17, "shift_键头键:    快速移动控制点"},
};

const HelpLine mouse_help_lines[] = {
    {11, 5, "鼠标帮助"},
    {5, 7, "当鼠标在工作区时:"},
    {5, 8, "左钮:     执行编辑项中当前选中"},
    {5, 9, "          的功能"},
    {5, 10, "右钮:     按住拖动可移动控制点"},
    {5, 11, "移动鼠标: 轮廓上的活跃控制点也"},
    {5, 12, "          随之移动"},
    {5, 13, "当鼠标在菜单区时:"},
    {5, 14, "左钮:     选择菜单项"},
    {5, 15, "右钮:     无效"},
    {5, 19, " 按回车键或鼠标左钮继续!"},
};

// A page over the whole work area (origin (0, 40)): raised light grey panel,
// blue text, then a wait for Enter or a click and a black work area.
template <int N>
void show_page(const HelpLine (&lines)[N]) {
    draw_frame_box(0, 0, 511, 439, 7, 15, 8);
    gfx::set_colour(0);
    render_state.pen_colour = -1;
    for (const HelpLine& line : lines) put_text(line.text, line.column, line.row, 7, 1);
    mouse_show();
    wait_enter_or_click();
    mouse_hide();
    draw_frame_box(0, 0, 511, 439, 0, 0, 0);
    gfx::set_colour(4);
    render_state.pen_colour = -1;
}

}  // namespace

void show_key_help() { show_page(key_help_lines); }

void show_mouse_help() { show_page(mouse_help_lines); }
