// Starting the installed program again in place of the running one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "result.hpp"

namespace vorn::updater {

// Replaces the running process with `program`, passing `arguments` (argv[0] first). Returns only
// when that fails. After an install the running image lives in "<dir>.previous", so the path
// must be the installed one (Updater::installed_executable()), never /proc/self/exe.
Status relaunch(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace vorn::updater
