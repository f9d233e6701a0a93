/*
 * Turns the command line into a LaunchOptions, or into a reason why it cannot be used. launch_app
 * builds a CLI11 parser whose options write straight into the caller's struct and carry the checks
 * on single values. parse_launch_options runs that parser, splits the drive mappings and then
 * applies the rules that join several options. launch_help builds the same parser over throwaway
 * storage, so the help lists exactly the options that are accepted. Nothing is printed here; texts
 * and errors go back to the caller.
 */
#include "platform/launch_options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <memory>

#include "glyphed_version.h"

// The extern declaration in the header gives this constant external linkage, which a const at
// namespace scope would otherwise lack. The text is kept by hand: an option added in launch_app
// does not appear here by itself.
const char* const LAUNCH_USAGE =
    "Usage: glyphed [--headless --script FILE [--check-invariants]] [--no-mouse] [--drive C=DIR "
    "...] [--scale N] [--aspect normal|square] [--threshold N|otsu] [--invert] [--perspective] "
    "[--recovery-dir DIR] [--font-glyph FAMILY CHAR | FILE | FOLDER.ufo CODE]";

namespace {

// Help starts with the synopsis (in place of CLI11's generic line) and the
// description under it, the order help2man reads.
class LaunchFormatter : public CLI::Formatter {
  public:
    // The description is joined on here because CLI11 would print it ahead of the usage line.
    std::string make_usage(const CLI::App* app, std::string) const override {
        return std::string(LAUNCH_USAGE) + "\n\n" + app->get_description() + "\n";
    }
    // Empty because make_usage has already given the description; returning it here would print it
    // twice.
    std::string make_description(const CLI::App*) const override { return ""; }
};

// The launcher's options, bound to `out`. Help and version are plain flags:
// the caller prints them, so parsing stays free of output.
std::unique_ptr<CLI::App> launch_app(LaunchOptions& out, std::vector<std::string>& drives) {
    // The parser keeps references to `out` and `drives`, so both must outlive it.
    auto app = std::make_unique<CLI::App>(
        "The editor of Chinese glyph outlines: it traces a scan or a dot-matrix glyph, fits "
        "curves, lets the points be moved, added and deleted, and saves into font outline files.",
        "glyphed");
    app->formatter(std::make_shared<LaunchFormatter>());
    // Removes CLI11's built-in help flag, which would end parsing with an exception. It must go
    // before the next line, since adding -h,--help a second time is an error.
    app->set_help_flag();
    app->add_flag("-h,--help", out.help, "Print this help and exit");
    app->add_flag("--version", out.version, "Print the version and exit");
    app->add_flag("--headless", out.headless,
                  "Run without a window, reading input from a script (needs --script)");
    app->add_option("--script", out.script, "The headless input: key, mouse, shot and dump lines")
        ->type_name("FILE");
    app->add_flag("--check-invariants", out.check_invariants,
                  "Headless: check the editor's state at every wait and at the end (status 4 "
                  "when broken)");
    app->add_flag("--no-mouse", out.no_mouse, "Start as if no mouse driver were installed");
    // One value per --drive: in "--drive C=/a scan.png" the second word stays free for FILE.
    app->add_option("--drive", drives, "Map DOS drive letter C to host folder DIR (repeatable)")
        ->allow_extra_args(false)
        ->type_name("C=DIR")
        ->check([](const std::string& v) {
            // An empty string means accepted, other text is the reason. The length test comes
            // first, so v[0] and v[1] exist; "C=" is refused for having no folder.
            return v.size() >= 3 && v[1] == '=' && std::isalpha(static_cast<unsigned char>(v[0]))
                       ? std::string()
                       : "takes LETTER=DIR, not '" + v + "'";
        });
    // A callback turns the word into the bool; the check below lets only the two words reach it.
    app->add_option_function<std::string>(
           "--aspect", [&out](const std::string& v) { out.square = v == "square"; },
           "The window's picture as the surface is (normal), or stretched vertically so a grid "
           "cell is square (square; F11 switches in the window)")
        ->type_name("normal|square")
        ->check([](const std::string& v) {
            return v == "normal" || v == "square" ? std::string()
                                                  : "takes normal or square, not '" + v + "'";
        });
    app->add_option("--scale", out.scale,
                    "The window's picture at a whole scale, 1 to 16 (default: it fills the "
                    "window, which opens at the largest whole scale that fits the display)")
        ->type_name("N")
        ->check([](const std::string& v) {
            std::size_t digits = 0;
            while (digits < v.size() && std::isdigit(static_cast<unsigned char>(v[digits])))
                ++digits;
            // The length limit is tested before std::stoi, so a long run of digits cannot overflow
            // it. "16" passes; "0", "17", "4.5" and "100" do not.
            const bool ok = !v.empty() && digits == v.size() && v.size() <= 2 &&
                            std::stoi(v) >= 1 && std::stoi(v) <= 16;
            return ok ? std::string() : "takes a whole number from 1 to 16, not '" + v + "'";
        });
    app->add_option("--recovery-dir", out.recovery_dir,
                    "Keep the crash recovery files in DIR (default: $XDG_STATE_HOME/glyphed for "
                    "a window, none for a headless run)")
        ->type_name("DIR")
        ->check([](const std::string& v) {
            // An empty recovery_dir stands for the default folder, so an empty value given by hand
            // is refused rather than mistaken for it.
            return v.empty() ? std::string("needs a folder") : std::string();
        });
    app->add_option("--threshold", out.threshold,
                    "Pictures: grey values 0..N are ink (default: otsu, Otsu's level of each)")
        ->type_name("N|otsu")
        ->transform([](std::string v) {
            // The returned text is what gets converted to the int, so the word becomes the field's
            // own default of -1. A typed "-1" fails the digit test below.
            if (v == "otsu") return std::string("-1");
            std::size_t digits = 0;
            while (digits < v.size() && std::isdigit(static_cast<unsigned char>(v[digits])))
                ++digits;
            // "255" passes, "256" fails by value and "1000" by length, before std::stoi sees it. A
            // transform returns the new text, so it reports failure by throwing; the exception is
            // a ParseError, which parse_launch_options catches.
            if (v.empty() || digits != v.size() || v.size() > 3 || std::stoi(v) > 255)
                throw CLI::ValidationError("takes 0 to 255 or otsu, not '" + v + "'");
            return v;
        });
    app->add_flag("--invert", out.invert,
                  "Pictures: light is ink (for a 1-bit BMP: clear bits are ink)");
    app->add_flag("--perspective", out.perspective,
                  "Pictures: the frame mapped by the homography of its four corners (photos "
                  "taken at an angle) instead of the editor's resampling");
    app->add_option("--font-glyph", out.font_glyph,
                    "Open a character of an installed font at start-up: FAMILY a family "
                    "fontconfig knows or a font file, CHAR the character or U+XXXX")
        ->expected(2)
        ->allow_extra_args(false)
        ->type_name("FAMILY CHAR");
    // Names without dashes are positional and filled in the order they are added, so FILE must
    // stay ahead of CODE.
    app->add_option("FILE", out.file,
                    "A picture or dot-matrix file to open at start-up (told by its content), "
                    "or a UFO folder")
        ->type_name("");
    app->add_option("CODE", out.code,
                    "With a UFO folder: the glyph to open, U+XXXX or a GB2312 code")
        ->type_name("");
    return app;
}

}  // namespace

