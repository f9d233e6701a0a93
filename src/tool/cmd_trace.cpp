// glyphed-tool trace [--fit] FILE: the outlines the editor traces from a
// dot-matrix file, one line per outline, in the order trace_outline numbers
// them; with --fit each outline is curve-fitted right after it is traced, as
// the open command does when curves are chosen.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/model.h"
#include "fit/fit.h"
#include "image/matrix.h"
#include "platform/checked_open.h"
#include "tool/tool.h"
#include "trace/trace.h"

namespace {

// Loads the file into glyph_bitmap; on failure gives the reason.
bool load_matrix(const char* path, std::string& reason) {
    // Read no further than the records: any size will do.
    FILE* file = open_checked(path, ANY_SIZE, reason);
    if (!file) return false;
    MatrixRead result = read_matrix(file, glyph.glyph_bitmap);
    std::fclose(file);
    switch (result) {
        case MatrixRead::Ok:
            return true;
        case MatrixRead::SeekFailed:
            reason = "cannot seek to the first record";
            return false;
        case MatrixRead::Short:
            reason = "too short for a dot-matrix file (4 header bytes and 256 records of 32 bytes)";
            return false;
    }
    return false;
}

// Appends the decimal digits of v (0..32767) at out; returns the end.
char* put_number(char* out, int v) {
    char digits[5];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

// "outline N P: k,x,y k,x,y ...", one write per line: a noise field has
// hundreds of outlines.
void print_work_contour(int16_t n) {
    const uint8_t* c = contours.work_contour;
    char line[32 + 12 * MAX_CONTOUR_POINTS];
    char* out = line;
    std::memcpy(out, "outline ", 8);
    out = put_number(out + 8, n);
    *out++ = ' ';
    out = put_number(out, contours.work_len / 3);
    *out++ = ':';
    for (int i = 0; i < contours.work_len; i += 3) {
        *out++ = ' ';
        out = put_number(out, c[i]);
        *out++ = ',';
        out = put_number(out, c[i + 1]);
        *out++ = ',';
        out = put_number(out, c[i + 2]);
    }
    *out++ = '\n';
    std::fwrite(line, 1, size_t(out - line), stdout);
}

int run_trace(int argc, char** argv) {
    const bool fit = argc >= 2 && !std::strcmp(argv[1], "--fit");
    if (argc != 2 + int(fit)) {
        std::fprintf(stderr, "usage: glyphed-tool trace [--fit] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    std::string reason;
    if (!load_matrix(path, reason)) {
        std::fprintf(stderr, "glyphed-tool trace: %s: %s\n", path, reason.c_str());
        return 1;
    }
    // One scan for all outlines: each is fitted against the marks the scan
    // has made so far, which are those trace_outline(n) would leave.
    OutlineScan scan;
    scan.begin();
    int16_t n = 0;
    for (; scan.next() != 0; ++n) {
        if (fit) fit_contour();
        print_work_contour(n);
    }
    std::printf("outlines: %d\n", n);
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(trace, "trace", "trace [--fit] FILE", run_trace);
