// glyphed-tool init-def: a definition file naming the font directory.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fontfile/definition.h"
#include "platform/files.h"
#include "tool/options.h"
#include "tool/tool.h"

namespace {

// Writes the font directory into the definition file and prints the host path it went to.
// run_init_def applies the drive mappings, checks the directory's length, translates the DOS name
// DEFINITION_FILE to a host path and stores the file there.
struct InitDefOptions {
    std::vector<std::string> drives;
    std::string font_dir;
};

int run_init_def(const InitDefOptions& o) {
    // Comes before dos_to_host_path, which needs the mappings in place to find the right host
    // folder.
    map_drives(o.drives);
    // A name of exactly FONT_DIR_FIELD_SIZE - 1 characters is still accepted; a longer one is
    // refused and not cut short.
    if (o.font_dir.size() > size_t(FONT_DIR_FIELD_SIZE - 1))
        return tool_fail("the font directory '%s' is longer than %d characters", o.font_dir.c_str(),
                         FONT_DIR_FIELD_SIZE - 1);
    std::string host;
    if (!dos_to_host_path(DEFINITION_FILE, host))
        return tool_fail("%s cannot be mapped to a host file", DEFINITION_FILE);
    std::string reason;
    if (!store_definition_file(host, o.font_dir.c_str(), reason))
        return tool_fail("cannot write %s: %s", host.c_str(), reason.c_str());
    std::printf("%s\n", host.c_str());
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(init_def, "init-def",
                     "Write the definition file (kelm.def) naming the font directory",
                     "init-def [--drive L=DIR ...] FONT_DIR", [](CLI::App& cmd) -> ToolRun {
                         auto o = std::make_shared<InitDefOptions>();
                         add_drive_option(cmd, o->drives);
                         cmd.add_option("FONT_DIR", o->font_dir,
                                        "The font directory as the editor names it (a DOS path)")
                             ->required()
                             ->type_name("")
                             ->check(
                                 [](const std::string& v) { return v.empty() ? "is empty" : ""; });
                         // The closure shares ownership of the options, which the parser fills in
                         // after this lambda has returned.
                         return [o] { return run_init_def(*o); };
                     });
