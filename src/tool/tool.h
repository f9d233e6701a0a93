// Commands of glyphed-tool. Each command lives in its own cmd_*.cpp and
// registers itself with GLYPHED_TOOL_COMMAND: a name, a one-line summary, the
// synopsis lines shown by --help and after a usage error, and a setup
// function that declares the command's options on its CLI11 subcommand and
// returns the function that runs it once the command line has parsed:
//
//   GLYPHED_TOOL_COMMAND(dump, "dump", "...", "dump FONTFILE [CODE]",
//                        [](CLI::App& cmd) -> ToolRun {
//       auto o = std::make_shared<DumpOptions>();
//       cmd.add_option("FONTFILE", o->file, "...")->required();
//       return [o] { return run_dump(*o); };
//   });
//
// Options are only stored while parsing; nothing is read or written before
// the run function starts, so --help never has a side effect. A run function
// returns 0, tool_fail(...), tool_usage_error(...), tool_empty_result(...) or
// tool_warning(...).
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

using ToolRun = std::function<int()>;

struct ToolCommand {
    const char* name;
    const char* summary;   // one line for the command list
    const char* synopsis;  // one or more lines, each without the program name
    ToolRun (*setup)(CLI::App& command);
};

void register_tool_command(const ToolCommand& command);

struct ToolCommandRegistration {
    explicit ToolCommandRegistration(const ToolCommand& command) { register_tool_command(command); }
};

#define GLYPHED_TOOL_COMMAND(id, name, summary, synopsis, setup) \
    static const ToolCommandRegistration tool_command_##id({name, summary, synopsis, setup})

// Exit statuses (the README has the table).
constexpr int TOOL_FAILURE = 1;
constexpr int TOOL_USAGE_ERROR = 2;
constexpr int TOOL_CUT_GLYPH = 3;  // convert saved fewer outlines than it traced
constexpr int TOOL_EMPTY_RESULT = 4;

// The name of the command being run ("glyphed-tool" before one is chosen).
const char* tool_command_name();

// "glyphed-tool: COMMAND: message" on standard error; returns TOOL_FAILURE
// (a file that cannot be read or written, bad content).
int tool_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same line followed by the command's synopsis; returns TOOL_USAGE_ERROR
// (options that conflict, found after parsing).
int tool_usage_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same line for a result that was written but holds nothing (no outline
// traced, a character without contours); returns TOOL_EMPTY_RESULT.
int tool_empty_result(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A note about a result being made (pieces left out, an empty glyph among
// others): the same line; returns 0.
int tool_note(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A warning about a result that was written (a glyph cut short): the line as
// it stands on standard error, without the "glyphed-tool: COMMAND: " prefix
// of errors; returns status.
int tool_warning(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));
