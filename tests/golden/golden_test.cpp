// The outlines glyphed-tool trace and trace --fit print (standard output
// only) for the fixture bitmaps and the CJK glyphs under tests/golden/glyphs,
// against the committed files tests/golden/trace/NAME.txt and
// tests/golden/fit/NAME.txt. GLYPHED_UPDATE_GOLDENS=1 build/tests/test_golden rewrites those files
// from the tool's output instead of comparing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "perf/perf_fixtures.h"
#include "support/glyph_fixtures.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path GOLDEN_DIR = fs::path(GLYPHED_SOURCE_DIR) / "tests" / "golden";

// A dot-matrix input: a committed file, or a bitmap drawn for the run.
struct Input {
    std::string name;
    fs::path file;
    void (*draw)(uint8_t* bm) = nullptr;
};

struct Golden {
    Input input;
    bool fit;
};
void PrintTo(const Golden& g, std::ostream* os) { *os << g.input.name << (g.fit ? " fit" : ""); }

std::vector<Golden> goldens() {
    std::vector<Input> inputs = {{"busy", fs::path(GLYPHED_SOURCE_DIR) / "examples" / "busy.dm"}};
    // The drawn fixtures; the busy glyph comes from its committed file above.
    for (const perf_test::Case& c : perf_test::cases())
        if (std::string(c.name) != "busy_glyph") inputs.push_back({c.name, {}, c.draw});
    std::vector<fs::path> glyphs;
    for (const auto& e : fs::directory_iterator(GOLDEN_DIR / "glyphs"))
        if (e.path().extension() == ".dm") glyphs.push_back(e.path());
    std::sort(glyphs.begin(), glyphs.end());
    for (const fs::path& p : glyphs) inputs.push_back({p.stem().string(), p});

    std::vector<Golden> all;
    for (bool fit : {false, true})
        for (const Input& in : inputs) all.push_back({in, fit});
    return all;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Line n (from 1) of text, cut to a readable length.
std::string line_of(const std::string& text, size_t n) {
    size_t start = 0;
    for (size_t i = 1; i < n && start != std::string::npos; ++i) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start >= text.size()) return "(no line)";
    const std::string line = text.substr(start, text.find('\n', start) - start);
    return line.size() > 160 ? line.substr(0, 160) + "..." : line;
}

// Where two texts part, for a failure message shorter than the outputs.
std::string first_difference(const std::string& want, const std::string& got) {
    const auto w = std::mismatch(want.begin(), want.end(), got.begin(), got.end()).first;
    const size_t line = size_t(std::count(want.begin(), w, '\n')) + 1;
    return "first difference on line " + std::to_string(line) +
           "\n  golden: " + line_of(want, line) + "\n  output: " + line_of(got, line);
}

class GoldenOutput : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenOutput, ToolPrintsTheCommittedOutlines) {
    const Golden& g = GetParam();
    test_support::TempDir dir("golden");
    ASSERT_FALSE(dir.path().empty());
    fs::path input = g.input.file;
    if (g.input.draw) {
        static uint8_t bm[glyph_fixtures::CELLS];
        g.input.draw(bm);
        input = dir.file("glyph.dm");
        ASSERT_TRUE(glyph_fixtures::write_matrix_file(input.string(), bm));
    }

    const std::string command = std::string("'") + GLYPHED_TOOL_BIN + "' trace " +
                                (g.fit ? "--fit " : "") + "'" + input.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    const fs::path golden = GOLDEN_DIR / (g.fit ? "fit" : "trace") / (g.input.name + ".txt");
    const char* update = std::getenv("GLYPHED_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        fs::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << out;
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; GLYPHED_UPDATE_GOLDENS=1 writes it";
    const std::string want = read_text(golden);
    EXPECT_TRUE(out == want) << golden << ": " << first_difference(want, out);
}

// Each committed output belongs to an input of the list above and each input
// has both outputs, so a fixture removed or added shows here.
TEST(GoldenFiles, MatchTheInputs) {
    std::vector<std::string> inputs, outputs[2];
    for (const Golden& g : goldens())
        if (!g.fit) inputs.push_back(g.input.name + ".txt");
    std::sort(inputs.begin(), inputs.end());
    EXPECT_GE(inputs.size(), 20u + 9u) << "the CJK glyphs and the drawn fixtures";
    for (int fit = 0; fit < 2; ++fit) {
        for (const auto& e : fs::directory_iterator(GOLDEN_DIR / (fit ? "fit" : "trace")))
            outputs[fit].push_back(e.path().filename().string());
        std::sort(outputs[fit].begin(), outputs[fit].end());
        EXPECT_EQ(outputs[fit], inputs) << (fit ? "fit" : "trace");
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenOutput, ::testing::ValuesIn(goldens()),
                         [](const ::testing::TestParamInfo<Golden>& param) {
                             std::string name =
                                 (param.param.fit ? "fit_" : "trace_") + param.param.input.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
