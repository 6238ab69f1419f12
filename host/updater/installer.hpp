// Installing an update archive (a .tar.gz of the application directory) on Linux: unpack beside
// the installed directory, check the result, swap it in with one rename, keep the old directory
// as "<dir>.previous" until the new version has started.
//
// Only a directory that carries the application marker is ever replaced, and only marked
// ".staging" and ".previous" siblings are ever removed: a program started from a shared folder
// (~/.local/bin, /usr/bin, a build tree) is no application directory, and its neighbours are not
// ours to touch.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"

namespace vorn::updater {

struct InstallLayout {
  std::filesystem::path directory;   // the installed application directory (absolute)
  std::filesystem::path executable;  // the program inside it, relative to `directory`
};

// The file that makes a directory an application directory of this program. Packaging writes
// it; the installer writes it into every tree it swaps in.
inline constexpr std::string_view kApplicationMarker = ".vorn-application";
// Written into the application directory after a roll-back: the version that failed to start
// here, which is then no longer offered (a newer one is).
inline constexpr std::string_view kFailedUpdateRecord = ".vorn-failed-update";

// The layout of a program at `program`: its directory and file name.
InstallLayout layout_of(const std::filesystem::path& program);
// The layout of the running program.
Result<InstallLayout> running_layout();

// Why an update cannot be installed into `layout` (no value when it can): the program runs from
// a kept copy, from a folder that is not its own application directory, from one this user
// cannot write, or a sibling it would use belongs to someone else. The texts end in the advice
// the banner gives.
std::optional<std::string> install_refusal(const InstallLayout& layout);

// Writes the marker into `directory`.
Status mark_application_directory(const std::filesystem::path& directory);
bool is_application_directory(const std::filesystem::path& directory);

std::filesystem::path staging_directory(const std::filesystem::path& directory);
std::filesystem::path previous_directory(const std::filesystem::path& directory);

// Unpacks a tar archive (any compression libarchive reads) into `destination`, an existing
// directory. Refuses absolute paths, ".." components, links leading outside and special files.
Status extract_archive(std::span<const std::uint8_t> archive,
                       const std::filesystem::path& destination);

// Unpacks into the staging directory, checks that the executable is there, then swaps it with
// the installed directory. Refuses (touching nothing) what install_refusal() refuses. The caller
// must have verified the archive's signature.
Status install_archive(std::span<const std::uint8_t> archive, const InstallLayout& layout);

// After the new version started and its interface answered: the kept previous directory can go.
Status discard_previous(const std::filesystem::path& directory);
// The new version does not work: put the previous directory back and drop the broken one.
Status roll_back(const std::filesystem::path& directory);

// The failed-version record of an application directory.
Status record_failed_update(const std::filesystem::path& directory, std::string_view version);
std::optional<std::string> failed_update(const std::filesystem::path& directory);

}  // namespace vorn::updater
