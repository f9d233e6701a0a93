// The save command with its questions, driven by keys pushed beforehand.
#include <cstdio>
#include <cstdlib>

#include "child_process.h"
#include "font_fixture.h"
#include "fontfile/definition.h"
#include "fontfile/fontfile.h"
#include "core/commands/save_command.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "support/editor_test.h"

using namespace font_test;

namespace {

using editor_test::ENTER;
using editor_test::ESC;

// Keys as BIOS words, scripted on host: digits with their scan codes, '\r'
// Enter, '\x1b' Esc.
void script_keys(editor_test::ScriptHost& host, const char* keys) {
    for (const char* k = keys; *k; ++k) {
        if (*k == '\r')
            host.key(ENTER);
        else if (*k == '\x1b')
            host.key(ESC);
        else if (*k == '0')
            host.key(0x0B30);
        else if (*k >= '1' && *k <= '9')
            host.key(uint16_t(((*k - '1' + 2) << 8) | uint8_t(*k)));
        else
            host.key(uint8_t(*k));
    }
}

class SaveCommand : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        editor_test::reset_editor_state();
        files_map_drive('c', dir);
        std::filesystem::create_directory(path("fonts"));
        set_host(&host);
        set_library({10, 20});
        library.lib_modified = 1;
    }
    void TearDown() override {
        set_host(nullptr);
        files_reset_drives();
        ScratchDir::TearDown();
    }
    void write_definition(const char* font_dir) {
        FILE* f = std::fopen(path("kelm.def").c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_TRUE(write_definition_file(f, font_dir));
        std::fclose(f);
    }
    // Runs the save with the given keys; every key must be used up.
    int16_t save(const char* keys) {
        script_keys(host, keys);
        bells_before = console_bell_count();
        ::testing::internal::CaptureStderr();
        int16_t result = save_to_font_file();
        diagnostics = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(host.steps.empty() && keyboard_empty()) << "keys left over";
        return result;
    }
    long bells() const { return console_bell_count() - bells_before; }
    std::string font(int face) { return path("fonts/foutline.e0" + std::to_string(face - 1)); }
    // What a save of the current library at code into a fresh file gives.
    std::vector<uint8_t> expected_fresh_save(int code) {
        std::vector<uint8_t> bytes = fresh_font_file();
        place_character(bytes, char_index_of(code), library);
        return bytes;
    }

    editor_test::ScriptHost host;
    long bells_before = 0;
    std::string diagnostics;
};

TEST_F(SaveCommand, SavesAtTheTypedCodeIntoANewFontFile) {
    write_definition("c:\\fonts");
    ASSERT_EQ(save("\r8905\r\r"), 1);  // typeface 1 kept, code, the box
    EXPECT_EQ(read_bytes(font(1)), expected_fresh_save(8905));
    EXPECT_EQ(library.lib_modified, 0);
    EXPECT_EQ(bells(), 1);  // the information box
    EXPECT_EQ(diagnostics, "");
}

TEST_F(SaveCommand, TypefaceIsAskedUntilInRangeAndKeptForTheNextSave) {
    write_definition("c:\\fonts");
    // 5 and 0 are refused; Esc at a repeated asking does not cancel; then 3.
    ASSERT_EQ(save("5\r0\r\x1b"
                   "3\r8801\r\r"),
              1);
    EXPECT_EQ(interaction.font_choice, 3);
    EXPECT_TRUE(std::filesystem::exists(font(3)));
    EXPECT_FALSE(std::filesystem::exists(font(1)));
    library.lib_modified = 1;
    ASSERT_EQ(save("\r8802\r\r"), 1);  // Enter takes the offered 3 again
    std::vector<uint8_t> bytes = read_bytes(font(3));
    EXPECT_EQ(word_at(bytes, 512), 30);  // 8802's first entry
    EXPECT_FALSE(std::filesystem::exists(font(1)));
}

TEST_F(SaveCommand, InvalidCodesAreAskedAgain) {
    write_definition("c:\\fonts");
    ASSERT_EQ(save("\r8895\r8800\r9201\r9185\r9194\r9184\r\r"), 1);
    EXPECT_EQ(read_bytes(font(1)), expected_fresh_save(9184));
}

TEST_F(SaveCommand, EscCancelsWithoutSaving) {
    write_definition("c:\\fonts");
    EXPECT_EQ(save("\x1b"), 0);  // at the typeface
    EXPECT_FALSE(std::filesystem::exists(font(1)));
    // At a code question after a refused code: the file made for the save stays fresh.
    EXPECT_EQ(save("\r8800\r\x1b"), 0);
    EXPECT_EQ(read_bytes(font(1)), fresh_font_file());
    EXPECT_EQ(library.lib_modified, 1);
}

TEST_F(SaveCommand, UnusableDefinitionFileIsReportedAndNothingIsSaved) {
    struct Case {
        const char* what;
        std::vector<uint8_t> content;  // empty: no file
        const char* line;
    } cases[] = {
        {"missing", {}, "no kelm.def\n"},
        {"62 bytes", std::vector<uint8_t>(62, 0), "kelm.def err\n"},
        {"no zero byte in the field", std::vector<uint8_t>(100, 'a'), "kelm.def err\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("kelm.def"));
        if (!c.content.empty()) write_bytes(path("kelm.def"), c.content);
        EXPECT_EQ(save("\r"), 0);  // the error box only
        EXPECT_EQ(diagnostics, c.line);
        EXPECT_EQ(bells(), 11);
        EXPECT_EQ(library.lib_modified, 1);
    }
    // 63 bytes with the zero byte as the field's last: valid.
    std::vector<uint8_t> def(63, 0);
    std::memcpy(&def[22], "c:\\fonts", 8);
    write_bytes(path("kelm.def"), def);
    EXPECT_EQ(save("\r8801\r\r"), 1);
}

TEST_F(SaveCommand, FontFileThatCannotBeCreatedIsReported) {
    write_definition("q:\\fonts");  // a drive that is not mapped
    EXPECT_EQ(save("\r\r"), 0);     // typeface, the error box
    EXPECT_EQ(diagnostics, "can't open font file\n");
    EXPECT_EQ(bells(), 11);
    EXPECT_EQ(library.lib_modified, 1);
}

// Failures after the questions leave the old file byte-identical and the
// library unsaved; the child reports result * 10 + lib_modified.
TEST_F(SaveCommand, FullDiskAndReadOnlyFileLeaveTheOldFile) {
    write_definition("c:\\fonts");
    ASSERT_EQ(save("\r8801\r\r"), 1);
    const std::vector<uint8_t> before = read_bytes(font(1));
    set_library({40, 40, 40});
    library.lib_modified = 1;
    struct Case {
        const char* what;
        bool (*limit)();
    } cases[] = {
        {"full disk", [] { return limit_file_size(300000); }},
        {"read-only file", [] { return drop_root(); }},
    };
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    ASSERT_EQ(chmod(path("fonts").c_str(), 0777), 0);
    ASSERT_EQ(chmod(font(1).c_str(), 0444), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = run_in_child([&] {
            if (!c.limit()) return 99;
            script_keys(host, "\r9001\r\r");  // typeface, code, the error box
            int16_t result = save_to_font_file();
            if (!host.steps.empty() || !keyboard_empty()) return 98;
            return result * 10 + library.lib_modified;
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(read_bytes(font(1)), before);
    }
}

}  // namespace
