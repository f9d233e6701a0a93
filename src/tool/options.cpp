/*
 * Strict parsers for option values, and helpers that declare CLI11 options built on them. Most
 * helpers use one parser for both the check and the callback: the check runs first and turns a bad
 * value into a message, so the callback can ignore the parser's result. The variables passed in
 * are captured by reference and must live until parsing is over. map_drives comes after that and
 * relies on the form the --drive check has ensured.
 */
#include "tool/options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "fontfile/layout.h"
#include "platform/files.h"

// The value may be written even when the result is false, as with a number out of range, so it
// counts only on true.
bool parse_whole(const std::string& text, int base, long lo, long hi, long& value) {
    const bool negative = lo < 0 && !text.empty() && text[0] == '-';
    // Refuses an empty text and a lone minus sign. A minus sign counts as a sign only when lo is
    // negative; otherwise the digit test below refuses it.
    if (text.size() <= size_t(negative) || text.size() > 12) return false;
    // strtol would also take leading blanks, a plus sign and, in base 16, a 0x prefix; testing
    // each character keeps these out.
    for (char c : text.substr(negative))
        if (!(base == 16 ? std::isxdigit((unsigned char)c) : std::isdigit((unsigned char)c)))
            return false;
    // strtol reports overflow through errno but does not clear it on success, so an old error
    // would look like a failure.
    errno = 0;
    value = std::strtol(text.c_str(), nullptr, base);
    return errno == 0 && value >= lo && value <= hi;
}

CLI::Option* add_whole_option(CLI::App& cmd, const std::string& name, long& value, long lo, long hi,
                              int base, const std::string& what, const std::string& description) {
    return cmd
        .add_option_function<std::string>(
            name,
            [&value, lo, hi, base](const std::string& s) { parse_whole(s, base, lo, hi, value); },
            description)
        ->check([lo, hi, base, what](const std::string& s) {
            long v = 0;
            return parse_whole(s, base, lo, hi, v) ? std::string() : "'" + s + "' is not " + what;
        });
}

CLI::Option* add_unicode_option(CLI::App& cmd, const std::string& name, long& value,
                                const std::string& description) {
    // Only a capital "U+" is removed: "U+4E00" and "4E00" both give 0x4E00, while "U+" alone
    // leaves an empty text, which fails.
    auto bare = [](const std::string& s) { return s.rfind("U+", 0) == 0 ? s.substr(2) : s; };
    return cmd
        .add_option_function<std::string>(
            name,
            [&value, bare](const std::string& s) { parse_whole(bare(s), 16, 0, 0x10FFFF, value); },
            description)
        ->check([bare](const std::string& s) {
            long v = 0;
            return parse_whole(bare(s), 16, 0, 0x10FFFF, v)
                       ? std::string()
                       : "'" + s + "' is not a hexadecimal code point up to 10FFFF";
        });
}

// The name may be an option or a positional argument; only one with a leading dash shows CODE as
// its type in the help.
CLI::Option* add_code_option(CLI::App& cmd, const std::string& name, int& code,
                             const std::string& description) {
    // The range 0..9999 is a first bound that makes the cast to int fit; valid_char_code then
    // decides.
    auto valid = [](const std::string& s, long& v) {
        return parse_whole(s, 10, 0, 9999, v) && valid_char_code(int(v));
    };
    return cmd
        .add_option_function<std::string>(
            name,
            [&code, valid](const std::string& s) {
                long v = 0;
                if (valid(s, v)) code = int(v);
            },
            description)
        ->check([valid](const std::string& s) {
            long v = 0;
            return valid(s, v)
                       ? std::string()
                       : "'" + s + "' is not a character code of rows 88..91, columns 1..94";
        })
        ->type_name(name[0] == '-' ? "CODE" : "");
}

CLI::Option* add_drive_option(CLI::App& cmd, std::vector<std::string>& drives) {
    // Without allow_extra_args(false) a vector option would also swallow the arguments after its
    // first value.
    return cmd
        .add_option("--drive", drives, "Map DOS drive letter L to host folder DIR (repeatable)")
        ->allow_extra_args(false)
        ->type_name("L=DIR")
        ->check([](const std::string& v) {
            // Three characters are the least: a letter, the equals sign and one character of a
            // folder.
            return v.size() >= 3 && std::isalpha((unsigned char)v[0]) && v[1] == '='
                       ? std::string()
                       : "wants L=DIR, not '" + v + "'";
        });
}

// "D=/data" maps drive d to /data. Entries must have passed the --drive check, since d[0] and
// substr(2) are taken without a test.
void map_drives(const std::vector<std::string>& drives) {
    for (const std::string& d : drives)
        files_map_drive(char(std::tolower((unsigned char)d[0])), d.substr(2));
}

// The frame is filled as the numbers are read, so it may be half written on false.
bool parse_corners(const char* text, Frame& frame) {
    const char* p = text;
    for (int i = 0; i < 8; ++i) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // Nothing read means an empty or non-numeric field. A number too long for a long comes
        // back as its limit and fails the 16-bit range.
        if (end == p || v < INT16_MIN || v > INT16_MAX) return false;
        // Decimals fail here, as strtol stops at the point in "1.5".
        if (i < 7 ? *end != ',' : *end != '\0') return false;
        if (i % 2)
            frame.y[i / 2] = int16_t(v);
        else
            frame.x[i / 2] = int16_t(v);
        p = end + 1;
    }
    return true;
}

CLI::Option* add_corners_option(CLI::App& cmd, Frame& frame) {
    return cmd
        .add_option_function<std::string>(
            "--corners", [&frame](const std::string& s) { parse_corners(s.c_str(), frame); },
            "The scan's frame: corners top-left, bottom-left, bottom-right, top-right")
        ->type_name("X0,Y0,X1,Y1,X2,Y2,X3,Y3")
        ->check([](const std::string& s) {
            // The check parses into a scratch frame, so a refused text never reaches the caller's
            // one.
            Frame f{};
            return parse_corners(s.c_str(), f)
                       ? std::string()
                       : "'" + s + "' is not eight comma-separated 16-bit numbers";
        });
}
