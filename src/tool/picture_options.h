// The options of the commands that read a picture: --corners (optional,
// default the whole picture), --threshold N|otsu, --invert, --perspective.
#pragma once

#include <CLI/CLI.hpp>

#include "image/picture.h"

// Adds the options to cmd; the values land in o while parsing. Returns the
// options added, for the caller's needs() and excludes().
std::vector<CLI::Option*> add_picture_options(CLI::App& cmd, PictureFrameOptions& o);
