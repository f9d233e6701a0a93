// glyphed-tool: the editor's algorithms on the command line.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/signals.h"
#include "tool/tool.h"

namespace {
std::vector<ToolCommand>& commands() {
    static std::vector<ToolCommand> list;
    return list;
}

void print_usage(FILE* out) {
    std::fprintf(out, "usage: glyphed-tool COMMAND ...\n");
    for (const ToolCommand& c : commands()) {
        // Every usage line of a command, each behind the program name.
        const char* line = c.usage;
        while (*line) {
            const char* end = std::strchr(line, '\n');
            size_t len = end ? size_t(end - line) : std::strlen(line);
            std::fprintf(out, "  glyphed-tool %.*s\n", int(len), line);
            line += len + (end ? 1 : 0);
        }
    }
}
}  // namespace

void register_tool_command(const ToolCommand& command) { commands().push_back(command); }

int main(int argc, char** argv) {
    // The editor's console diagnostics must not mix with the tool's output.
    console_set_stream(stderr);
    // A file size limit (ulimit -f) makes a write fail with a message.
    ignore_file_size_signal();
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        print_usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const ToolCommand& c : commands())
        if (!std::strcmp(argv[1], c.name)) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "glyphed-tool: unknown command '%s'\n", argv[1]);
    print_usage(stderr);
    return 2;
}
