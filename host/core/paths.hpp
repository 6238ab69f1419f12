// Per-user directories of the application, named after its identifier (XDG on Linux).
#pragma once

#include <filesystem>
#include <string_view>

namespace vorn {

struct AppPaths {
  std::filesystem::path data_dir;  // stores, web storage
  std::filesystem::path log_dir;
  std::filesystem::path cache_dir;
  std::filesystem::path log_file;
};

// Reads XDG_DATA_HOME / XDG_CACHE_HOME, falling back to ~/.local/share and ~/.cache.
AppPaths app_paths(std::string_view app_id, std::string_view product_name);

}  // namespace vorn
