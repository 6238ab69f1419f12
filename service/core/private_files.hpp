#pragma once
// The data directory holds the database, mails with working sign-in links and the push secret:
// only the service's own user may read it. New directories are 0700 and new files 0600; ones an
// older start left wider lose their group and other permissions.
#include <filesystem>
#include <string_view>

namespace vorn::files {

// Creates the directory (and its parents) when absent; no access for group and others.
void make_private_directory(const std::filesystem::path& directory);
// Creates the file empty (0600) when absent; no access for group and others.
void make_private_file(const std::filesystem::path& file);
// Writes a whole file atomically (a 0600 temporary file beside it, then a rename); throws
// std::runtime_error when it cannot.
void write_private_file(const std::filesystem::path& file, std::string_view content);

}  // namespace vorn::files
