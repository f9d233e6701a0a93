#include "platform/launch_options.h"

#include <cctype>
#include <cstring>

const char* const LAUNCH_USAGE =
    "usage: glyphed [--headless --script FILE [--check-invariants]] [--no-mouse] [--drive C=DIR "
    "...] [--scale N] [--recovery-dir DIR]";

bool parse_launch_options(int argc, const char* const* argv, LaunchOptions& out,
                          std::string& error) {
    out = LaunchOptions{};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--no-mouse") {
            out.no_mouse = true;
        } else if (a == "--drive") {
            if (!value(v)) return false;
            if (v.size() < 3 || v[1] != '=' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
                error = "--drive takes LETTER=DIR, not '" + v + "'";
                return false;
            }
            out.drives.emplace_back(
                static_cast<char>(std::toupper(static_cast<unsigned char>(v[0]))), v.substr(2));
        } else if (a == "--scale") {
            if (!value(v)) return false;
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != 0 || n < 1 || n > 16) {
                error = "--scale takes a whole number from 1 to 16, not '" + v + "'";
                return false;
            }
            out.scale = static_cast<int>(n);
        } else if (a == "--recovery-dir") {
            if (!value(out.recovery_dir)) return false;
            if (out.recovery_dir.empty()) {
                error = "--recovery-dir needs a folder";
                return false;
            }
        } else if (a == "--check-invariants") {
            out.check_invariants = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (out.headless && out.script.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (!out.headless && out.check_invariants) {
        error = "--check-invariants is for --headless runs";
        return false;
    }
    if (!out.headless && !out.script.empty()) {
        error = "--script is for --headless runs";
        return false;
    }
    return true;
}
