/*
 * Draws the box that shows messages and asks for yes or no, a number or a line of text. Opening it
 * keeps the pixels underneath in saved_screen and closing puts them back and frees them, so one
 * box can be open at a time. The ask functions share a pattern: open the box, place a field below
 * the prompt, loop on read_key while echoing into that field, then close. A message may spill past
 * the box, so message_box first keeps a second, larger area when it has to. The last two functions
 * switch the video mode and end the program, except when exit_program gets no message.
 */
#include "ui/dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "input/mouse.h"
#include "platform/console.h"
#include "platform/farmem.h"
#include "platform/surface.h"
#include "texts/texts.h"
#include "ui/text.h"

namespace {

constexpr uint8_t SCAN_ENTER = 0x1C;
constexpr uint8_t SCAN_ESC = 1;
constexpr uint8_t SCAN_BACKSPACE = 14;

// Input fields: light grey on blue.
constexpr int16_t FIELD_FOREGROUND = 7;
constexpr int16_t FIELD_BACKGROUND = 1;

constexpr int ERROR_BELLS = 11;

// The screen under the box while a dialog is up.
uint8_t* saved_screen = nullptr;

// A key word holds the scan code in its high byte and the character in its low byte: 0x1C0D is
// scan code 0x1C (Enter) with character 13.
uint8_t scan_of(uint16_t key) { return static_cast<uint8_t>(key >> 8); }
uint8_t char_of(uint16_t key) { return static_cast<uint8_t>(key & 0xFF); }

void field_char(int16_t row, int16_t column, uint8_t character) {
    gfx::set_text_position(row, column);
    put_char(character, FIELD_FOREGROUND, FIELD_BACKGROUND);
}

// Saves the screen under the box and draws the empty box with its title.
void open_box() {
    // The pixels have to be read before the frame is drawn, or closing would bring the box itself
    // back. saved_screen must be null on entry, because its old value is overwritten here.
    saved_screen = far_alloc(gfx::image_size(PROMPT_X1, PROMPT_Y1, PROMPT_X2, PROMPT_Y2));
    if (saved_screen == nullptr) stop_out_of_memory();
    gfx::get_image(PROMPT_X1, PROMPT_Y1, PROMPT_X2, PROMPT_Y2, saved_screen);
    draw_frame_box(PROMPT_X1, PROMPT_Y1, PROMPT_X2, PROMPT_Y2, 7, 1, 1);
    draw_shape(SHAPE_BOX, 1, PROMPT_X1, PROMPT_Y1, PROMPT_X2, 188);
    put_text(texts::MESSAGE_BOX_TITLE, 28, 14, 1, 7);
}

// Rewrites the field with the last width characters of a text of len bytes.
void show_text_tail(const char* buffer, int16_t len, int16_t row, int16_t column, int16_t width) {
    // Needs len >= width, or the index goes below zero. With width 5 and len 6 the field shows
    // buffer[1] to buffer[5].
    for (int16_t j = 0; j < width; ++j)
        field_char(row, int16_t(column + j), static_cast<uint8_t>(buffer[len - width + j]));
}

}  // namespace

namespace {

// A rectangle in view coordinates of the work origin, as the box is.
struct Area {
    int x1, y1, x2, y2;
};
// Text rows count from the top of the screen but view coordinates from this line, so row 17 covers
// y 216 to 231 in the view.
constexpr int WORK_ORIGIN_Y = 40;

// Grows area over the text cells a '/'-separated text covers from (column, row),
// as put_lines draws it (long rows cut, cells off the screen not drawn).
void cover_text(Area& area, const char* text, int column, int row) {
    constexpr int ROW_ROOM = 49;
    for (const char* line = text; *line; ++row) {
        // An empty row between two slashes covers no cells but still moves the row on, while a
        // slash at the very end adds no row.
        int n = 0;
        while (line[n] && line[n] != '/') ++n;
        const int cells = n < ROW_ROOM ? n : ROW_ROOM;
        const int last =
            column + cells - 1 < gfx::TEXT_COLUMNS ? column + cells - 1 : gfx::TEXT_COLUMNS;
        // Rows and columns count from 1. A row without a visible cell must not widen the area, or
        // pixels off the screen would be saved.
        if (cells > 0 && row >= 1 && row <= gfx::TEXT_ROWS && column >= 1 && column <= last) {
            area.x1 = std::min(area.x1, (column - 1) * 8);
            // Both edges are inclusive: 18 characters from column 27 end in column 44, so x2 is
            // 351, one pixel past PROMPT_X2.
            area.x2 = std::max(area.x2, last * 8 - 1);
            area.y1 = std::min(area.y1, (row - 1) * 16 - WORK_ORIGIN_Y);
            area.y2 = std::max(area.y2, row * 16 - 1 - WORK_ORIGIN_Y);
        }
        line += n;
        if (*line == '/') ++line;
    }
}

}  // namespace

