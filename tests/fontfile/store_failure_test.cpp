// Saves that fail part-way leave the font file exactly as it was.
#include <sys/stat.h>

#include "child_process.h"
#include "font_fixture.h"

using namespace font_test;

namespace {

class FailedWrite : public ScratchDir {
  protected:
    // A font file with 8801 saved.
    std::string saved_file() {
        std::string file = fresh();
        set_library({10, 20});
        std::string reason;
        EXPECT_TRUE(write_font_character(file, 0, library, reason)) << reason;
        return file;
    }
    size_t folder_size() const {
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(dir);
             it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    }
};

TEST_F(FailedWrite, FullDiskLeavesTheOldFileAndNoTemporary) {
    std::string file = saved_file();
    std::vector<uint8_t> before = read_bytes(file);
    set_library({30, 30});
    // 300,000 bytes hold the old file but not data at 8905 (409,600 on).
    int status = run_in_child([&] {
        if (!limit_file_size(300000)) return 2;
        std::string reason;
        return write_font_character(file, char_index_of(8905), library, reason) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(file), before);
    EXPECT_EQ(folder_size(), 1u);
}

TEST_F(FailedWrite, FreshFileThatCannotBeWrittenWholeIsNotLeftBehind) {
    std::string file = path("foutline.e01");
    int status = run_in_child([&] {
        if (!limit_file_size(100000)) return 2;
        bool created = false;
        std::string reason;
        return create_font_file_if_missing(file, created, reason) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(folder_size(), 0u);
}

// The folder is writable, so only the refusal to open the file for update
// keeps a rename from replacing it.
TEST_F(FailedWrite, ReadOnlyFileIsRefusedEvenInAWritableFolder) {
    std::string file = saved_file();
    std::vector<uint8_t> before = read_bytes(file);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    set_library({5});
    int status = run_in_child([&] {
        if (!drop_root()) return 2;
        std::string reason;
        return write_font_character(file, 0, library, reason) ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(file), before);
    EXPECT_EQ(folder_size(), 1u);
}

}  // namespace
