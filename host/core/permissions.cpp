/*
 * Decides which window may call which command. The static family lists are expanded into full
 * names such as `plugin:store|load`, held in a capability together with the windows it covers.
 * Both queries walk the capabilities and combine those that name the window, so a grant in one is
 * never cancelled by another. No method changes the table after construction.
 */
#include "core/permissions.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace vorn {
namespace {

// Owns none of its text: the list and the views refer to arrays and literals that last as long as
// the static table below. A command must be listed here to be granted by builtin, even if a
// handler is registered for it.
struct Family {
  std::string_view name;
  std::initializer_list<std::string_view> commands;
};

// Window-changing commands (show, hide, minimise, close, focus, resize, drag) are absent on
// purpose: only the host moves the window between shown and hidden.
const Family kDefaultFamilies[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "shell_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"log", {"log"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "request_permission", "show"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"process", {"exit", "restart"}},
    {"resources", {"close"}},
    {"store",
     {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
      "reset", "save", "set", "values"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
      "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
      "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
      "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
      "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
      "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
      "scale_factor",       "scene_identifier",   "theme",           "title"}},
};

}  // namespace

PermissionTable::PermissionTable(std::vector<Capability> capabilities)
    : capabilities_(std::move(capabilities)) {}

PermissionTable PermissionTable::builtin() {
  Capability main{{"main"}, {}};
  for (const auto& family : kDefaultFamilies) {
    for (auto command : family.commands) {
      // The page must send exactly this spelling, since the lookup in refusal does no trimming,
      // case folding or wildcard matching.
      main.commands.insert("plugin:" + std::string(family.name) + "|" + std::string(command));
    }
  }
  return PermissionTable({std::move(main)});
}

// An empty result means the call is allowed. With the builtin table, `plugin:window|hide` from
// `main` gives "plugin:window|hide not allowed on window main", while any command from `other`
// gives "window other is not allowed to call native commands".
std::optional<std::string> PermissionTable::refusal(std::string_view window,
                                                    std::string_view command) const {
  // Remembers whether some capability named the window, which only decides the wording of the
  // refusal.
  bool window_known = false;
  for (const auto& capability : capabilities_) {
    if (std::find(capability.windows.begin(), capability.windows.end(), window) ==
        capability.windows.end()) {
      continue;
    }
    window_known = true;
    // A miss here does not end the search, because a later capability may cover the same window
    // and hold the command.
    if (capability.commands.contains(command)) return std::nullopt;
  }
  if (!window_known) {
    return "window " + std::string(window) + " is not allowed to call native commands";
  }
  return std::string(command) + " not allowed on window " + std::string(window);
}

std::set<std::string, std::less<>> PermissionTable::allowed_commands(
    std::string_view window) const {
  // Being a set, this keeps one copy of a command granted by several capabilities. It stays empty
  // for a window that none of them names.
  std::set<std::string, std::less<>> all;
  for (const auto& capability : capabilities_) {
    if (std::find(capability.windows.begin(), capability.windows.end(), window) !=
        capability.windows.end()) {
      all.insert(capability.commands.begin(), capability.commands.end());
    }
  }
  return all;
}

}  // namespace vorn
