// glyphed-tool trace [--fit] [-j N] [-o OUT] FILE...: the outlines the editor
// traces from a dot-matrix file, one line per outline, in the order
// trace_outline numbers them; with --fit each outline is curve-fitted
// against the marks its step had made, as the open command does when curves
// are chosen.
// Several files are traced by worker processes and written as one run per
// file would write them, one after the other.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fit/outline_fits.h"
#include "model/model.h"
#include "model/model_snapshot.h"
#include "tool/batch.h"
#include "tool/glyph_input.h"
#include "tool/options.h"
#include "tool/streams.h"
#include "tool/tool.h"
#include "render/distance_map.h"
#include "trace/trace.h"

namespace {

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
void print_work_contour(FILE* out, int16_t n) {
    const uint8_t* c = contours.work_contour;
    char line[32 + 12 * MAX_CONTOUR_POINTS];
    char* end = line;
    std::memcpy(end, "outline ", 8);
    end = put_number(end + 8, n);
    *end++ = ' ';
    end = put_number(end, contours.work_len / 3);
    *end++ = ':';
    for (int i = 0; i < contours.work_len; i += 3) {
        *end++ = ' ';
        end = put_number(end, c[i]);
        *end++ = ',';
        end = put_number(end, c[i + 1]);
        *end++ = ',';
        end = put_number(end, c[i + 2]);
    }
    *end++ = '\n';
    std::fwrite(line, 1, size_t(end - line), out);
}

// The tool writes each diagnostic as it stands, bell byte included; standard
// error is buffered while tracing, so they leave in writes of a few KB.
void write_chain_overflows(long count) {
    for (long i = 0; i < count; ++i)
        std::fwrite(CHAIN_OVERFLOW_TEXT, 1, sizeof CHAIN_OVERFLOW_TEXT - 1, stderr);
}

struct TraceOptions {
    bool fit = false;
    long jobs = 0;  // 0: one worker per core
    std::vector<std::string> inputs;
    std::string output = "-";
};

// Traces one input into out, as a run of its own would; threads as
// trace_and_fit_outlines takes them.
int trace_into(const std::string& input, bool fit, int threads, FILE* out) {
    std::string reason;
    if (!read_matrix_input(input, glyph.glyph_bitmap, reason))
        return tool_fail("%s: %s", stream_label(input, false).c_str(), reason.c_str());
    // One scan for all outlines: each is fitted against the marks the scan
    // had made by its step, which are those trace_outline(n) would leave.
    const std::vector<FittedOutline> outlines = trace_and_fit_outlines(fit, threads);
    int16_t n = 0;
    for (; n < int16_t(outlines.size()); ++n) {
        load_fitted_outline(outlines[size_t(n)]);
        print_work_contour(out, n);
    }
    std::fprintf(out, "outlines: %d\n", n);
    if (n == 0)
        return tool_empty_result("%s: no outline traced", stream_label(input, false).c_str());
    return 0;
}

// Maps the pages of [from, from + bytes) in one call, written to. A new
// process would otherwise take a page fault on each when the glyph is read
// into the bitmap and when the distance map is first filled (34 faults,
// about 8 us of a run); a kernel without MADV_POPULATE_WRITE leaves them to
// the faults.
void populate_pages(void* from, size_t bytes) {
    const uintptr_t page = 4096;
    const uintptr_t start = uintptr_t(from) & ~(page - 1);
    const uintptr_t end = (uintptr_t(from) + bytes + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

int run_trace(const TraceOptions& o) {
    static char err_buffer[4096];
    std::setvbuf(stderr, err_buffer, _IOFBF, sizeof err_buffer);
    set_chain_overflow_report(write_chain_overflows);
    if (o.inputs.size() > 1)
        for (const std::string& input : o.inputs)
            if (is_stdio_name(input))
                return tool_usage_error("standard input (-) can only be traced on its own");
    ToolOutput out;
    if (!out.open(o.output)) return 1;
    int status;
    if (o.inputs.size() == 1 && o.jobs == 0) {
        populate_pages(glyph.glyph_bitmap, sizeof glyph.glyph_bitmap);
        populate_pages(distance_map_detail::squared, sizeof distance_map_detail::squared);
        status = trace_into(o.inputs[0], o.fit, FIT_THREADS_AUTO, out.file());
    } else {
        // The files in workers forked from this state (the model is global),
        // each put back to it before every file, fitting on their own thread
        // alone; their outputs in input order.
        ModelSnapshot start;
        take_model_snapshot(start);
        status = run_batch_in_order(
            int(o.inputs.size()), o.jobs ? int(o.jobs) : batch_default_jobs(), out.file(),
            [&o](int i) { return trace_into(o.inputs[size_t(i)], o.fit, 1, stdout); },
            [&start] { restore_model_snapshot(start); });
    }
    // A failed write of the output outweighs what the inputs gave.
    if (!out.close()) return 1;
    return status;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    trace, "trace", "Print the outlines traced from dot-matrix files",
    "trace [--fit] [-j N] [-o OUT] FILE...", [](CLI::App& cmd) -> ToolRun {
        auto o = std::make_shared<TraceOptions>();
        cmd.add_flag("--fit", o->fit, "Curve-fit each outline as it is traced");
        add_whole_option(cmd, "-j,--jobs", o->jobs, 1, 4096, 10, "a number of workers 1..4096",
                         "Worker processes for several files (default: one per core)")
            ->type_name("N");
        cmd.add_option("-o", o->output, "Write the outlines to OUT (default -: standard output)")
            ->type_name("OUT");
        cmd.add_option("FILE", o->inputs,
                       "The dot-matrix files, written in this order (-: standard input, alone)")
            ->required()
            ->type_name("");
        return [o] { return run_trace(*o); };
    });
