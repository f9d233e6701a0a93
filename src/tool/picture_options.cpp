/*
 * Declares the picture options and stores their values in the caller's PictureFrameOptions, which
 * is held by reference and must outlive the parse. add_picture_options builds on
 * add_threshold_options, and picture_options_given looks at the result afterwards.
 */
#include "tool/picture_options.h"

#include "tool/options.h"

namespace {
// 0..255, or "otsu" for Otsu's level of each picture.
bool parse_threshold(const std::string& s, int& level) {
    // The word shares the int with the levels 0..255 as the marker OTSU_THRESHOLD; it must be
    // written in lower case.
    if (s == "otsu") {
        level = OTSU_THRESHOLD;
        return true;
    }
    long v = 0;
    if (!parse_whole(s, 10, 0, 255, v)) return false;
    level = int(v);
    return true;
}
}  // namespace

std::vector<CLI::Option*> add_threshold_options(CLI::App& cmd, PictureOptions& o) {
    std::vector<CLI::Option*> added;
    added.push_back(cmd.add_option_function<std::string>(
                           "--threshold",
                           [&o](const std::string& s) { parse_threshold(s, o.threshold); },
                           "Grey values 0..N are ink (default: otsu, Otsu's level of the picture)")
                        ->type_name("N|otsu")
                        ->check([](const std::string& s) {
                            // The level parsed here is thrown away; the callback above parses the
                            // text again to store it.
                            int level = 0;
                            return parse_threshold(s, level) ? std::string()
                                                             : "'" + s + "' is not 0..255 or otsu";
                        }));
    added.push_back(
        cmd.add_flag("--invert", o.invert, "Light is ink (for a 1-bit BMP: clear bits are ink)"));
    return added;
}

std::vector<CLI::Option*> add_picture_options(CLI::App& cmd, PictureFrameOptions& o) {
    std::vector<CLI::Option*> added;
    // All eight numbers arrive as one string. The flag is needed because no corner value could
    // itself mean "not given".
    added.push_back(add_corners_option(cmd, o.corners)->each([&o](const std::string&) {
        o.has_corners = true;
    }));
    for (CLI::Option* opt : add_threshold_options(cmd, o.picture)) added.push_back(opt);
    added.push_back(cmd.add_flag("--perspective", o.perspective,
                                 "Map the frame by a projective transform (photos taken at an "
                                 "angle) instead of the editor's resampling"));
    return added;
}

// The threshold is compared with a default-constructed value, so giving the default explicitly
// counts as not given.
bool picture_options_given(const PictureFrameOptions& o) {
    const PictureFrameOptions plain;
    return o.has_corners || o.perspective || o.picture.invert ||
           o.picture.threshold != plain.picture.threshold;
}
