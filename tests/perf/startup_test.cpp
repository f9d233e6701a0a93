// The headless launcher starts without SDL2: the loader's own log of the
// libraries it opens (LD_DEBUG=libs) names neither SDL2 nor the libraries
// that come with it. The window host, which opens SDL2 when a window opens,
// is run by the platform tests under SDL's dummy driver.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

TEST(Startup, HeadlessLauncherLoadsNoWindowLibraries) {
    const test_support::TempDir temp("glyphed-startup");
    const std::string dir = temp.str();
    const std::string script = dir + "/empty.script";
    headless::write_file(script, "");
    const headless::RunResult r = headless::run_program(
        GLYPHED_BIN, {"--headless", "--script", script}, dir, 60, {"LD_DEBUG=libs"});
    EXPECT_EQ(r.status, 3) << r.err;  // the script ends at the first wait for input
    // The log is there (unless the launcher is fully static, when no loader
    // runs at all) and lists the C library it did open.
    if (r.err.find("find library=") != std::string::npos) {
        EXPECT_NE(r.err.find("libc.so.6"), std::string::npos);
    }
    for (const char* lib : {"libSDL2", "libX11", "libasound", "libpulse", "libwayland"})
        EXPECT_EQ(r.err.find(lib), std::string::npos) << lib << " loaded:\n" << r.err;
#ifndef __SANITIZE_ADDRESS__
    // The sanitizer build links the C++ library and libpng dynamically.
    for (const char* lib : {"libstdc++", "libpng"})
        EXPECT_EQ(r.err.find(lib), std::string::npos) << lib << " loaded:\n" << r.err;
#endif
}

}  // namespace