void message_box(const char* text, int16_t column, int16_t row, int16_t background,
                 int16_t foreground, int16_t is_error) {
    // A text wider than the box is drawn past it: the screen under all of it
    // is kept too and put back when the box closes.
    Area area{PROMPT_X1, PROMPT_Y1, PROMPT_X2, PROMPT_Y2};
    // These three calls must use the same texts and positions as the three drawing calls below, or
    // part of a text would stay on the screen after closing.
    if (is_error == 1) cover_text(area, texts::ERROR_LABEL, column, row - 1);
    cover_text(area, text, column, row);
    cover_text(area, texts::PRESS_ENTER_TO_RETURN, 21, row + 1);
    uint8_t* under = nullptr;
    if (area.x1 < PROMPT_X1 || area.y1 < PROMPT_Y1 || area.x2 > PROMPT_X2 || area.y2 > PROMPT_Y2) {
        // Taken before open_box draws anything, so this copy holds the original screen, including
        // the part under the box.
        under = far_alloc(gfx::image_size(area.x1, area.y1, area.x2, area.y2));
        if (under == nullptr) stop_out_of_memory();
        gfx::get_image(area.x1, area.y1, area.x2, area.y2, under);
    }

    open_box();
    if (is_error == 1)
        put_text(texts::ERROR_LABEL, column, int16_t(row - 1), background, foreground);
    put_lines(text, column, row, background, foreground);
    put_lines(texts::PRESS_ENTER_TO_RETURN, 21, int16_t(row + 1), background, foreground);
    const int bells = is_error == 1 ? ERROR_BELLS : 1;
    for (int i = 0; i < bells; ++i) console_bell();
    // The pointer is shown just for the wait and hidden again before pixels are put back; the
    // function returns with it hidden.
    mouse_show();
    wait_enter_or_click();
    mouse_hide();
    close_prompt_box();
    if (under) {
        gfx::put_image(area.x1, area.y1, under, 3);
        far_free(under);
    }
}

int16_t open_prompt_box(const char* text, int16_t column, int16_t row, int16_t background,
                        int16_t foreground) {
    open_box();
    return put_lines(text, column, row, background, foreground);
}

void close_prompt_box() {
    // A null pointer means no box is open, so an extra call does nothing.
    if (saved_screen == nullptr) return;
    gfx::put_image(PROMPT_X1, PROMPT_Y1, saved_screen, 3);
    far_free(saved_screen);
    saved_screen = nullptr;
}

// Enter gives 'y' whatever the field shows, and Esc gives 27. A typed letter keeps its case, so
// callers have to accept both. Other keys are ignored.
void ask_yes_no(const char* prompt, uint8_t& answer, int16_t column, int16_t row) {
    const int16_t r = int16_t(open_prompt_box(prompt, column, row, 7, 1) + 1);
    const int16_t c = int16_t(column + 6);
    field_char(r, c, 'Y');
    for (;;) {
        const uint16_t key = read_key();
        if (scan_of(key) == SCAN_ENTER) {
            answer = 'y';
            break;
        }
        const uint8_t ch = char_of(key);
        if (ch == 'Y' || ch == 'y' || ch == 'N' || ch == 'n' || ch == 27) {
            field_char(r, c, ch);
            answer = ch;
            break;
        }
    }
    close_prompt_box();
}

int16_t print_number(int16_t value, int16_t foreground, int16_t background, int16_t row,
                     int16_t column) {
    // p becomes the power of ten of the leading digit: 305 gives 100, then the loop below prints
    // 3, 0 and 5. Zero leaves p at 1 and prints a single 0. The value must not be negative.
    int16_t p = 1;
    for (int16_t t = value; t > 9; t = int16_t(t / 10)) p = int16_t(p * 10);
    for (; p >= 1; p = int16_t(p / 10)) {
        const int16_t digit = int16_t(value / p);
        gfx::set_text_position(row, column);
        put_char(static_cast<uint8_t>('0' + digit), foreground, background);
        ++column;
        value = int16_t(value - digit * p);
    }
    return column;
}

void clear_cells(int16_t row, int16_t column, int16_t count) {
    for (int16_t i = 0; i < count; ++i) field_char(row, int16_t(column + i), ' ');
}

