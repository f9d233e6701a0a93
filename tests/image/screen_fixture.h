// The in-process set-up of the image screen tests: the UI tests' fresh screen
// and scripted keyboard, a temporary folder mapped as drive C:, and key words
// for the browse.
#pragma once

#include <string>

#include "input/key_codes.h"
#include "platform/files.h"
#include "support/bmp_fixtures.h"
#include "ui/ui_fixture.h"

namespace image_test {

constexpr uint16_t KEY_WORD_LEFT = 0x4B00;
constexpr uint16_t KEY_WORD_RIGHT = 0x4D00;
constexpr uint16_t KEY_WORD_DOWN = 0x5000;

class ImageScreenTest : public ui_test::UiTest {
  protected:
    std::string dir;

    void SetUp() override {
        ui_test::UiTest::SetUp();
        char tmpl[] = "/tmp/glyphed-image-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        files_map_drive('C', dir);
    }
    void TearDown() override {
        files_reset_drives();
        std::system(("rm -rf '" + dir + "'").c_str());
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
