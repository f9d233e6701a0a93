// The in-process set-up of the image screen tests: the UI tests' fresh screen
// and scripted keyboard, a temporary folder mapped as drive C:, and key words
// for the browse.
#pragma once

#include <string>

#include "input/key_codes.h"
#include "platform/files.h"
#include "support/bmp_fixtures.h"
#include "ui/ui_fixture.h"
#include "support/temp_dir.h"

namespace image_test {

constexpr uint16_t KEY_WORD_LEFT = 0x4B00;
constexpr uint16_t KEY_WORD_RIGHT = 0x4D00;
constexpr uint16_t KEY_WORD_DOWN = 0x5000;

class ImageScreenTest : public ui_test::UiTest {
  protected:
    test_support::TempDir temp{"glyphed-image"};
    std::string dir;

    void SetUp() override {
        ui_test::UiTest::SetUp();
        dir = temp.str();
        ASSERT_FALSE(dir.empty());
        files_map_drive('C', dir);
    }
    void TearDown() override {
        files_reset_drives();
        ui_test::UiTest::TearDown();
    }
    void put_file(const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(bmp_fixtures::write_file(dir + "/" + name, bytes));
    }
    // A name typed into the prompt and Enter.
    void type_name(const char* name) {
        host.type(name);
        host.key(ui_test::ENTER);
    }
};

}  // namespace image_test
