/*
 * Works out the per-user paths from the environment and creates nothing on disk. With HOME=/home/u
 * and no XDG variables, the data directory is /home/u/.local/share followed by the app id, and the
 * logs sit inside it.
 */
#include "core/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vorn {
namespace {

std::filesystem::path home_dir() {
  // An empty HOME counts as unset, and the user database is asked next.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/tmp";
}

std::filesystem::path xdg_dir(const char* variable, const char* fallback) {
  // Relative values are invalid by the XDG rules and are ignored.
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  return home_dir() / fallback;
}

}  // namespace

AppPaths app_paths(std::string_view app_id, std::string_view product_name) {
  AppPaths paths;
  paths.data_dir = xdg_dir("XDG_DATA_HOME", ".local/share") / app_id;
  paths.log_dir = paths.data_dir / "logs";
  paths.cache_dir = xdg_dir("XDG_CACHE_HOME", ".cache") / app_id;
  paths.log_file = paths.log_dir / (std::string(product_name) + ".log");
  return paths;
}

}  // namespace vorn
