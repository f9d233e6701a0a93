// Runs glyphed-tool with arguments and collects its exit status and output.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace font_test {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Arguments are quoted for the shell; stderr goes through a scratch file.
inline ToolRun run_tool_args(const std::string& scratch_dir, const std::vector<std::string>& args) {
    std::string command = std::string("'") + GLYPHED_TOOL_BIN + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    std::string err_file = scratch_dir + "/tool.stderr";
    command += " 2>'" + err_file + "'";
    ToolRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
    int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err_file);
    std::stringstream s;
    s << in.rdbuf();
    run.err = s.str();
    std::remove(err_file.c_str());
    return run;
}

inline ToolRun run_tool(const std::string& scratch_dir, std::initializer_list<std::string> args) {
    return run_tool_args(scratch_dir, std::vector<std::string>(args));
}

}  // namespace font_test
