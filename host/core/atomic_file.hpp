// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace vorn {

// Writes to a temporary file beside `path`, flushes it to disk, then renames it over `path`.
Status write_file_atomically(const std::filesystem::path& path, std::string_view content);

Result<std::string> read_file(const std::filesystem::path& path);

}  // namespace vorn
