// The generated texts against the table: every text holds the bytes the
// iconv program makes of the UTF-8 table, and the generator refuses what it
// cannot convert. (The header's static_asserts check the same bytes in every
// compiler that builds the editor, the clang fuzz build included.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "texts/texts.h"

namespace {

// Standard output of a shell command and its exit status.
std::pair<std::string, int> run(const std::string& command) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return {"", -1};
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string unquote(const std::string& s) {
    std::string out;
    for (size_t i = s.find('"') + 1; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\') ++i;
        out += s[i];
    }
    return out;
}

// The table converted as a whole by iconv, read as (name, bytes) in order;
// list items are named NAME[i]. GB2312 keeps ASCII as it is and its
// two-byte characters never contain a quote or a backslash.
std::vector<std::pair<std::string, std::string>> table_in_gb2312() {
    const auto [converted, status] =
        run("iconv -f UTF-8 -t GB2312 '" GLYPHED_SOURCE_DIR "/src/texts/texts.txt'");
    EXPECT_EQ(status, 0);
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream lines(converted);
    std::string line, list;
    int item = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == ' ') {
            out.emplace_back(list + "[" + std::to_string(item++) + "]", unquote(line));
        } else if (line.find("[]") != std::string::npos) {
            list = line.substr(0, line.find("[]"));
            item = 0;
        } else {
            out.emplace_back(line.substr(0, line.find(' ')), unquote(line));
        }
    }
    return out;
}

TEST(Texts, EveryTextHoldsTheBytesIconvMakesOfTheTable) {
    const auto table = table_in_gb2312();
    ASSERT_EQ(table.size(), std::size(texts::all_texts));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(texts::all_texts[i].name, table[i].first);
        EXPECT_EQ(std::string(texts::all_texts[i].text), table[i].second) << table[i].first;
    }
    // Spot checks in bytes: a GB2312 pair, and ASCII as it is.
    EXPECT_EQ(std::string(texts::RESTORE_BUTTON), "\xBB\xD6\xB8\xB4");
    EXPECT_EQ(std::string(texts::FILE_MENU_ITEMS[std::size(texts::FILE_MENU_ITEMS) - 1]).substr(4),
              "    Alt_F4");
}

// The one way to write a text: no string literal in the editor's sources
// holds a byte outside ASCII (comments may).
TEST(Texts, NoSourceLiteralHoldsAByteOutsideAscii) {
    std::vector<std::string> offenders;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(GLYPHED_SOURCE_DIR "/src")) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || (!path.ends_with(".cpp") && !path.ends_with(".h")))
            continue;
        std::stringstream buffer;
        buffer << std::ifstream(path, std::ios::binary).rdbuf();
        const std::string src = buffer.str();
        for (size_t i = 0; i < src.size(); ++i) {
            if (src.compare(i, 2, "//") == 0) {
                i = src.find('\n', i);
                if (i == std::string::npos) break;
            } else if (src.compare(i, 2, "/*") == 0) {
                i = src.find("*/", i + 2);
                if (i == std::string::npos) break;
                ++i;
            } else if (src[i] == '\'' || src[i] == '"') {
                const char quote = src[i];
                const size_t start = i;
                for (++i; i < src.size() && src[i] != quote; ++i)
                    if (src[i] == '\\') ++i;
                for (size_t k = start; k < i && k < src.size(); ++k)
                    if (static_cast<unsigned char>(src[k]) >= 0x80) {
                        offenders.push_back(path.substr(path.rfind("/src/") + 1) + ": " +
                                            src.substr(start, i - start + 1));
                        break;
                    }
            }
        }
    }
    EXPECT_TRUE(offenders.empty()) << "write these in src/texts/texts.txt:\n"
                                   << testing::PrintToString(offenders);
}

// The generator on small tables: what it writes, and what it refuses.
TEST(Texts, GeneratorEscapesEveryByteAndRefusesBadTables) {
    const std::string dir = std::string(GLYPHED_BIN).substr(0, std::string(GLYPHED_BIN).rfind('/'));
    const std::string gen = dir + "/glyphed_textgen";
    const test_support::TempDir folder("glyphed_texts");
    ASSERT_FALSE(folder.path().empty());
    const std::string table = folder.file("t.txt"), header = folder.file("t.h");
    auto generate = [&](const std::string& text) {
        std::ofstream(table) << text;
        std::remove(header.c_str());
        return run("'" + gen + "' '" + table + "' '" + header + "' 2>/dev/null").second;
    };
    ASSERT_EQ(generate("# a comment\n\nA \"q\\\"uote\\\\ ?? \xE6\x81\xA2\xE5\xA4\x8D\"\nL[]\n    "
                       "\"x\"\n\t\"y\"\n"),
              0);
    std::stringstream written;
    written << std::ifstream(header).rdbuf();
    EXPECT_NE(written.str().find("inline constexpr char A[] = \"q\\\"uote\\\\ \\077\\077 "
                                 "\\273\\326\\270\\264\";"),
              std::string::npos)
        << written.str();
    EXPECT_NE(
        written.str().find("inline constexpr const char* L[] = {\n    \"x\",\n    \"y\",\n};"),
        std::string::npos);

    const struct {
        const char* why;
        const char* table;
    } refused[] = {
        {"a character outside GB2312", "A \"\xE2\x82\xAC\"\n"},
        {"a name defined twice", "A \"a\"\nA \"b\"\n"},
        {"an item outside a list", "A \"a\"\n    \"b\"\n"},
        {"an unterminated text", "A \"a\n"},
        {"text after the closing quote", "A \"a\" b\n"},
        {"a lower-case name", "a \"a\"\n"},
        {"a name without a text", "A\n"},
    };
    for (const auto& c : refused) EXPECT_EQ(generate(c.table), 1) << c.why;
}

}  // namespace
