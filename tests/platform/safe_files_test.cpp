// The checked open, the all-or-nothing write and the file lock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/checked_open.h"
#include "platform/file_lock.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The iterator gives entries in no fixed order, so they are sorted to compare with a literal list.
// Dot files are included, which is how lock, backup and temporary files show up in the tests.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The child's exit status, -1 when it did not exit normally.
int in_child(const std::function<int()>& body) {
    // Empties the stdio buffers before the fork, so the child holds no copy of pending output that
    // it could print a second time.
    fflush(nullptr);
    pid_t pid = fork();
    // Leaving through _exit keeps the child from returning into the test and from running
    // destructors and exit handlers that belong to the parent.
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class SafeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = temp_.str();
        // With an empty dir_, at("fifo") would be "/fifo" and the tests would work in the root
        // folder.
        ASSERT_FALSE(dir_.empty());
    }
    test_support::TempDir temp_{"glyphed-safe-files"};
    std::string at(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

TEST_F(SafeFiles, CheckedOpenRefusesWhatIsNotARegularFileWithoutBlocking) {
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    // The link itself is harmless to look at; what it leads to is an endless device, so the check
    // has to judge the target of the link.
    ASSERT_EQ(symlink("/dev/zero", at("zero").c_str()), 0);
    ASSERT_EQ(mkdir(at("folder").c_str(), 0700), 0);
    // A FIFO with no writer would block an ordinary open for ever.
    for (const char* name : {"fifo", "zero", "folder"}) {
        std::string reason;
        // Cleared so that the EINVAL below must come from this call and not from an earlier one.
        errno = 0;
        FILE* f = open_checked(at(name), ANY_SIZE, reason);
        EXPECT_EQ(f, nullptr) << name;
        EXPECT_EQ(errno, EINVAL) << name;
        EXPECT_EQ(reason, "not a regular file") << name;
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(read_file_checked(at(name), 1000, bytes, reason)) << name;
        EXPECT_TRUE(bytes.empty());
    }
    std::string reason;
    EXPECT_EQ(open_checked(at("missing"), ANY_SIZE, reason), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(SafeFiles, SizeLimitIsCheckedBeforeReading) {
    headless::write_file(at("ten"), "0123456789");
    std::vector<uint8_t> bytes;
    std::string reason;
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9.
    ASSERT_TRUE(read_file_checked(at("ten"), 10, bytes, reason)) << reason;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
    EXPECT_FALSE(read_file_checked(at("ten"), 9, bytes, reason));
    EXPECT_EQ(errno, EFBIG);

    // A sparse 3 GB file is refused from its size alone, at once.
    int fd = open(at("huge").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Sets the length without writing any data. The shift is done in long long because 3 << 30 is
    // 3221225472, more than a 32-bit int holds.
    ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);
    close(fd);
    EXPECT_EQ(open_checked(at("huge"), 983040, reason), nullptr);
    EXPECT_EQ(errno, EFBIG);
    FILE* f = open_checked(at("huge"), ANY_SIZE, reason);
    ASSERT_NE(f, nullptr) << "no limit: the caller reads what it needs";
    std::fclose(f);
}

TEST_F(SafeFiles, StreamIsReadNoFurtherThanOneBytePastTheLimit) {
    // Empty, exactly at the limit, and one byte past it; just the last must be refused.
    for (size_t length : {size_t(0), size_t(100000), size_t(100001)}) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        // The writer needs its own thread: a pipe may hold less than 100000 bytes, and a write
        // from this thread would then wait for a reader that never starts.
        std::thread writer([&] {
            std::string text(length, 'a');
            (void)!write(p[1], text.data(), text.size());
            // Closing the write end gives the reader its end of file; without it the empty case
            // would wait for ever.
            close(p[1]);
        });
        FILE* in = fdopen(p[0], "rb");
        std::vector<uint8_t> bytes;
        std::string reason;
        bool ok = read_stream_limited(in, 100000, bytes, reason);
        std::fclose(in);  // lets a writer blocked on a full pipe finish
        writer.join();
        EXPECT_EQ(ok, length <= 100000) << length;
        // A refused stream hands back no bytes at all, not the first 100000.
        EXPECT_EQ(bytes.size(), ok ? length : 0) << length;
    }
}

TEST_F(SafeFiles, NewFileGetsTheUmaskModeAndNothingIsLeftBeside) {
    // A mode of 0666 with 027 masked out gives the 0640 expected below. The mask belongs to the
    // whole process, so the old one is put back before an assertion can leave the test.
    mode_t old = umask(027);
    std::string reason;
    bool ok = write_file_locked(at("new.txt"), std::string("hello"), reason);
    umask(old);
    ASSERT_TRUE(ok) << reason;
    EXPECT_EQ(headless::read_file(at("new.txt")), "hello");
    struct stat st;
    ASSERT_EQ(stat(at("new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The lock file stays after the write and is expected here; a leftover temporary or backup
    // file would make the list longer.
    EXPECT_EQ(names_in(dir_), (std::vector<std::string>{".new.txt.glyphed-lock", "new.txt"}));
}

TEST_F(SafeFiles, ReplacedFileKeepsOwnerGroupModeAndLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
    headless::write_file(at("owned"), "old");
    ASSERT_EQ(chown(at("owned").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(at("owned").c_str(), 0640), 0);
    ASSERT_EQ(symlink("owned", at("link").c_str()), 0);
    std::string reason;
    ASSERT_TRUE(write_file_locked(at("link"), std::string("new"), reason)) << reason;
    struct stat st;
    // lstat looks at the link itself, while the stat below follows it to the file. A rename onto
    // the link's own name would have turned it into a regular file.
    ASSERT_EQ(lstat(at("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    ASSERT_EQ(stat(at("owned").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(headless::read_file(at("owned")), "new");
}

TEST_F(SafeFiles, HardLinkedOrForeignFileIsWrittenInPlace) {
    headless::write_file(at("a"), "old content");
    // Both names now lead to one file. Renaming a new file over "a" would leave "b" with the old
    // content, so the write has to go into the existing file.
    ASSERT_EQ(link(at("a").c_str(), at("b").c_str()), 0);
    std::string reason;
    ASSERT_TRUE(write_file_locked(at("a"), std::string("new"), reason)) << reason;
    EXPECT_EQ(headless::read_file(at("b")), "new") << "the other link sees the new content";
    EXPECT_EQ(headless::read_file(at("a")), "new");

    if (geteuid() != 0) return;
    // Root's file, writable by all, saved by nobody: a new file could not be
    // root's, so the old one is written in place and stays root's.
    headless::write_file(at("rootfile"), "root's old");
    ASSERT_EQ(chmod(at("rootfile").c_str(), 0666), 0);
    // The other user must be able to create files here, such as the lock file beside the target.
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    int status = in_child([&] {
        // The group goes first, since after setuid gives up root the setgid would be refused.
        // Status 3 tells a failed switch of user from a failed write, which is 1.
        if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
        std::string why;
        return write_file_locked(at("rootfile"), std::string("nobody's new"), why) ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    struct stat st;
    ASSERT_EQ(stat(at("rootfile").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(headless::read_file(at("rootfile")), "nobody's new");
    for (const std::string& n : names_in(dir_)) EXPECT_EQ(n.find("glyphed-backup"), n.npos) << n;
}

TEST_F(SafeFiles, RefusedTargetsStayAsTheyWere) {
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", at("devlink").c_str()), 0);
    // Writing through this link would create "nowhere"; the test checks below that it does not
    // exist.
    ASSERT_EQ(symlink("nowhere", at("dangling").c_str()), 0);
    headless::write_file(at("readonly"), "kept");
    ASSERT_EQ(chmod(at("readonly").c_str(), 0444), 0);
    const char* refused[] = {"fifo", "devlink", "dangling", "readonly"};
    for (const char* name : refused) {
        if (std::string(name) == "readonly" && geteuid() == 0) continue;  // root writes anyway
        std::string reason;
        EXPECT_FALSE(write_file_locked(at(name), std::string("x"), reason)) << name;
        EXPECT_FALSE(reason.empty());
    }
    struct stat st;
    ASSERT_EQ(stat(at("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(stat("/dev/null", &st), 0);
    // As root, a rename over the device would have replaced it with a regular file for the whole
    // system.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(lstat(at("dangling").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(fs::exists(at("nowhere")));
    EXPECT_EQ(headless::read_file(at("readonly")), "kept");
}

TEST_F(SafeFiles, FailedWriteLeavesTheOldContentAndNoTemporaryFile) {
    // Under a file size limit (a full disk) both ways of writing fail and
    // leave the file as it was: the renamed temporary file and, for a hard
    // linked file, the write in place.
    std::string old(3000, 'o');
    headless::write_file(at("plain"), old);
    headless::write_file(at("linked"), old);
    ASSERT_EQ(link(at("linked").c_str(), at("other").c_str()), 0);
    for (const char* name : {"plain", "linked"}) {
        int status = in_child([&] {
            // With the signal ignored, a write past the limit returns an error instead of killing
            // the child, so the writer's own clean-up gets to run.
            signal(SIGXFSZ, SIG_IGN);
            // 4096 lies between the old 3000 bytes and the new 10000: a copy of the old content
            // still fits, the new content does not. The limit is set in the child so that it does
            // not hold for the remaining tests.
            struct rlimit limit = {4096, 4096};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
            std::string why;
            return write_file_locked(at(name), std::string(10000, 'n'), why) ? 0 : 1;
        });
        EXPECT_EQ(status, 1) << name;
        EXPECT_EQ(headless::read_file(at(name)), old) << name;
    }
    for (const std::string& n : names_in(dir_)) {
        EXPECT_EQ(n.find("glyphed-tmp"), n.npos) << n;
        EXPECT_EQ(n.find("glyphed-backup"), n.npos) << n;
    }
}

TEST_F(SafeFiles, LockHolderUndoesAnInterruptedWriteAndRemovesStaleTemporaries) {
    headless::write_file(at("font"), "mixed new and old");
    headless::write_file(at(".font.glyphed-backup"), "old content");
    headless::write_file(at(".font.glyphed-tmp.AbC123"), "dead writer's");
    // Its name also starts with ".font" but belongs to the file "fonts". The clean-up has to
    // compare the whole target name, or it would delete the temporary file of another writer.
    headless::write_file(at(".fonts.glyphed-tmp.XyZ"), "another file's");
    FileLock lock;
    std::string reason;
    ASSERT_TRUE(lock.acquire(at("font"), reason)) << reason;
    // The backup counts as the true content: a backup still present means that the write in place
    // did not finish. Taking the lock puts it back and removes it, as the list below shows.
    EXPECT_EQ(headless::read_file(at("font")), "old content");
    EXPECT_EQ(names_in(dir_),
              (std::vector<std::string>{".font.glyphed-lock", ".fonts.glyphed-tmp.XyZ", "font"}));
}

TEST_F(SafeFiles, WriterKilledInsideTheWriteIsUndoneByTheNextLockHolder) {
    // SIGXFSZ left at its default kills the writer in the middle of the
    // write that crosses the size limit: after the temporary file's or, for a
    // hard linked file, after the first bytes written in place.
    std::string old(3000, 'o');
    headless::write_file(at("plain"), old);
    headless::write_file(at("linked"), old);
    ASSERT_EQ(link(at("linked").c_str(), at("other").c_str()), 0);
    for (const char* name : {"plain", "linked"}) {
        fflush(nullptr);
        // Forked by hand because the test needs to know which signal ended the child; in_child
        // would report just -1.
        pid_t pid = fork();
        if (pid == 0) {
            signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit = {4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string why;
            write_file_locked(at(name), std::string(10000, 'n'), why);
            // Reached if the limit did not kill the writer; the parent's check for SIGXFSZ then
            // fails.
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << name;
        FileLock lock;
        std::string reason;
        // The repair is part of acquire, so the content may be compared only after the lock is
        // held.
        ASSERT_TRUE(lock.acquire(at(name), reason)) << reason;
        EXPECT_EQ(headless::read_file(at(name)), old) << name;
    }
    EXPECT_EQ(names_in(dir_),
              (std::vector<std::string>{".linked.glyphed-lock", ".plain.glyphed-lock", "linked",
                                        "other", "plain"}));
}

TEST_F(SafeFiles, WriteInPlaceKilledThroughOneLinkIsUndoneThroughAnother) {
    // The writer through f dies inside the write in place (the size limit's
    // SIGXFSZ): f holds 4096 new bytes, neither the old content nor the new.
    const std::string old(3000, 'o');
    auto kill_inside_write = [&] {
        headless::write_file(at("f"), old);
        if (!fs::exists(at("g"))) {
            ASSERT_EQ(link(at("f").c_str(), at("g").c_str()), 0);
        }
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            signal(SIGXFSZ, SIG_DFL);
            struct rlimit limit = {4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string why;
            write_file_locked(at("f"), std::string(10000, 'n'), why);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        ASSERT_TRUE(headless::read_file(at("g")) == std::string(4096, 'n'));
    };

    // A reader through g gets the old content back, not the torn one.
    kill_inside_write();
    std::vector<uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(read_shared_file(at("g"), 100000, bytes, reason)) << reason;
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == old) << bytes.size() << " bytes";
    EXPECT_FALSE(fs::exists(at(".f.glyphed-backup")));

    // A save through g puts the old content back before it reads, and the
    // next lock holder of f does not bring the stale backup back over it.
    kill_inside_write();
    ASSERT_TRUE(write_file_locked(at("g"), std::string("newer"), reason)) << reason;
    {
        FileLock lock;
        ASSERT_TRUE(lock.acquire(at("f"), reason)) << reason;
    }
    EXPECT_EQ(headless::read_file(at("f")), "newer");

    // A mark whose backup is gone belongs to a write that died after it
    // ended (or before it began): the file is whole, and the mark goes.
    headless::write_file(at("f"), "whole");
    const std::string gone = at(".f.glyphed-backup");
    ASSERT_EQ(setxattr(at("f").c_str(), "user.glyphed.backup", gone.data(), gone.size(), 0), 0);
    ASSERT_TRUE(read_shared_file(at("g"), 100000, bytes, reason)) << reason;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "whole");
    {
        FileLock lock;
        ASSERT_TRUE(lock.acquire(at("g"), reason)) << reason;
    }
    EXPECT_EQ(headless::read_file(at("f")), "whole");
    EXPECT_LT(getxattr(at("f").c_str(), "user.glyphed.backup", nullptr, 0), 0);

    // A reader who may not write refuses the torn file instead of reading it.
    if (geteuid() != 0) return;
    kill_inside_write();
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    int status = in_child([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
        std::vector<uint8_t> got;
        std::string why;
        if (read_shared_file(at("g"), 100000, got, why)) return 1;
        return why.find("torn") != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(headless::read_file(at("g")) == std::string(4096, 'n'));
}

TEST_F(SafeFiles, KilledWritesLeaveTheOldOrTheNewContent) {
    // Large contents make a kill inside the write likely; hard links force
    // the write in place, the riskier of the two ways.
    const std::string a(4 << 20, 'a'), b(3 << 20, 'b');
    headless::write_file(at("f"), a);
    ASSERT_EQ(link(at("f").c_str(), at("g").c_str()), 0);
    // The fixed seed gives the same delays in each run, though where a kill lands still depends on
    // timing.
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        // Even rounds write b and odd rounds a, so a round replaces what the one before was
        // writing.
        const std::string& next = round % 2 ? a : b;
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            std::string why;
            // Writes until killed, so the child never gets back into the test.
            for (;;) write_file_locked(at("f"), next, why);
        }
        ASSERT_GT(pid, 0);  // kill(-1) would reach every process
        // Between 0 and 39.999 milliseconds: the kill may come before the first write, inside one
        // or between two.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
        kill(pid, SIGKILL);
        // Waits until the child is gone, so it can neither hold the lock nor go on writing during
        // the check.
        waitpid(pid, nullptr, 0);
        FileLock lock;
        std::string reason;
        ASSERT_TRUE(lock.acquire(at("f"), reason)) << reason;
        // Read through the other name, which also shows that the two are still one file.
        std::string now = headless::read_file(at("g"));
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        EXPECT_EQ(names_in(dir_), (std::vector<std::string>{".f.glyphed-lock", "f", "g"}));
    }
}

TEST_F(SafeFiles, LockIsWaitedForWithAMessageAndATimeout) {
    headless::write_file(at("shared"), "x");
    ASSERT_EQ(symlink("shared", at("alias").c_str()), 0);
    FileLock holder;
    std::string reason;
    ASSERT_TRUE(holder.acquire(at("shared"), reason)) << reason;

    // Another name of the same file shares its lock.
    int waits = 0;
    LockWait wait;
    wait.timeout_ms = 200;
    wait.on_wait = [&] { ++waits; };
    FileLock other;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(other.acquire(at("alias"), reason, wait));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    // The callback runs once per wait, not once per attempt, so a user would see a single message.
    EXPECT_EQ(waits, 1);
    EXPECT_NE(reason.find("locked"), std::string::npos) << reason;

    // Let go while the other waits: it gets the lock.
    wait.timeout_ms = 5000;
    // Released from another thread after 100 ms, well inside the 5000 ms, because this thread is
    // blocked in acquire meanwhile.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        holder.release();
    });
    EXPECT_TRUE(other.acquire(at("alias"), reason, wait)) << reason;
    later.join();
    // The target is the resolved path, not the alias that was asked for. Writers holding the lock
    // pass it on to write_file_atomic.
    EXPECT_EQ(other.target(), fs::canonical(at("shared")).string());
}

TEST_F(SafeFiles, ConcurrentReadModifyWritesUnderTheLockLoseNothing) {
    // The other program comes through the same name, then through another
    // hard link of the file (which has a lock file of its own).
    headless::write_file(at("count"), "0");
    ASSERT_EQ(link(at("count").c_str(), at("link").c_str()), 0);
    for (const char* other : {"count", "link"}) {
        headless::write_file(at("count"), "0");
        auto bump = [&](const std::string& name) {
            for (int i = 0; i < 100; ++i) {
                FileLock lock;
                std::string why;
                if (!lock.acquire(name, why)) return 1;
                std::vector<uint8_t> bytes;
                if (!read_file_checked(name, 100, bytes, why)) return 1;
                std::string next =
                    std::to_string(std::stoi(std::string(bytes.begin(), bytes.end())) + 1);
                if (!write_file_atomic(lock.target(), next.data(), next.size(), why)) return 1;
            }
            return 0;
        };
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) _exit(bump(at(other)));
        int mine = bump(at("count"));
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(mine, 0) << other;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << other;
        EXPECT_EQ(headless::read_file(at("link")), "200") << other;
    }
}

TEST_F(SafeFiles, SharedReadGoesOnWithoutALockFileInAReadOnlyFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to read as another user";
    headless::write_file(at("data"), "content");
    // Others may read the folder but not write into it.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    int status = in_child([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
        std::vector<uint8_t> bytes;
        std::string why;
        // As user 65534 the child cannot create the lock file in a folder of mode 0755, yet the
        // read must succeed. Status 1 means a failed read, 2 wrong content and 3 that root could
        // not be given up.
        if (!read_shared_file(at("data"), 100, bytes, why)) return 1;
        return std::string(bytes.begin(), bytes.end()) == "content" ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(at(".data.glyphed-lock")));
}

}  // namespace
