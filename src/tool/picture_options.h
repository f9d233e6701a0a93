// The options of the commands that read a picture: --corners (optional,
// default the whole picture), --threshold N|otsu, --invert, --perspective.
#pragma once

#include <CLI/CLI.hpp>

#include "image/picture.h"

// Adds the options to cmd; the values land in o while parsing. Returns the
// options added, for the caller's needs() and excludes().
std::vector<CLI::Option*> add_picture_options(CLI::App& cmd, PictureFrameOptions& o);
// --threshold and --invert alone, for commands that take whole pictures.
std::vector<CLI::Option*> add_threshold_options(CLI::App& cmd, PictureOptions& o);
// Whether any of the options differs from its default (a dot-matrix input
// given picture options is a usage error).
bool picture_options_given(const PictureFrameOptions& o);
