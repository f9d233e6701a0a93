// collect_glyphs with its sources spread over forked workers: each worker
// collects the glyphs of the sources it takes; the glyphs, and what each
// source printed on standard error, are handed back and taken in source
// order, so the result, the messages and the first error are those of
// collect_glyphs over all the sources in one process.
#pragma once

#include <string>
#include <vector>

#include "pipeline/font_build.h"

// jobs workers at most (1: collect_glyphs in this process). With into, the
// workers make each glyph ready for a UFO of options.baseline_row
// (prepare_ufo_glyph) and, when into has begun a new UFO, write its .glif
// there (write_new_glyph_file).
bool collect_glyphs_in_workers(const std::vector<std::string>& sources,
                               const build_options& options, int jobs, std::vector<ufo_glyph>& out,
                               std::string& error, const ufo_start* into = nullptr);
