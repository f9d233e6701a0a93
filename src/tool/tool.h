// Commands of glyphed-tool. Each command file registers itself with
// GLYPHED_TOOL_COMMAND; main() dispatches on the first argument.
#pragma once

struct ToolCommand {
    const char* name;
    const char* usage;                  // one or more lines, without the program name
    int (*run)(int argc, char** argv);  // argv[0] is the command name
};

void register_tool_command(const ToolCommand& command);

struct ToolCommandRegistration {
    explicit ToolCommandRegistration(const ToolCommand& command) { register_tool_command(command); }
};

#define GLYPHED_TOOL_COMMAND(id, name, usage, fn) \
    static const ToolCommandRegistration tool_command_##id({name, usage, fn})
