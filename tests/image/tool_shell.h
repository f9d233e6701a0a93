// glyphed-tool run through the shell with the arguments as one string (so a
// test may redirect or pipe): its exit status and what it wrote on
// standard error, kept in err_file.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/bmp_fixtures.h"

namespace tool_shell {

struct ToolResult {
    int status;
    std::string err;
};

inline std::string quote(const std::string& s) { return "'" + s + "'"; }

inline ToolResult run(const std::string& args, const std::string& err_file) {
    const std::string cmd =
        quote(GLYPHED_TOOL_BIN) + " " + args + " >/dev/null 2>" + quote(err_file);
    const int raw = std::system(cmd.c_str());
    const auto err = bmp_fixtures::read_file(err_file);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(err.begin(), err.end())};
}

}  // namespace tool_shell
