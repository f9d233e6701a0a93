// glyphed-tool: the editor's algorithms on the command line.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "glyphed_version.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "tool/tool.h"

namespace {

std::vector<ToolCommand>& commands() {
    static std::vector<ToolCommand> list;
    return list;
}

const ToolCommand* current = nullptr;

// "Usage: glyphed-tool LINE" for the first line of a synopsis and
// "   or: glyphed-tool LINE" for the others (or each behind `indent`).
std::string usage_lines(const char* synopsis, const char* indent = nullptr) {
    std::string out;
    const char* prefix = indent ? indent : "Usage: ";
    for (const char* line = synopsis; *line;) {
        const char* end = std::strchr(line, '\n');
        const size_t len = end ? size_t(end - line) : std::strlen(line);
        out += prefix;
        out += "glyphed-tool ";
        out.append(line, len);
        out += '\n';
        prefix = indent ? indent : "   or: ";
        line += len + (end ? 1 : 0);
    }
    return out;
}

// Help starts with the synopsis (the command's own in place of CLI11's
// generic line) and the summary under it; --help-all gives each command's
// whole help under a heading of its own, which help2man turns into the
// manual page's sections.
class ToolFormatter : public CLI::Formatter {
  public:
    std::string make_usage(const CLI::App* app, std::string) const override {
        std::string usage;
        for (const ToolCommand& c : commands())
            if (app->get_name() == c.name) usage = usage_lines(c.synopsis);
        if (usage.empty())
            usage =
                "Usage: glyphed-tool COMMAND [OPTIONS] ...\n"
                "   or: glyphed-tool COMMAND --help\n";
        return usage + "\n" + app->get_description() + "\n";
    }
    std::string make_description(const CLI::App*) const override { return ""; }
    std::string make_expanded(const CLI::App* sub) const override {
        std::string out = "\n" + sub->get_name() + ":\n";
        const std::string help = make_help(sub, sub->get_name(), CLI::AppFormatMode::Normal);
        for (size_t at = 0; at < help.size();) {
            const size_t end = std::min(help.find('\n', at), help.size());
            if (end > at) out += "  " + help.substr(at, end - at);
            out += '\n';
            at = end + 1;
        }
        return out;
    }
};

// The line goes out in one write, so lines of processes sharing the stream
// do not mix.
void vreport(const char* format, va_list args) {
    std::string line = "glyphed-tool: ";
    if (current) line += std::string(current->name) + ": ";
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::string text(size_t(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(size_t(n));
        line += text;
    }
    line += '\n';
    std::fflush(stderr);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string overview() {
    std::string out = "Usage:\n";
    for (const ToolCommand& c : commands()) out += usage_lines(c.synopsis, "  ");
    return out;
}

}  // namespace

void register_tool_command(const ToolCommand& command) { commands().push_back(command); }

const char* tool_command_name() { return current ? current->name : "glyphed-tool"; }

int tool_fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
    return TOOL_FAILURE;
}

int tool_empty_result(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
    return TOOL_EMPTY_RESULT;
}

int tool_note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
    return 0;
}

// A warning is the line as it stands, without the error prefix.
int tool_warning(int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return status;
}

int tool_usage_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
    std::fputs(current ? usage_lines(current->synopsis).c_str() : overview().c_str(), stderr);
    return TOOL_USAGE_ERROR;
}

int main(int argc, char** argv) {
    // The editor's console diagnostics must not mix with the tool's output.
    console_set_stream(stderr);
    // A file size limit (ulimit -f) makes a write fail with a message.
    ignore_file_size_signal();

    CLI::App app{
        "The glyph editor's tracing, fitting, resampling and font files on the command "
        "line.",
        "glyphed-tool"};
    auto formatter = std::make_shared<ToolFormatter>();
    app.formatter(formatter);
    app.set_version_flag("--version", "glyphed-tool " GLYPHED_VERSION);
    app.require_subcommand(1);
    std::map<const CLI::App*, ToolRun> runs;
    std::map<const CLI::App*, const ToolCommand*> owners;
    // A run of one command declares that command only: scripts start the
    // tool once per glyph, and declaring every command's options costs
    // about as much as tracing a glyph. Help, --version and mistakes in the
    // first word see them all.
    const ToolCommand* named = nullptr;
    if (argc >= 2)
        for (const ToolCommand& c : commands())
            if (!std::strcmp(argv[1], c.name)) named = &c;
    for (const ToolCommand& c : commands()) {
        if (named && &c != named) continue;
        CLI::App* sub = app.add_subcommand(c.name, c.summary);
        sub->group("Commands");
        runs[sub] = c.setup(*sub);
        owners[sub] = &c;
    }
    // Added after the commands so that it shows only at the top.
    app.set_help_all_flag("--help-all", "Print the help of every command and exit");

    if (argc < 2) return tool_usage_error("a command is needed");
    if (argv[1][0] != '-') {
        bool known = false;
        for (const ToolCommand& c : commands()) known = known || !std::strcmp(argv[1], c.name);
        if (!known) return tool_usage_error("unknown command '%s'", argv[1]);
    } else if (!app.get_option_no_throw(argv[1])) {
        return tool_usage_error("unknown option '%s' (the command comes first)", argv[1]);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        if (!chosen.empty()) current = owners[chosen.front()];
        if (e.get_exit_code() == int(CLI::ExitCodes::Success)) return app.exit(e);
        return tool_usage_error("%s", e.what());
    }
    CLI::App* chosen = app.get_subcommands().front();
    current = owners[chosen];
    const int status = runs[chosen]();
    // Output that cannot be written (a full disk, a closed stream) is a
    // failure, unless the command has said so already.
    if (status != TOOL_FAILURE && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        return tool_fail("cannot write standard output: %s", std::strerror(errno));
    return status;
}
