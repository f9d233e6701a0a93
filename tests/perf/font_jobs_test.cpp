// glyphed-tool font with its sources read and traced by several workers
// builds exactly what one process builds: the same UFO files byte for byte,
// the same messages, and the same first error with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every file and folder below root, by its path relative to root: its
// permission bits and a file's bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string& entry = files[fs::relative(e.path(), root).string()];
        entry = std::to_string(int(fs::symlink_status(e.path()).permissions())) + "\n";
        if (e.is_regular_file()) entry += headless::read_file(e.path().string());
    }
    return files;
}

// Nothing but the UFO itself beside it: no folder of an update left.
void expect_nothing_beside(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
}

class FontJobs : public ::testing::Test {
  protected:
    void SetUp() override {
        const fs::path glyphs = fs::path(GLYPHED_SOURCE_DIR) / "tests" / "golden" / "glyphs";
        std::vector<fs::path> dms;
        for (const auto& e : fs::directory_iterator(glyphs))
            if (e.path().extension() == ".dm") dms.push_back(e.path());
        std::sort(dms.begin(), dms.end());
        dms.push_back(fs::path(GLYPHED_SOURCE_DIR) / "examples" / "busy.dm");
        for (size_t i = 0; i < dms.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/u%04X.dm", unsigned(0x4E00 + i));
            fs::copy_file(dms[i], dir.str() + name);
            sources.push_back(dir.str() + name);
        }
    }

    headless::RunResult font(const std::vector<std::string>& srcs, const std::string& out,
                             const char* jobs, bool fit) {
        std::vector<std::string> args = {"font"};
        args.insert(args.end(), srcs.begin(), srcs.end());
        args.insert(args.end(), {"-o", out, "-j", jobs});
        if (fit) args.push_back("--fit");
        return headless::run_program(GLYPHED_TOOL_BIN, args);
    }

    test_support::TempDir dir{"glyphed-font-jobs"};
    std::vector<std::string> sources;
};

TEST_F(FontJobs, WorkersBuildTheSameUfo) {
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "--fit" : "no fit");
        const std::string one = dir.str() + (fit ? "/one-fit.ufo" : "/one.ufo");
        const std::string many = dir.str() + (fit ? "/many-fit.ufo" : "/many.ufo");
        const headless::RunResult a = font(sources, one, "1", fit);
        const headless::RunResult b = font(sources, many, "4", fit);
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(b.err, a.err);
        const auto ta = tree(one), tb = tree(many);
        EXPECT_GT(ta.size(), sources.size());
        EXPECT_TRUE(ta == tb) << "the UFOs differ";
    }
    expect_nothing_beside(dir.str());
}

TEST_F(FontJobs, GlyphFilesOfClashingNamesAsOneProcessNamesThem) {
    // Names of one file name (a*b, a?b, a:b), of file names that differ only
    // in case (A and a_, B and b_), and .notdef given to a source; the
    // workers write their files at once.
    const char* names[] = {"a*b", "A", "a?b", "B", "a_", "a:b", "b_", ".notdef"};
    std::string map;
    for (size_t i = 0; i < std::size(names); ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "%s U+%04X %s\n", sources[i].c_str(), unsigned(0x4E00 + i),
                      names[i]);
        map += line;
    }
    headless::write_file(dir.str() + "/names.map", map);
    std::vector<std::string> srcs = sources;
    srcs.insert(srcs.end(), {"--map", dir.str() + "/names.map"});
    const std::string one = dir.str() + "/one.ufo", many = dir.str() + "/many.ufo";
    const headless::RunResult a = font(srcs, one, "1", false);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(font(srcs, many, "4", false).status, 0);
    const auto ta = tree(one);
    EXPECT_TRUE(ta.count("glyphs/a_b000000000000002.glif")) << "no clash to sort out";
    EXPECT_TRUE(ta == tree(many)) << "the UFOs differ";
}

TEST_F(FontJobs, TheFirstErrorInSourceOrderWinsAndNothingIsWritten) {
    // A glyph of a code point already taken, then a file that is no source.
    std::vector<std::string> srcs = sources;
    fs::copy_file(sources[3], dir.str() + "/again.dm");
    headless::write_file(dir.str() + "/map", dir.str() + "/again.dm U+4E01\n");
    headless::write_file(dir.str() + "/u5000.dm", "short");
    srcs.insert(srcs.begin() + 10, dir.str() + "/again.dm");
    srcs.insert(srcs.begin() + 15, dir.str() + "/u5000.dm");
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string out = dir.str() + "/bad" + jobs + ".ufo";
        std::vector<std::string> args = srcs;
        args.insert(args.end(), {"--map", dir.str() + "/map"});
        const headless::RunResult r = font(args, out, jobs, false);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("again.dm: U+4E01 is also the code point of"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("u5000.dm"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    expect_nothing_beside(dir.str());
}

}  // namespace
