// The recovery file's content (what goes in comes back; a damaged or
// foreign file is refused, never trusted) and its writes at a poll.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>

#include "core/recovery.h"
#include "core/recovery_session.h"
#include "model/model.h"
#include "platform/signals.h"
#include "platform/host.h"
#include "support/editor_test.h"
#include "support/headless.h"
#include "support/temp_dir.h"
#include "texts/texts.h"

namespace {

// A state unlike the start-up one in every recorded field.
void busy_state() {
    reset_model();
    for (int n = 1; n <= 3; ++n) {
        uint8_t* slot = library_slot(n);
        slot[0] = uint8_t(n + 2);
        for (int i = 0; i < slot[0]; ++i) {
            slot[1 + 3 * i] = uint8_t(i % 4);
            slot[2 + 3 * i] = uint8_t(10 * n + i);
            slot[3 + 3 * i] = uint8_t(200 - i);
        }
    }
    library.lib_count = 3;
    library.lib_index = 2;
    library.traced_count = 5;
    library.traced_index = 4;
    library.contour_source = SRC_TRACED;
    interaction.show_background = 0;
    contours.work_len = 12;
    const uint8_t work[12] = {0, 1, 2, 3, 4, 5, 1, 7, 8, 2, 250, 251};
    std::memcpy(contours.work_contour, work, 12);
    contours.cur_point = 6;
    contours.cur_x = 7;
    contours.cur_y = 8;
    loaded_contour.len = 6;
    std::memcpy(loaded_contour.bytes, work, 6);
    for (int i = 0; i < GLYPH_CELLS; i += 7) glyph.glyph_bitmap[i] = i % 2 ? CELL_INK : CELL_TRACED;
    // The glyph: five contours, the second longer than a library contour
    // may be; the fourth is the one in the work contour.
    whole_glyph.contours.clear();
    for (int n : {3, MAX_CONTOUR_POINTS + 50, 2, 4, 1}) {
        GlyphContour c;
        for (int i = 0; i < n; ++i)
            c.push_back({uint8_t(i % 4), uint8_t(i % 256), uint8_t(n % 256)});
        whole_glyph.contours.push_back(c);
    }
}

// The bytes of busy_state's glyph at the file's end.
size_t glyph_bytes() {
    size_t n = 2;
    for (const GlyphContour& c : whole_glyph.contours) n += 2 + 3 * c.size();
    return n;
}

// Puts a fresh length and checksum on bytes changed in their payload.
void reframe(std::vector<uint8_t>& b) {
    // The payload starts at byte 20. The bytes must number at least 20, or this unsigned
    // subtraction wraps.
    const uint32_t length = uint32_t(b.size() - 20);
    const uint32_t crc = uint32_t(crc32(0L, b.data() + 20, uInt(length)));
    // Both fields are stored low byte first: a length of 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) {
        b[12 + i] = uint8_t(length >> (8 * i));
        b[16 + i] = uint8_t(crc >> (8 * i));
    }
}

