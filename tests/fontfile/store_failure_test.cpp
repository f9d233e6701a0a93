// Saves that fail part-way leave the font file exactly as it was.
#include <sys/stat.h>
#include <sys/wait.h>

#include "fontfile/font_reader.h"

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
    // Entries of the folder besides the saves' lock files.
    size_t folder_size() const {
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(dir);
             it != std::filesystem::directory_iterator(); ++it)
            if (!it->path().filename().string().ends_with(".glyphed-lock")) ++n;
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

// A file the reader refuses (so dump and export would) is not made worse
// and never reported saved; one cut short inside its directory still is
// completed (the layout tests).
TEST_F(FailedWrite, FileTheReaderRefusesIsLeftAsItIs) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
    } cases[] = {
        {"block without an end mark",
         [](std::vector<uint8_t>& b) {
             for (size_t i = 512; i < 1024; i += 2) put_word(&b[i], 0);
         }},
        {"data outside the area", [](std::vector<uint8_t>& b) { put_word(&b[8], 0); }},
        {"longer than the last area", [](std::vector<uint8_t>& b) { b.resize(983041); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = saved_file();
        std::vector<uint8_t> bytes = read_bytes(file);
        c.spoil(bytes);
        write_bytes(file, bytes);
        set_library({4});
        std::string reason;
        bool bad_file = false;
        EXPECT_FALSE(write_font_character(file, char_index_of(8905), library, reason, &bad_file));
        EXPECT_TRUE(bad_file);
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(read_bytes(file), bytes);
        EXPECT_EQ(folder_size(), 1u);
        std::filesystem::remove(file);
    }
}

// Names that lead to a FIFO or a device are refused at once: the FIFO is not
// waited on, the device does not become a regular file.
TEST_F(FailedWrite, NonRegularFontFileIsRefusedWithoutBlocking) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", path("device").c_str()), 0);
    for (const char* name : {"fifo", "device"}) {
        std::string reason;
        bool created = true;
        create_font_file_if_missing(path(name), created, reason);
        EXPECT_FALSE(created) << name;
        EXPECT_FALSE(write_font_character(path(name), 0, library, reason)) << name;
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(read_whole_file(path(name), bytes, reason)) << name;
    }
    struct stat st;
    ASSERT_EQ(stat(path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Two processes saving different codes into one file at the same time: the
// lock from reading to renaming keeps every save of both.
TEST_F(FailedWrite, ConcurrentSavesOfDifferentCodesKeepBoth) {
    std::string file = fresh();
    auto saves = [&](int first) {
        for (int i = 0; i < 100; ++i) {
            set_library({1 + i % 7, 2});
            std::string reason;
            if (!write_font_character(file, first + i, library, reason)) return 1;
        }
        return 0;
    };
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(saves(0));  // character indexes 0..99
    int mine = saves(100);          // and 100..199
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(mine, 0);
    std::vector<uint8_t> bytes = read_bytes(file);
    std::vector<font_character> all;
    font_file_error error;
    ASSERT_TRUE(read_font_file(bytes.data(), bytes.size(), all, error)) << error.reason;
    int kept = 0;
    for (const font_character& ch : all) kept += ch.contours.size() == 2;
    EXPECT_EQ(kept, 200);
}

}  // namespace