// Returns 1 for Enter and 0 for Esc. Enter as the first key keeps the old value. Once another key
// has been pressed, value changes with each digit, so after a 0 it may hold a partly typed number.
int16_t ask_number(const char* prompt, int16_t column, int16_t row, int16_t& value, int16_t width) {
    const int16_t r = int16_t(open_prompt_box(prompt, column, row, 7, 1) + 1);
    const int16_t c = int16_t(column + 4);
    clear_cells(r, c, int16_t(width + 1));
    const int16_t after = print_number(value, FIELD_FOREGROUND, FIELD_BACKGROUND, r, c);
    field_char(r, after, '_');

    uint16_t key = read_key();
    if (scan_of(key) != SCAN_ENTER && scan_of(key) != SCAN_ESC) {
        // The first other key starts a new number.
        value = 0;
        // i counts the digits typed and is also the cursor's offset in the field. The key that
        // ended the first wait is handled by the first pass of the loop, so a digit typed there is
        // not lost.
        int16_t i = 0;
        clear_cells(r, c, width);
        field_char(r, c, '_');
        for (;;) {
            const uint8_t ch = char_of(key);
            // One of the width cells is kept for the cursor: width 5 takes four digits, at most
            // 9999.
            if (ch >= '0' && ch <= '9' && i < width - 1) {
                value = int16_t(value * 10 + (ch - '0'));
                field_char(r, int16_t(c + i), ch);
                ++i;
                field_char(r, int16_t(c + i), '_');
            } else if (ch == 8 && i > 0) {
                // The old cursor cell is blanked and the cursor moves onto the last digit, which
                // is dropped from value as well: 305 becomes 30.
                field_char(r, int16_t(c + i), ' ');
                --i;
                field_char(r, int16_t(c + i), '_');
                value = int16_t(value / 10);
            } else {
                console_bell();
            }
            key = read_key();
            if (scan_of(key) == SCAN_ESC) break;
            // Enter on an emptied field does not finish; it goes round the loop and rings the
            // bell.
            if (scan_of(key) == SCAN_ENTER && i > 0) break;
        }
    }
    close_prompt_box();
    return scan_of(key) == SCAN_ESC ? 0 : 1;
}

// The test for character 0 is needed because strchr also finds the terminator, which would make
// keys without a character count as text. Backspace is told by its scan code, after the
// characters.
int16_t classify_text_key(uint16_t key) {
    const uint8_t ch = char_of(key);
    // Letters, digits and the other characters of ordinary file names; '/'
    // separates folders as '\\' does.
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
        (ch != 0 && std::strchr(" :.\\/_-~!#$%&()@^{}'+,;=[]", ch)))
        return 1;
    if (scan_of(key) == SCAN_BACKSPACE) return 2;
    return 0;
}

int16_t ask_text(const char* prompt, char* buffer, int16_t column, int16_t row, int16_t width,
                 int16_t max_len) {
    const int16_t r = int16_t(open_prompt_box(prompt, column, row, 7, 1) + 1);
    clear_cells(r, column, int16_t(width + 1));
    field_char(r, column, '_');
    // pos is the cursor's cell and stays equal to the smaller of len and width. The buffer needs
    // max_len + 1 bytes, as the terminator may land at buffer[max_len].
    int16_t len = 0, pos = 0;
    uint16_t key;
    for (;;) {
        key = read_key();
        if (scan_of(key) == SCAN_ENTER || scan_of(key) == SCAN_ESC) break;
        const int16_t kind = classify_text_key(key);
        if (kind == 1) {
            if (len >= max_len) {
                console_bell();
                continue;
            }
            buffer[len++] = static_cast<char>(char_of(key));
            buffer[len] = 0;
            if (pos < width) {
                field_char(r, int16_t(column + pos), char_of(key));
                ++pos;
            } else {
                show_text_tail(buffer, len, r, column, width);
            }
            field_char(r, int16_t(column + pos), '_');
        } else if (kind == 2 && len > 0) {
            --len;
            // With width 5, going from 6 to 5 characters redraws the tail and leaves the cursor at
            // 5; going from 5 to 4 moves it back one cell.
            if (len < width) {
                field_char(r, int16_t(column + pos), ' ');
                --pos;
                buffer[len] = 0;
            } else {
                buffer[len] = 0;
                show_text_tail(buffer, len, r, column, width);
            }
            field_char(r, int16_t(column + pos), '_');
        }
    }
    close_prompt_box();
    if (scan_of(key) == SCAN_ESC) {
        // Esc clears the text, so what the buffer held before the call is not kept either.
        std::memset(buffer, 0, static_cast<size_t>(max_len));
        return 0;
    }
    // Needed when Enter comes before any character, as nothing has been written to the buffer by
    // then.
    buffer[len] = 0;
    return 1;
}

void exit_program(const char* message) {
    gfx::set_video_mode(3);
    if (message == nullptr) return;
    console_write(message);
    console_write("\n");
    std::exit(1);
}

void stop_out_of_memory() {
    // The message is kept byte for byte as the editor has always printed it.
    console_write("No memoey!");
    gfx::set_video_mode(3);
    std::exit(1);
}
