/*
 * Turns the text of the picture options into values, and those into the settings for a trace.
 * While CLI11 parses, the text of --corners and --threshold goes through the same parser twice: in
 * the check, which supplies the error message, then in the callback, which stores the result in
 * the caller's GlyphOptionValues. glyph_trace_options belongs after parsing, when conflicts
 * between options can be seen; it fills the fine and the legacy settings side by side from the
 * same values.
 */
#include "tool/glyph_options.h"

#include <cmath>
#include <cstdlib>

#include "pipeline/picture_glyph.h"
#include "tool/options.h"

// Values alternate x, y for four corners, so value 5 is y[2]. The quad is filled as the text is
// read and may be half written on false; callers parse into a scratch one.
bool parse_frame_corners(const std::string& text, FrameQuad& quad) {
    const char* p = text.c_str();
    for (int i = 0; i < 8; ++i) {
        // Digits, a point and a sign only: no spaces, no hexadecimal floats.
        const char* q = p;
        // q scans ahead over the plain decimal characters, and strtod must later stop at the same
        // place.
        if (*q == '-' || *q == '+') ++q;
        bool digits = false;
        for (; (*q >= '0' && *q <= '9') || *q == '.'; ++q) digits = digits || *q != '.';
        // A lone sign or point, or an empty field as in "1,,2", has no digit and is refused.
        if (!digits) return false;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // The end test refuses what only one of the two scans accepts: in "1e5" strtod runs past
        // q, in "1.2.3" it stops short of it.
        if (end != q || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
        // A comma must follow the first seven numbers and the end of the text the eighth, so a
        // ninth number or a trailing comma fails.
        if (i < 7 ? *end != ',' : *end != '\0') return false;
        if (i % 2)
            quad.y[i / 2] = v;
        else
            quad.x[i / 2] = v;
        p = end + 1;
    }
    return true;
}

// The two words become sentinel levels that glyph_trace_options passes on or replaces. On false,
// level keeps its value.
bool parse_glyph_threshold(const std::string& s, int& level) {
    if (s == "auto") {
        level = AUTO_THRESHOLD;
        return true;
    }
    if (s == "otsu") {
        level = OTSU_THRESHOLD;
        return true;
    }
    long v = 0;
    if (!parse_whole(s, 10, 0, 255, v)) return false;
    level = int(v);
    return true;
}

// The callbacks and flags hold references into v, so v must outlive the parse of cmd.
std::vector<CLI::Option*> add_glyph_options(CLI::App& cmd, GlyphOptionValues& v) {
    std::vector<CLI::Option*> added;
    added.push_back(
        cmd.add_option_function<std::string>(
               "--corners",
               [&v](const std::string& s) {
                   FrameQuad q{};
                   if (parse_frame_corners(s, q)) v.corners = q;
               },
               "The picture's frame: corners top-left, bottom-left, bottom-right, top-right, in "
               "the picture's pixels (default: the whole picture)")
            ->type_name("X0,Y0,X1,Y1,X2,Y2,X3,Y3")
            ->check([](const std::string& s) {
                FrameQuad q{};
                return parse_frame_corners(s, q)
                           ? std::string()
                           : "'" + s + "' is not eight comma-separated numbers";
            }));
    added.push_back(
        cmd.add_option_function<std::string>(
               "--threshold", [&v](const std::string& s) { parse_glyph_threshold(s, v.threshold); },
               "auto (the paper's brightness divided out, then Otsu's level), otsu (Otsu's level "
               "of the whole frame) or N (grey values 0..N are ink); default auto")
            ->type_name("auto|otsu|N")
            ->check([](const std::string& s) {
                int level = 0;
                return parse_glyph_threshold(s, level) ? std::string()
                                                       : "'" + s + "' is not auto, otsu or 0..255";
            }));
    added.push_back(
        cmd.add_flag("--invert", v.invert, "Light is ink (for a 1-bit BMP: clear bits are ink)"));
    added.push_back(cmd.add_flag("--perspective", v.perspective,
                                 "With --legacy-resample: a projective mapping sampled at 8x8 "
                                 "points a cell (without it the frame is always mapped so)"));
    added.push_back(cmd.add_flag("--legacy-resample", v.legacy_resample,
                                 "The editor's resampling onto the 256 grid instead of the frame's "
                                 "homography with each cell averaged over its footprint"));
    // 0 lies outside the accepted range, so v.grid == 0 still means that no --grid was given.
    added.push_back(add_whole_option(cmd, "--grid", v.grid, FINE_GRID_MIN, FINE_GRID_MAX, 10,
                                     "a grid size from 256 to 2048",
                                     "Cells a side a picture is traced on (default: the frame's "
                                     "resolution, 256 to 1024); 256 traces on the dot-matrix grid")
                        ->type_name("N"));
    added.push_back(cmd.add_flag("--smooth", v.smooth,
                                 "Corners and cubic curves within half a cell of the traced "
                                 "boundary (the default for pictures; a dot-matrix source too)"));
    added.push_back(
        cmd.add_flag("--no-smooth", v.no_smooth, "The traced boundary's cell edges as they are"));
    // Pairs the last two options by position, --no-smooth with --smooth; an option added after
    // them must go below this line.
    added[added.size() - 1]->excludes(added[added.size() - 2]);
    return added;
}

bool glyph_trace_options(const GlyphOptionValues& v, bool fit, bool centre_line,
                         GlyphTraceOptions& out, std::string& error) {
    // Starting from defaults drops whatever an earlier call left in out. On false, out may be
    // partly filled and is not to be used.
    out = GlyphTraceOptions{};
    if (fit && v.smooth) {
        error = "--fit (the editor's fit) and --smooth exclude each other";
        return false;
    }
    // A grid of 0 (not given) passes as well as 256.
    if (v.legacy_resample && v.grid != 0 && v.grid != 256) {
        error = "--legacy-resample resamples onto the 256 grid: --grid must be 256";
        return false;
    }
    out.fit = fit;
    out.place = centre_line ? outline_place::centre_line : outline_place::ink_edge;
    out.smooth_given = v.smooth;
    out.legacy_resample = v.legacy_resample;
    out.fine.has_corners = v.corners.has_value();
    if (v.corners) out.fine.corners = *v.corners;
    out.fine.threshold.threshold = v.threshold;
    out.fine.threshold.invert = v.invert;
    out.fine.grid = int(v.grid);
    // Smoothing is on unless --no-smooth is given; --smooth itself is only recorded in
    // smooth_given.
    out.fine.smooth = !v.no_smooth;
    // The editor's resampling: whole pixels, Otsu's level for auto.
    out.legacy.picture.threshold = v.threshold == AUTO_THRESHOLD ? OTSU_THRESHOLD : v.threshold;
    out.legacy.picture.invert = v.invert;
    out.legacy.perspective = v.perspective;
    out.legacy.has_corners = v.corners.has_value();
    // Corners are rounded and range-checked for the legacy resampling alone; otherwise decimals
    // and values beyond 16 bits stay usable in out.fine.
    if (v.corners && v.legacy_resample) {
        for (int i = 0; i < 4; ++i) {
            const double x = std::round(v.corners->x[i]), y = std::round(v.corners->y[i]);
            // Tested before the cast, as converting a double outside the range of int16_t is
            // undefined. 32767.4 rounds to 32767 and passes, 32767.5 rounds to 32768 and fails.
            if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) {
                error = "--legacy-resample takes corners of 16-bit whole pixels";
                return false;
            }
            out.legacy.corners.x[i] = int16_t(x);
            out.legacy.corners.y[i] = int16_t(y);
        }
    }
    return true;
}
