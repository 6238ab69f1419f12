// Installing an update archive (a .tar.gz of the application directory) on Linux: unpack beside
// the installed directory, check the result, swap it in with one rename, keep the old directory
// as "<dir>.previous" until the new version has started.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "result.hpp"

namespace vorn::updater {

struct InstallLayout {
  std::filesystem::path directory;   // the installed application directory (absolute)
  std::filesystem::path executable;  // the program inside it, relative to `directory`
};

// The layout of a program at `program`: its directory and file name. Fails for a program inside
// a kept previous version or a staging directory, which are no installations.
Result<InstallLayout> layout_of(const std::filesystem::path& program);
// The layout of the running program.
Result<InstallLayout> running_layout();

std::filesystem::path staging_directory(const std::filesystem::path& directory);
std::filesystem::path previous_directory(const std::filesystem::path& directory);

// Unpacks a tar archive (any compression libarchive reads) into `destination`, an existing
// directory. Refuses absolute paths, ".." components, links leading outside and special files.
Status extract_archive(std::span<const std::uint8_t> archive,
                       const std::filesystem::path& destination);

// Unpacks into the staging directory, checks that the executable is there, then swaps it with
// the installed directory. The caller must have verified the archive's signature.
Status install_archive(std::span<const std::uint8_t> archive, const InstallLayout& layout);

// After the new version started fine: the kept previous directory can go.
Status discard_previous(const std::filesystem::path& directory);
// The new version does not work: put the previous directory back.
Status roll_back(const std::filesystem::path& directory);

}  // namespace vorn::updater
