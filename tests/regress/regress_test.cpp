// Faults found by the fuzzing and the soak, one table entry each: the
// smallest session that showed the fault, run through the headless editor,
// and the state that must hold at its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fontfile/definition.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Finding {
    const char* what;
    bool definition_file;  // a kelm.def naming c:\fonts, with the folder
    const char* script;  // ends with "dump state.txt" at the wait that shows the fault, then leaves
    std::map<std::string, std::string> expected;  // dump fields
};

const std::vector<Finding> FINDINGS = {
    // fuzz_editor: after a save from the exit question that does not happen
    // (here: no definition file, so an error box), the editor went back to
    // editing with the pointer hidden. The exit question shows the pointer
    // again before the save, whose message boxes hide it when they close.
    {"pointer after a refused save at the exit question",
     false,
     "key s\nkey Enter\nkey q\nkey y\nkey Enter\ndump state.txt\nkey Alt+F4\nkey n\n",
     {{"pointer_shown", "1"}, {"lib_modified", "1"}}},
};

TEST(Regress, Findings) {
    for (const Finding& f : FINDINGS) {
        SCOPED_TRACE(f.what);
        const test_support::TempDir temp("glyphed-regress");
        const std::string dir = temp.str();
        ASSERT_FALSE(dir.empty());
        if (f.definition_file) {
            fs::create_directories(dir + "/fonts");
            FILE* def = std::fopen((dir + "/kelm.def").c_str(), "wb");
            ASSERT_TRUE(def);
            ASSERT_TRUE(write_definition_file(def, "c:\\fonts"));
            std::fclose(def);
        }
        const headless::RunResult r =
            headless::run_script(f.script, {"--drive", "C=" + dir}, dir, 60);
        EXPECT_EQ(r.status, 0) << r.err;
        auto d = headless::parse_dump(dir + "/state.txt");
        for (const auto& [name, value] : f.expected) EXPECT_EQ(d[name], value) << name;
    }
}

}  // namespace
