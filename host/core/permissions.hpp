// The compiled-in permission table: which commands each window may call.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct Capability {
  std::vector<std::string> windows;
  std::set<std::string, std::less<>> commands;
};

class PermissionTable {
 public:
  explicit PermissionTable(std::vector<Capability> capabilities);

  // The one capability the host ships: the default command sets, bound to window `main`.
  static PermissionTable builtin();

  // An error message when `window` may not call `command`, nothing when it may.
  std::optional<std::string> refusal(std::string_view window, std::string_view command) const;

  std::set<std::string, std::less<>> allowed_commands(std::string_view window) const;

 private:
  std::vector<Capability> capabilities_;
};

}  // namespace vorn
