#include "core/engine_environment.hpp"

#include <charconv>
#include <system_error>

namespace vorn {

std::optional<std::filesystem::path> first_render_node(const std::filesystem::path& dri_dir) {
  std::optional<std::filesystem::path> first;
  int lowest = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dri_dir, error)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view prefix = "renderD";
    if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
    int number = 0;
    const char* digits = name.data() + prefix.size();
    const auto [end, failure] = std::from_chars(digits, name.data() + name.size(), number);
    if (failure != std::errc{} || end != name.data() + name.size()) continue;
    if (!first || number < lowest) {
      first = entry.path();
      lowest = number;
    }
  }
  return first;
}

std::vector<EnvironmentDefault> engine_environment(const std::filesystem::path& dri_dir) {
  // Machines without a GPU (virtual machines, remote sessions) have no render node; the engine
  // gets the conventional first one, which only GPU buffers or WebGL would open (both off).
  const auto render_node = first_render_node(dri_dir).value_or(dri_dir / "renderD128");
  return {
      // GDK opens a GL context at start to choose the window's visual; nothing here draws with
      // GL.
      {"GDK_GL", "disable"},
      // WebKit's GPU buffer transport only serves composited pages, yet it creates a GL context
      // in the UI process to probe it.
      {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
      // Without it WebKit opens a GL display in the UI process just to learn the GPU's device.
      {"WEBKIT_WEB_RENDER_DEVICE_FILE", render_node.string()},
  };
}

std::vector<std::string> apply_environment_defaults(
    const std::vector<EnvironmentDefault>& defaults,
    const std::function<const char*(const char*)>& get,
    const std::function<void(const char*, const char*)>& set) {
  std::vector<std::string> applied;
  for (const auto& entry : defaults) {
    if (get(entry.name.c_str()) != nullptr) continue;
    set(entry.name.c_str(), entry.value.c_str());
    applied.push_back(entry.name);
  }
  return applied;
}

}  // namespace vorn
