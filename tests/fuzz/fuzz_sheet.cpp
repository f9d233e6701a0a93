// The cutting's sheet.json and the font:FAMILY:CHAR source names (the first
// byte chooses). A sheet.json is refused with a reason, or read into a sheet
// whose cells fill its pages in order, which writes out and reads back the
// same; a source name is refused with a reason or split into a font name
// and a character that the name ends with.
#include <string>

#include "fontsource/font_glyph.h"
#include "fuzz/fuzz_support.h"
#include "sheet/sheet_layout.h"

namespace {

void check_sheet(const std::string& text) {
    sheet_description s;
    std::string reason;
    if (!parse_sheet_json(text, s, reason)) {
        FUZZ_CHECK(!reason.empty());
        return;
    }
    const int per_page = s.geometry.columns * s.geometry.rows;
    FUZZ_CHECK(per_page > 0 && s.pages >= 1);
    FUZZ_CHECK(!s.cells.empty() && (int(s.cells.size()) + per_page - 1) / per_page == s.pages);
    for (size_t i = 0; i < s.cells.size(); i++) {
        FUZZ_CHECK(s.cells[i].page == int(i) / per_page);
        FUZZ_CHECK(s.cells[i].row < s.geometry.rows && s.cells[i].column < s.geometry.columns);
        FUZZ_CHECK(s.cells[i].code_point <= 0x10FFFF);
    }
    sheet_description back;
    FUZZ_CHECK(parse_sheet_json(sheet_json(s), back, reason));
    FUZZ_CHECK(back.id == s.id && back.pages == s.pages && back.cells.size() == s.cells.size());
    for (size_t i = 0; i < s.cells.size(); i++)
        FUZZ_CHECK(back.cells[i].code_point == s.cells[i].code_point);
}

void check_source(const std::string& text) {
    font_glyph_name name;
    std::string reason;
    if (!parse_font_source(text, name, reason)) {
        FUZZ_CHECK(!reason.empty());
        return;
    }
    FUZZ_CHECK(is_font_source(text) && !name.font.empty());
    FUZZ_CHECK(text.compare(5, name.font.size(), name.font) == 0);
    const std::string character = text.substr(5 + name.font.size() + 1);
    FUZZ_CHECK(parse_character(character) == name.code_point);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        check_sheet(text);
    else
        check_source(text);
    return 0;
}
