// Shared pieces of the font file tests: a scratch folder, library set-up and
// little-endian reads of file bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "fontfile/font_store.h"
#include "fontfile/layout.h"
#include "model/model.h"
#include "support/temp_dir.h"

namespace font_test {

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint16_t word_at(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint16_t(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

// Slot n gets count points whose bytes follow a pattern of the slot number,
// so misplaced data shows.
inline void set_slot(int n, int count) {
    uint8_t* slot = library_slot(n);
    std::memset(slot, 0, SLOT_SIZE);
    slot[0] = uint8_t(count);
    for (int i = 0; i < count; ++i) {
        slot[1 + 3 * i] = uint8_t(i % 4);
        slot[2 + 3 * i] = uint8_t(n * 20 + i);
        slot[3 + 3 * i] = uint8_t(200 - n * 10 - i);
    }
}

// Library of the given slot sizes, lib_count = their number.
inline void set_library(std::initializer_list<int> counts) {
    reset_model();
    int n = 0;
    for (int c : counts) set_slot(++n, c);
    library.lib_count = int16_t(n);
}

inline std::vector<uint8_t> slot_points(int n) {
    const uint8_t* slot = library_slot(n);
    return std::vector<uint8_t>(slot + 1, slot + 1 + 3 * slot[0]);
}

// A fresh scratch folder per test, removed afterwards.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = temp.str();
        ASSERT_FALSE(dir.empty());
        reset_model();
    }
    void TearDown() override {
        // A test may have taken the rights to the folder away.
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // A fresh font file at name; returns its host path.
    std::string fresh(const std::string& name = "foutline.e00") {
        bool created = false;
        std::string reason;
        std::string p = path(name);
        EXPECT_TRUE(create_font_file_if_missing(p, created, reason)) << reason;
        EXPECT_TRUE(created);
        return p;
    }
    test_support::TempDir temp{"glyphed_font"};
    std::string dir;
};

}  // namespace font_test