std::string launch_help() {
    LaunchOptions unused;
    std::vector<std::string> drives;
    return launch_app(unused, drives)->help();
}

// Literals are joined at compile time, so GLYPHED_VERSION must be a string literal.
std::string launch_version() { return "glyphed " GLYPHED_VERSION; }

bool parse_launch_options(int argc, const char* const* argv, LaunchOptions& out,
                          std::string& error) {
    // Values of an earlier call are dropped. After a false return `out` may still hold options
    // already read.
    out = LaunchOptions{};
    std::vector<std::string> drives;
    std::unique_ptr<CLI::App> app = launch_app(out, drives);
    try {
        // CLI11 takes the arguments after the program name, last first.
        std::vector<std::string> args;
        // For "glyphed --scale 2" args becomes {"2", "--scale"}; stopping at 1 leaves out the
        // program name.
        for (int i = argc - 1; i >= 1; --i) args.emplace_back(argv[i]);
        app->parse(args);
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    // The option's check guarantees a letter, '=' and at least one more character, so "c=/work"
    // gives {'C', "/work"}. Repeated letters are kept in the order given.
    for (const std::string& d : drives)
        out.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(d[0]))),
                                d.substr(2));
    // Help and version skip the rules below, so "--headless --help" succeeds without a script.
    if (out.help || out.version) return true;
    if (out.headless && out.script.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (!out.font_glyph.empty() && !out.file.empty()) {
        error = "FILE and --font-glyph do not go together";
        return false;
    }
    std::error_code folder_error;
    // The error_code overload gives false instead of throwing, so a missing path gets the same
    // message as a plain file. Only being a folder is tested, not what it contains.
    if (!out.code.empty() && !std::filesystem::is_directory(out.file, folder_error)) {
        error = "CODE goes with a UFO folder";
        return false;
    }
    if (!out.headless && out.check_invariants) {
        error = "--check-invariants is for --headless runs";
        return false;
    }
    // With the first rule above, a run that gets through has a script exactly when it is headless.
    if (!out.headless && !out.script.empty()) {
        error = "--script is for --headless runs";
        return false;
    }
    return true;
}
