// glyphed-tool trace with many inputs prints exactly what one run per input
// prints, one after the other: standard output and standard error each in
// input order, status 1 when any input failed, whatever the number of
// workers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "perf/perf_fixtures.h"
#include "support/glyph_fixtures.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

using namespace perf_test;
namespace fs = std::filesystem;

class Batch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = tmp.str();
        // Every fixture, a missing file, a short one and a folder among them,
        // and the first fixture once more at the end.
        for (const Case& c : cases()) {
            c.draw(glyph.glyph_bitmap);
            const std::string path = dir + "/" + c.name + ".dm";
            ASSERT_TRUE(glyph_fixtures::write_matrix_file(path, glyph.glyph_bitmap));
            good.push_back(path);
        }
        headless::write_file(dir + "/short.dm", "abc");
        fs::create_directories(dir + "/folder.dm");
        inputs = good;
        inputs.insert(inputs.begin() + 2, dir + "/missing.dm");
        inputs.insert(inputs.begin() + 5, dir + "/short.dm");
        inputs.insert(inputs.begin() + 7, dir + "/folder.dm");
        inputs.push_back(good[0]);
    }

    static headless::RunResult trace(const std::vector<std::string>& options,
                                     const std::vector<std::string>& files) {
        std::vector<std::string> args = {"trace"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), files.begin(), files.end());
        return headless::run_program(GLYPHED_TOOL_BIN, args);
    }
    // What one run per input prints, concatenated, and whether any failed.
    static headless::RunResult one_by_one(const std::vector<std::string>& options,
                                          const std::vector<std::string>& files) {
        headless::RunResult all;
        all.status = 0;
        for (const std::string& f : files) {
            const headless::RunResult r = trace(options, {f});
            all.out += r.out;
            all.err += r.err;
            if (r.status != 0) all.status = 1;
        }
        return all;
    }

    test_support::TempDir tmp;
    std::string dir;
    std::vector<std::string> good, inputs;
};

TEST_F(Batch, PrintsTheOneByOneRunsInInputOrder) {
    for (const std::vector<std::string>& fit : {std::vector<std::string>{}, {"--fit"}}) {
        const headless::RunResult want = one_by_one(fit, inputs);
        ASSERT_EQ(want.status, 1);
        ASSERT_NE(want.err.find("out of aword range\n\a"), std::string::npos);
        for (const char* jobs : {"", "1", "3", "64"}) {
            SCOPED_TRACE(testing::Message()
                         << (fit.empty() ? "trace" : "trace --fit") << " -j " << jobs);
            std::vector<std::string> options = fit;
            if (*jobs) options.insert(options.end(), {"-j", jobs});
            const headless::RunResult r = trace(options, inputs);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out == want.out) << "standard output differs";
            EXPECT_TRUE(r.err == want.err) << r.err;
        }
    }
    // All inputs good: status 0.
    const headless::RunResult r = trace({"--fit", "-j", "4"}, good);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == one_by_one({"--fit"}, good).out);
}

TEST_F(Batch, BadJobCountsAndNoInputAreUsageErrors) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-j", "0", good[0]}, {"-j", "x", good[0]}, {"-j"}, {"--fit"}, {}}) {
        const headless::RunResult r = trace(args, {});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("glyphed-tool trace [--fit] [-j N]"), std::string::npos) << r.err;
    }
}

}  // namespace