TEST(RecoveryFile, StateComesBackWithTheLibraryMarkedChanged) {
    busy_state();
    const std::vector<uint8_t> bytes = encode_recovery();
    ASSERT_LE(bytes.size(), recovery_file_max_size());
    const ContourStore before_contours = contours;
    const StrokeLibrary before_library = library;
    const GlyphImage before_glyph = glyph;
    std::vector<GlyphContour> before_whole = whole_glyph.contours;
    before_whole[3].assign(reinterpret_cast<const control_point*>(contours.work_contour),
                           reinterpret_cast<const control_point*>(contours.work_contour) + 4);

    reset_model();
    RecoverySnapshot s;
    std::string reason;
    ASSERT_TRUE(decode_recovery(bytes.data(), bytes.size(), s, reason)) << reason;
    apply_recovery(s);
    EXPECT_EQ(std::memcmp(library.stroke_library, before_library.stroke_library,
                          sizeof library.stroke_library),
              0);
    EXPECT_EQ(library.lib_count, 3);
    EXPECT_EQ(library.lib_index, 2);
    EXPECT_EQ(library.lib_modified, 1);
    EXPECT_EQ(library.traced_count, 5);
    EXPECT_EQ(library.traced_index, 4);
    EXPECT_EQ(library.contour_source, SRC_TRACED);
    EXPECT_EQ(interaction.show_background, 0);
    ASSERT_EQ(contours.work_len, 12);
    EXPECT_EQ(std::memcmp(contours.work_contour, before_contours.work_contour, 12), 0);
    EXPECT_EQ(contours.cur_point, 6);
    EXPECT_EQ(contours.cur_x, 7);
    EXPECT_EQ(contours.cur_y, 8);
    EXPECT_EQ(loaded_contour.len, 6);
    EXPECT_EQ(std::memcmp(glyph.glyph_bitmap, before_glyph.glyph_bitmap, GLYPH_CELLS), 0);
    ASSERT_EQ(whole_glyph.contours.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_TRUE(whole_glyph.contours[k].size() == before_whole[k].size() &&
                    std::memcmp(whole_glyph.contours[k].data(), before_whole[k].data(),
                                3 * before_whole[k].size()) == 0)
            << "contour " << k << ", the work contour's edits in the fourth";
    // Encoding the restored state gives the same file but for the flag.
    std::vector<uint8_t> again = encode_recovery();
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(again[24], 1);  // lib_modified
}

TEST(RecoveryFile, DamagedOrForeignFilesAreRefused) {
    busy_state();
    const std::vector<uint8_t> good = encode_recovery();
    // Payload offsets: the scalars at 20, the slots at 34, then work_len;
    // the glyph at the end, the last cell of glyph_bitmap right before it.
    const size_t work_len_at = 34 + LIBRARY_SLOTS * SLOT_SIZE;
    static size_t glyph_at;
    glyph_at = good.size() - glyph_bytes();
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&, size_t work_len_at);
        bool refit;  // a valid frame around a bad value
    } cases[] = {
        {"a later version", [](std::vector<uint8_t>& b, size_t) { b[8] = 3; }, false},
        {"the glyph's count not the traced count",
         [](std::vector<uint8_t>& b, size_t) { b[glyph_at] = 4; }, true},
        {"a contour of the glyph without points",
         [](std::vector<uint8_t>& b, size_t) { b[glyph_at + 2] = 0; }, true},
        {"an unknown kind in the glyph",
         [](std::vector<uint8_t>& b, size_t) { b[glyph_at + 4] = 9; }, true},
        {"the glyph cut short", [](std::vector<uint8_t>& b, size_t) { b.pop_back(); }, true},
        {"empty", [](std::vector<uint8_t>& b, size_t) { b.clear(); }, false},
        {"other magic", [](std::vector<uint8_t>& b, size_t) { b[0] = 'X'; }, false},
        {"cut short", [](std::vector<uint8_t>& b, size_t) { b.pop_back(); }, false},
        {"bytes added", [](std::vector<uint8_t>& b, size_t) { b.push_back(0); }, false},
        {"one bit flipped", [](std::vector<uint8_t>& b, size_t) { b[5000] ^= 1; }, false},
        {"cut short, reframed", [](std::vector<uint8_t>& b, size_t) { b.pop_back(); }, true},
        {"nine slots", [](std::vector<uint8_t>& b, size_t) { b[20] = 9; }, true},
        {"unknown source", [](std::vector<uint8_t>& b, size_t) { b[30] = 3; }, true},
        {"slot of 81 points", [](std::vector<uint8_t>& b, size_t) { b[34] = 81; }, true},
        {"work length not a multiple of 3", [](std::vector<uint8_t>& b, size_t at) { b[at] = 13; },
         true},
        {"active point past the contour",
         [](std::vector<uint8_t>& b, size_t at) { b[at + 2] = 12; }, true},
        {"active point off the grid", [](std::vector<uint8_t>& b, size_t at) { b[at + 5] = 1; },
         true},
        {"unknown point kind", [](std::vector<uint8_t>& b, size_t at) { b[at + 8] = 4; }, true},
        {"unknown glyph cell", [](std::vector<uint8_t>& b, size_t) { b[glyph_at - 1] = 2; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        c.spoil(b, work_len_at);
        if (c.refit) reframe(b);
        RecoverySnapshot s;
        std::string reason;
        EXPECT_FALSE(decode_recovery(b.data(), b.size(), s, reason));
        EXPECT_FALSE(reason.empty());
    }
    std::vector<uint8_t> b = good;
    reframe(b);
    RecoverySnapshot s;
    std::string reason;
    EXPECT_TRUE(decode_recovery(b.data(), b.size(), s, reason)) << "reframing alone spoils nothing";

    // A file of version 1 has no glyph: read, with an empty glyph.
    b.assign(good.begin(), good.begin() + long(glyph_at));
    b[8] = 1;
    reframe(b);
    ASSERT_TRUE(decode_recovery(b.data(), b.size(), s, reason)) << reason;
    apply_recovery(s);
    EXPECT_TRUE(whole_glyph.contours.empty());
    EXPECT_EQ(library.traced_count, 0);
    EXPECT_EQ(library.traced_index, 0);
}

}  // namespace

