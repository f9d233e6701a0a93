// glyphed-tool's command line: every command's help, the version, and the
// one form of a usage error.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "glyphed_version.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

// Runs the built glyphed-tool as a child program and checks its exit status and both output
// streams. The command names are read from the tool's own --help, so a newly listed command gets
// its help checked without an edit here, while usage errors come from a hand-written table of
// argument lists. Tests that could leave files behind run in a fresh temporary folder and require
// it to stay empty. Status 2 stands for a bad command line and status 1 for a well-formed one
// whose input cannot be read.
headless::RunResult tool(const std::vector<std::string>& args, const std::string& workdir = "") {
    return headless::run_program(GLYPHED_TOOL_BIN, args, workdir);
}

// The command names listed under "Commands:" in the tool's help.
std::vector<std::string> listed_commands() {
    // The exit status is not looked at: a failed run just gives an empty or short list, which the
    // caller has to notice.
    std::istringstream help(tool({"--help"}).out);
    std::vector<std::string> names;
    bool in_list = false;
    for (std::string line; std::getline(help, line);) {
        if (line == "Commands:") {
            in_list = true;
        } else if (in_list && line.size() > 2 && line.rfind("  ", 0) == 0) {
            // The name runs from column 2 to the next space: in "  dump  TEXT" that space is at 6,
            // so substr(2, 4) gives "dump". A line indented deeper than two spaces would give an
            // empty name, so each command must keep to one line.
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        } else if (in_list) {
            // The first line without the indent, a blank one included, ends the list, so indented
            // lines of later sections are not taken for commands.
            break;
        }
    }
    return names;
}

TEST(ToolCommandLine, EveryCommandHasHelpWithoutSideEffects) {
    const std::vector<std::string> names = listed_commands();
    // Guards the parsing above: with an empty list the loop below would run zero times and the
    // test would pass without checking a command.
    for (const char* known : {"convert", "dump", "export", "init-def", "resample", "trace"})
        EXPECT_NE(std::find(names.begin(), names.end(), known), names.end()) << known;

    const test_support::TempDir temp("glyphed-command-line");
    const std::string dir = temp.str();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Drive C is the working folder: init-def once wrote a kelm.def there
        // naming the folder "--help".
        const auto r = tool({name, "--help"}, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The space after the name keeps a longer command name that starts the same from matching.
        EXPECT_NE(r.out.find("Usage: glyphed-tool " + name + " "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("--help"), std::string::npos) << r.out;
        // The folder is shared by the whole loop, so a file left by one command also fails those
        // after it; the first name reported is the one to look at.
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << "files written by " << name << " --help";
    }
}

TEST(ToolCommandLine, VersionComesFromTheProject) {
    const auto r = tool({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "glyphed-tool " GLYPHED_VERSION "\n");
    // With an empty version the comparison above could still hold, both sides being "glyphed-tool
    // " and a newline.
    EXPECT_STRNE(GLYPHED_VERSION, "");
}

// Status 2, nothing on standard output, and "glyphed-tool: COMMAND: ..." then
// the command's usage on standard error.
TEST(ToolCommandLine, UsageErrorsHaveOneFormAndStatusTwo) {
    // None of the input files named here is created, so status 2 also shows that the arguments are
    // refused before a missing file is reported, which would give 1. Messages cut short after the
    // command name leave the wording free. The last three cases fail before a command is chosen
    // and so carry no command name.
    const struct {
        std::vector<std::string> args;
        const char* message;  // the start of the first line, after "glyphed-tool: "
    } cases[] = {
        {{"dump"}, "dump: FONTFILE is required"},
        {{"dump", "f.e00", "8801", "extra"}, "dump: "},
        {{"dump", "f.e00", "9185"}, "dump: CODE: '9185' is not a character code"},
        {{"dump", "f.e00", "--bogus"}, "dump: "},
        {{"trace"}, "trace: FILE is required"},
        {{"trace", "--fit", "-j", "0", "a.dm", "b.dm"}, "trace: --jobs: '0' is not a number"},
        {{"trace", "a.dm", "-j"}, "trace: "},
        {{"resample", "in.bmp", "--corners", "1,2,3", "-o", "x"}, "resample: --corners: '1,2,3'"},
        {{"resample", "in.bmp", "-o"}, "resample: "},
        {{"init-def"}, "init-def: FONT_DIR is required"},
        {{"init-def", "--drive", "CC=/tmp", "x"}, "init-def: --drive: wants L=DIR"},
        {{"init-def", ""}, "init-def: FONT_DIR: is empty"},
        {{"convert", "--matrix", "g.dm", "--face", "0", "--code", "8801"}, "convert: --face: '0'"},
        {{"convert", "--matrix", "g.dm", "--face", "1"}, "convert: --code is required"},
        {{"convert", "--face", "1", "--code", "8801"}, "convert: give --matrix or --image"},
        {{"convert", "--matrix", "g.dm", "--invert", "--face", "1", "--code", "8801"},
         "convert: --corners, --threshold, --invert and --perspective are for --image"},
        {{"resample", "in.png", "--threshold", "256", "-o", "x"}, "resample: --threshold: '256'"},
        {{"resample", "in.png", "--threshold", "Otsu", "-o", "x"}, "resample: --threshold: 'Otsu'"},
        {{"export", "f.e00", "8801"}, "export: give one of --svg and --glif"},
        {{"export", "f.e00", "--all"}, "export: --all needs --glif-dir DIR"},
        {{"export", "f.e00", "8801", "--glif", "a", "--unicode", "12G"}, "export: --unicode: "},
        {{"export", "f.e00", "8801", "--glif", "a", "--baseline", "08x"}, "export: --baseline: "},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"--fit", "trace", "a.dm"}, "unknown option '--fit'"},
        {{}, "a command is needed"},
    };
    const test_support::TempDir temp("glyphed-command-line");
    const std::string dir = temp.str();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = tool(c.args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // rfind from position 0 can match only at the start, so this asks whether standard error
        // begins with the message.
        EXPECT_EQ(r.err.rfind(std::string("glyphed-tool: ") + c.message, 0), 0u) << r.err;
        const size_t first_end = r.err.find('\n');
        // Must stop the test here: npos + 1 wraps to 0, and the next check would then look at the
        // start of the message instead of its second line.
        ASSERT_NE(first_end, std::string::npos) << r.err;
        EXPECT_EQ(r.err.compare(first_end + 1, 6, "Usage:"), 0) << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(dir));
    }
}

TEST(ToolCommandLine, NegativeBaselineIsAValue) {
    // A value that looks like an option is still taken by --baseline.
    const auto r =
        tool({"export", "/nonexistent/f.e00", "8801", "--glif", "a", "--baseline", "-5"});
    // Status 1 rather than 2 shows that -5 got through the argument checks and the run failed only
    // at the missing font file, which the message then names.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.rfind("glyphed-tool: export: /nonexistent/f.e00: ", 0), 0u) << r.err;
}

}  // namespace
