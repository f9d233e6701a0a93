/*
 * Checks how DOS-style names turn into host paths. A fixture builds a small folder tree in a
 * temporary directory and maps it as drive C; the tests then pass names to dos_to_host_path, or
 * open them with dos_fopen, and compare the result with root_ plus the expected tail. The drive
 * mapping is state shared by the whole process, so it is reset both before and after each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

class DosFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = temp_.str();
        ASSERT_FALSE(root_.empty());
        mkdir((root_ + "/Fonts").c_str(), 0700);
        headless::write_file(root_ + "/Fonts/KELM.def", "x");
        headless::write_file(root_ + "/top.txt", "y");
        files_reset_drives();
        files_map_drive('C', root_);
    }
    void TearDown() override { files_reset_drives(); }
    test_support::TempDir temp_{"glyphed-files"};
    std::string root_;
};

// A component that exists takes its spelling from the disk, and one that does not keeps the
// spelling of the request: "c:\fonts\new.e00" gives "/Fonts/new.e00", its folder corrected and its
// file name untouched.
TEST_F(DosFiles, DriveAndBackslashesMapIntoTheFolderIgnoringCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"c:\\fonts\\kelm.def", "/Fonts/KELM.def"},
        {"C:\\FONTS\\Kelm.Def", "/Fonts/KELM.def"},
        {"c:\\TOP.TXT", "/top.txt"},
        {"c:top.txt", "/top.txt"},
        {"c:\\fonts\\.\\..\\fonts\\kelm.def", "/Fonts/KELM.def"},
        {"c:\\fonts\\new.e00", "/Fonts/new.e00"},  // not there yet: kept as written
        {"c:\\NewDir\\a.b", "/NewDir/a.b"},
    };
    for (const auto& [dos, host] : cases) {
        std::string path;
        ASSERT_TRUE(dos_to_host_path(dos, path)) << dos;
        EXPECT_EQ(path, root_ + host) << dos;
    }
    FILE* f = dos_fopen("c:\\FONTS\\kelm.DEF", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fgetc(f), 'x');
    std::fclose(f);
}

// What counts is the depth reached on the way: "fonts\..\..\x" goes down one level and up two, so
// it is refused, and a forward slash separates components just as a backslash does. A bare "c:" or
// "c:\" names no file and is refused too.
TEST_F(DosFiles, NamesLeavingTheDriveOrOnUnmappedDrivesAreRefused) {
    for (const char* dos : {"c:\\..\\x", "c:..\\x", "c:\\fonts\\..\\..\\x", "c:\\a/../../x",
                            "d:\\top.txt", "c:", "c:\\", "1:\\x"}) {
        std::string path;
        EXPECT_FALSE(dos_to_host_path(dos, path)) << dos;
    }
    // Cleared first, so that the ENOENT below can only come from this call.
    errno = 0;
    EXPECT_EQ(dos_fopen("c:\\..\\top.txt", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(DosFiles, SymbolicLinksMayNotLeadOutOfTheDrive) {
    test_support::TempDir outside("glyphed-outside");
    headless::write_file(outside.file("secret.txt"), "s");
    ASSERT_EQ(symlink(outside.str().c_str(), (root_ + "/out").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("secret.txt").c_str(), (root_ + "/link.txt").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("none").c_str(), (root_ + "/dangling").c_str()), 0);
    // The relative target is resolved from the folder holding the link, so it stays under root_.
    ASSERT_EQ(symlink("Fonts", (root_ + "/inner").c_str()), 0);
    for (const char* dos : {"c:\\out\\secret.txt", "c:\\out\\new.e00", "c:\\OUT\\x\\y",
                            "c:\\link.txt", "c:\\dangling"}) {
        std::string path;
        EXPECT_FALSE(dos_to_host_path(dos, path)) << dos << " -> " << path;
    }
    // A link that stays inside is followed as before.
    std::string path;
    ASSERT_TRUE(dos_to_host_path("c:\\inner\\kelm.def", path));
    // The result keeps the link's own name, "inner", rather than the folder it leads to.
    EXPECT_EQ(path, root_ + "/inner/KELM.def");
    EXPECT_EQ(headless::read_file(outside.file("secret.txt")), "s");
}

TEST_F(DosFiles, OtherDrivesExistOnlyWhenMappedAndPlainNamesAreOnDriveC) {
    // Mapped in lower case and with a trailing slash, yet looked up as "D:" and expected with a
    // single slash.
    files_map_drive('d', root_ + "/Fonts/");
    std::string path;
    ASSERT_TRUE(dos_to_host_path("D:\\kelm.def", path));
    EXPECT_EQ(path, root_ + "/Fonts/KELM.def");

    // Without a drive a name is on C: (mapped to root_ here), never in the
    // process's folder: "x" from C:'s current folder (its root), "\x" from
    // its root, and ".." cannot climb out of it.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // From inside Fonts, a lookup in the process's folder would miss top.txt, so the cases below
    // can tell the two apart.
    ASSERT_EQ(chdir((root_ + "/Fonts").c_str()), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"fonts\\kelm.DEF", "/Fonts/KELM.def"},
        {"\\fonts\\kelm.DEF", "/Fonts/KELM.def"},
        {"top.txt", "/top.txt"},
        {"\\top.txt", "/top.txt"},
    };
    for (const auto& [dos, host] : cases) {
        bool mapped = dos_to_host_path(dos, path);
        EXPECT_TRUE(mapped) << dos;
        EXPECT_EQ(path, root_ + host) << dos;
    }
    // Only stored here: a failed ASSERT would leave the test before the old folder is restored.
    bool refused = !dos_to_host_path("..\\x", path);
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(refused);

    // The default: C: is the current folder.
    files_reset_drives();
    ASSERT_TRUE(dos_to_host_path("c:\\kelm.def", path));
    EXPECT_EQ(path, "./kelm.def");
}

}  // namespace