// The main loop's share of a poll, in a child: a change within the second
// after a write waits for the next one, but a signal writes it at once and
// SIGHUP then ends with 128 + 1.

namespace {

TEST(RecoveryPoll, AFileThatCannotBeWrittenIsSaidOnceUntilAWriteSucceeds) {
    test_support::TempDir dir("glyphed-poll");
    const std::string folder = dir.file("rec");
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        editor_test::reset_editor_state();
        editor_test::ScriptHost host;
        set_host(&host);
        int boxes = 0;
        // The box's Enter, given while the box shows the text.
        auto enter_at_the_box = [&] {
            host.key(0x1C0D, [&] {
                if (editor_test::shows_text(18, 27, texts::RECOVERY_WRITE_FAILED, 4, 7)) ++boxes;
            });
        };
        std::string reason;
        if (!recovery_start(folder, reason)) _exit(3);
        try {
            std::filesystem::remove_all(folder);  // every write fails from here
            contours.cur_y = 100;
            recovery_write_now();
            enter_at_the_box();
            recovery_tell_trouble();  // the box
            contours.cur_y = 101;
            recovery_write_now();
            recovery_tell_trouble();  // said already: no box, no wait
            std::filesystem::create_directory(folder);
            recovery_write_now();  // a write that succeeds
            std::filesystem::remove_all(folder);
            contours.cur_y = 102;
            recovery_write_now();
            enter_at_the_box();
            recovery_tell_trouble();  // failing again: the box again
        } catch (const std::exception&) {
            _exit(5);  // a box waited for an Enter the test did not give
        }
        set_host(nullptr);
        _exit(boxes == 2 && host.steps.empty() ? 0 : 4);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RecoveryPoll, SignalWritesAtOnceWhatTheSecondWouldHoldBack) {
    test_support::TempDir dir("glyphed-poll");
    // The child inherits a copy of any unflushed output, which could then be printed twice.
    fflush(nullptr);
    pid_t pid = fork();
    // The child reports through its exit status: 3 when recovery could not start, 4 when the last
    // poll returned instead of ending the process.
    if (pid == 0) {
        reset_model();
        std::string reason;
        if (!recovery_start(dir.str(), reason)) _exit(3);
        // Must precede raise: by default SIGHUP kills the process, and WIFEXITED in the parent
        // would be false.
        install_quit_signal_handlers();
        contours.cur_y = 100;
        recovery_tick();  // written: the first change
        contours.cur_y = 101;
        recovery_tick();  // within the second: held back
        editor_poll();    // no signal yet: nothing
        raise(SIGHUP);
        editor_poll();  // writes and ends
        _exit(4);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    // Once the child is reaped its files no longer change, so the folder can be read.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        // Other files in the folder, such as a lock file, do not count.
        if (e.path().extension() != ".rec") continue;
        ++files;
        const std::string text = headless::read_file(e.path().string());
        std::vector<uint8_t> bytes(text.begin(), text.end());
        RecoverySnapshot s;
        std::string reason;
        ASSERT_TRUE(decode_recovery(bytes.data(), bytes.size(), s, reason)) << reason;
        // 100 was written by the first tick; 101 shows that the held-back change reached the file.
        EXPECT_EQ(s.cur_y, 101);
    }
    // Without this count an empty folder would pass, as the loop body would never run.
    EXPECT_EQ(files, 1);
}

}  // namespace
