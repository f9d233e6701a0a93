// The glyphed launcher: picks the host (window, or a headless script), maps
// the drives, and runs the editor.
#include <filesystem>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/commands/font_glyph_open.h"
#include "core/commands/ufo_glyph.h"
#include "core/editor.h"
#include "core/invariants.h"
#include "core/recovery_session.h"
#include "core/state_dump.h"
#include "fontsource/font_glyph.h"
#include "image/picture.h"
#include "platform/checked_open.h"
#include "platform/display_lost.h"
#include "platform/files.h"
#include "platform/host_headless.h"
#include "platform/host_window.h"
#include "platform/launch_options.h"
#include "platform/mouse_driver.h"
#include "platform/signals.h"

namespace {
// The crash recovery file: always with a window, headless only when a
// folder is given. Without one the editor runs on, with a warning.
void start_recovery(const LaunchOptions& opt) {
    std::string dir = opt.recovery_dir;
    if (dir.empty() && !opt.headless) dir = default_recovery_dir();
    if (dir.empty()) return;
    std::string reason;
    if (!recovery_start(dir, reason))
        std::fprintf(stderr, "glyphed: no crash recovery: %s\n", reason.c_str());
}
}  // namespace

int main(int argc, char** argv) {
    // A file size limit makes a save fail with a message, not kill the editor.
    ignore_file_size_signal();
    LaunchOptions opt;
    std::string error;
    if (!parse_launch_options(argc, argv, opt, error)) {
        std::fprintf(stderr, "glyphed: %s\n%s\n", error.c_str(), LAUNCH_USAGE);
        return 2;
    }
    if (opt.help) {
        std::fputs(launch_help().c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("%s\n", launch_version().c_str());
        return 0;
    }

    files_reset_drives();
    for (const auto& [letter, dir] : opt.drives) {
        struct stat sb;
        if (stat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) {
            std::fprintf(stderr, "glyphed: --drive %c=%s: no such folder\n", letter, dir.c_str());
            return 2;
        }
        files_map_drive(letter, dir);
    }
    editor_picture_options().threshold = opt.threshold;
    editor_picture_options().invert = opt.invert;
    editor_picture_perspective() = opt.perspective;
    std::error_code folder_error;
    if (!opt.file.empty() && std::filesystem::is_directory(opt.file, folder_error)) {
        // A UFO folder and the code point of its glyph.
        const std::optional<uint32_t> cp = parse_glyph_code(opt.code);
        if (!cp) {
            std::fprintf(stderr,
                         "glyphed: %s: a UFO folder needs the glyph's code, U+XXXX or a "
                         "GB2312 code\n%s\n",
                         opt.file.c_str(), LAUNCH_USAGE);
            return 2;
        }
        set_startup_ufo_glyph(opt.file, *cp);
    } else if (!opt.file.empty()) {
        // As the open dialogs take it: a FIFO or device is refused, not waited on.
        FILE* f = open_checked(opt.file, ANY_SIZE, error);
        if (!f) {
            std::fprintf(stderr, "glyphed: %s: %s\n", opt.file.c_str(), error.c_str());
            return 2;
        }
        std::fclose(f);
        set_startup_file(opt.file);
    }
    if (!opt.font_glyph.empty()) {
        // A family or character that is not there is the editor's to say;
        // what is no character at all is a bad option.
        std::optional<uint32_t> cp = parse_character(opt.font_glyph[1]);
        if (!cp) {
            std::fprintf(stderr,
                         "glyphed: --font-glyph: '%s' is neither a character nor U+XXXX\n%s\n",
                         opt.font_glyph[1].c_str(), LAUNCH_USAGE);
            return 2;
        }
        set_startup_font_glyph(opt.font_glyph[0], *cp);
    }
    mouse_driver_reset_state();
    mouse_device().present = !opt.no_mouse;

    std::unique_ptr<Host> host;
    if (opt.headless) {
        Script script;
        if (!script.open_file(opt.script, error)) {
            std::fprintf(stderr, "glyphed: %s\n", error.c_str());
            return 2;
        }
        auto headless = std::make_unique<HeadlessHost>(std::move(script), write_state_dump);
        if (opt.check_invariants)
            headless->set_wait_check([]() { return check_wait_invariants(); });
        host = std::move(headless);
    } else {
        auto window = std::make_unique<WindowHost>(opt.scale, opt.square);
        if (!window->open(&error)) {
            std::fprintf(stderr, "glyphed: %s; without a display use --headless --script FILE\n",
                         error.c_str());
            return 1;
        }
        host = std::move(window);
    }
    // Ours replace SDL's handlers: a signal reaches the main loop at its
    // next poll, which writes the recovery file first.
    install_quit_signal_handlers();
    set_display_lost_handler(recovery_write_now);
    start_recovery(opt);
    set_poll_observer(editor_poll);
    set_host(host.get());
    run_editor();
    set_host(nullptr);
    set_poll_observer(nullptr);
    recovery_end();
    if (opt.check_invariants) {
        const std::string fault = check_exit_invariants();
        if (!fault.empty()) {
            std::fprintf(stderr, "glyphed: invariant broken after the main loop: %s\n",
                         fault.c_str());
            return 4;
        }
    }
    return 0;
}
