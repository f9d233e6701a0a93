// scripts/check-includes: the include cycles and the includes into a folder
// above that it reports, on small trees of its own and on src/ itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Built on the source folder compiled into the test, so the script is found whatever the working
// directory is.
const std::string SCRIPT = std::string(GLYPHED_SOURCE_DIR) + "/scripts/check-includes";

struct Result {
    // Stays -1 when the pipe or the fork fails or the child ends by a signal. No test expects -1,
    // so such a run cannot pass as a result of the script.
    int status = -1;
    std::string output;
};

// The script's exit status and what it printed (standard output and error).
Result check(const std::string& src) {
    Result r;
    int out[2];
    if (pipe(out) != 0) return r;
    // A failed fork returns -1 and takes the parent's path: the read ends at once, and the pid > 0
    // test below keeps waitpid from being called with -1, which would wait for any child.
    const pid_t pid = fork();
    if (pid == 0) {
        // Both streams go into the one pipe, so an error message from Python also ends up in
        // output and breaks the exact comparisons. The original descriptors can be closed
        // afterwards, since 1 and 2 keep the pipe open.
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        execl("/usr/bin/python3", "python3", SCRIPT.c_str(), src.c_str(), nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and stream buffers the
        // child inherited from the test program, which exit would run and flush a second time.
        _exit(127);
    }
    // The parent has to give up its own write end before reading: while any write end is open,
    // read waits for more instead of returning 0.
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) r.output.append(buffer, size_t(n));
    close(out[0]);
    // The child is waited for only after its output is read to the end. The other way round, a
    // report larger than the pipe's buffer would block the child in its write and the parent in
    // waitpid.
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

using Tree = std::vector<std::pair<std::string, std::string>>;  // path, content

void write_tree(const std::filesystem::path& root, const Tree& tree) {
    for (const auto& [path, content] : tree) {
        // Paths are relative to root and may be several folders deep. The temporary stream on the
        // next line closes at the end of its statement, so each file is complete before the script
        // starts.
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path) << content;
    }
}

TEST(CheckIncludes, SourceTreeHasNoCycleAndNoIncludeFromBelow) {
    const Result r = check(std::string(GLYPHED_SOURCE_DIR) + "/src");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
}

TEST(CheckIncludes, ReportsCyclesAndIncludesIntoALayerAbove) {
    struct Case {
        const char* name;
        Tree tree;
        std::vector<std::string> reported;  // each a line of the report; none: clean
    };
    // The expected lines follow the script's own order, not the tree's: fontfile/ is written last
    // in its tree but reported second. A unit is the path without its extension, and the number
    // after a file name is the line of the include, so the leading blank line in core/c.cpp makes
    // it 2. A cycle names its first unit again at the end.
    const std::vector<Case> cases = {
        {"a header and its source are one unit",
         {{"core/a.h", "#pragma once\n"}, {"core/a.cpp", "#include \"core/a.h\"\n"}},
         {}},
        {"a chain is no cycle",
         {{"core/a.cpp", "#include \"core/b.h\"\n"},
          {"core/b.h", "#include \"core/c.h\"\n"},
          {"core/c.h", ""}},
         {}},
        {"two units through their sources",
         {{"image/p.h", ""},
          {"image/p.cpp", "#include \"image/p.h\"\n#include \"image/q.h\"\n"},
          {"image/q.h", ""},
          {"image/q.cpp", "#include \"image/p.h\"\n"}},
         {"include cycle: image/p -> image/q (image/p.cpp:2) -> image/p (image/q.cpp:1)"}},
        {"a ring of three",
         {{"core/a.h", "#include \"core/b.h\"\n"},
          {"core/b.h", "#include \"core/c.h\"\n"},
          {"core/c.cpp", "\n#include \"core/a.h\"\n"},
          {"core/c.h", ""}},
         {"include cycle: core/a -> core/b (core/a.h:1) -> core/c (core/b.h:1) -> core/a "
          "(core/c.cpp:2)"}},
        {"a folder of no layer",
         {{"widgets/w.cpp", ""}, {"core/c.cpp", ""}},
         {"widgets/: a folder of no layer (give it one in scripts/check-includes)"}},
        {"generated headers are not followed",
         {{"texts/t.cpp", "#include \"texts/texts.h\"\n"}},
         {}},
        {"algorithms may include the model, the platform and each other",
         {{"fit/f.cpp",
           "#include \"model/m.h\"\n#include \"render/r.h\"\n#include \"platform/s.h\"\n"},
          {"model/m.h", ""},
          {"render/r.h", ""},
          {"platform/s.h", ""}},
         {}},
        {"commands and the ui may include the algorithms",
         {{"core/commands/c.cpp", "#include \"fit/f.h\"\n#include \"ui/u.h\"\n"},
          {"ui/u.h", "#include \"image/i.h\"\n"},
          {"fit/f.h", ""},
          {"image/i.h", ""}},
         {}},
        {"algorithm and format folders include nothing of ui, input or core",
         {{"fit/f.cpp", "#include \"ui/u.h\"\n"},
          {"image/i.cpp", "#include \"input/k.h\"\n"},
          {"pipeline/p.cpp", "#include \"core/commands/c.h\"\n"},
          {"fontfile/w.h", "#pragma once\n#include \"core/c.h\"\n"},
          {"ui/u.h", ""},
          {"input/k.h", ""},
          {"core/c.h", ""},
          {"core/commands/c.h", ""}},
         {"fit/f.cpp:1: fit/ includes ui/u.h", "fontfile/w.h:2: fontfile/ includes core/c.h",
          "image/i.cpp:1: image/ includes input/k.h",
          "pipeline/p.cpp:1: pipeline/ includes core/commands/c.h"}},
        {"the ui, input, model and platform include nothing above them",
         {{"model/m.cpp", "#include \"render/r.h\"\n"},
          {"platform/p.cpp", "#include \"model/m.h\"\n"},
          {"ui/u.cpp", "#include \"input/k.h\"\n#include \"core/c.h\"\n"},
          {"input/k.cpp", "#include \"tool/t.h\"\n"},
          {"render/r.h", ""},
          {"model/m.h", ""},
          {"input/k.h", ""},
          {"core/c.h", ""},
          {"tool/t.h", ""}},
         {"input/k.cpp:1: input/ includes tool/t.h", "model/m.cpp:1: model/ includes render/r.h",
          "platform/p.cpp:1: platform/ includes model/m.h", "ui/u.cpp:2: ui/ includes core/c.h"}},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so no file of an earlier tree can add to the next report.
        test_support::TempDir dir("check_includes");
        // With an empty root the paths in write_tree would be relative, and the tree would be
        // written into the working directory.
        ASSERT_FALSE(dir.str().empty());
        write_tree(dir.path(), c.tree);
        const Result r = check(dir.str());
        std::string expected;
        // The whole output is compared, so an extra line fails the case just as a missing one
        // does; a case with nothing to report expects no output at all.
        for (const std::string& line : c.reported) expected += line + "\n";
        EXPECT_EQ(r.output, expected) << c.name;
        EXPECT_EQ(r.status, c.reported.empty() ? 0 : 1) << c.name;
    }
}

}  // namespace
