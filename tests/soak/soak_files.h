// The folder a soak session runs in: a definition file naming the font
// folder, and good and bad dot-matrix and BMP files for the file prompts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace soak {

inline constexpr const char* FONT_FOLDER = "fonts";

// Writes the files into dir and returns the names the file prompts may be
// given: the files themselves, names that do not exist, a name without its
// extension, the font folder and the definition file.
std::vector<std::string> write_session_files(const std::filesystem::path& dir);

}  // namespace soak
