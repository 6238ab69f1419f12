// Environment variables that the toolkit and the web engine read once at start-up, and the values
// the host runs them with. The window draws in software (no compositing, no WebGL), so none of
// them may load the GL driver: on Debian's Mesa that maps LLVM and costs 15-20 MB per process.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

struct EnvironmentDefault {
  std::string name;
  std::string value;
};

// The GPU render node the system offers (the lowest /dev/dri/renderD<n>), if any.
std::optional<std::filesystem::path> first_render_node(const std::filesystem::path& dri_dir);

// The host's defaults. `dri_dir` is where the GPU device nodes live (/dev/dri).
std::vector<EnvironmentDefault> engine_environment(const std::filesystem::path& dri_dir);

// Sets every default whose variable is unset (a value the user chose wins, even an empty one)
// and answers the names it set, which programs started for the user must not inherit.
std::vector<std::string> apply_environment_defaults(
    const std::vector<EnvironmentDefault>& defaults,
    const std::function<const char*(const char*)>& get,
    const std::function<void(const char*, const char*)>& set);

}  // namespace vorn
