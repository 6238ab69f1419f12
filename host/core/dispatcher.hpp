// Command dispatch: every call from the page goes through the permission table, then to the
// one handler registered under its name.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/permissions.hpp"
#include "core/result.hpp"

namespace vorn {

using json = nlohmann::json;

// Handlers may answer later (from another thread or a main-loop callback); the reply is called
// exactly once.
using Reply = std::function<void(Result<json>)>;
using Handler = std::function<void(const json& args, Reply reply)>;
using SyncHandler = std::function<Result<json>(const json& args)>;

// Thrown by argument helpers; turned into an error reply at the dispatch boundary.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const json& require_arg(const json& args, std::string_view name);
std::string string_arg(const json& args, std::string_view name);
std::int64_t integer_arg(const json& args, std::string_view name);

class CommandDispatcher {
 public:
  explicit CommandDispatcher(PermissionTable permissions);

  void add(std::string command, Handler handler);
  void add_sync(std::string command, SyncHandler handler);

  void invoke(std::string_view window, std::string_view command, const json& args,
              Reply reply) const;

  bool handles(std::string_view command) const { return handlers_.contains(command); }
  const PermissionTable& permissions() const { return permissions_; }

 private:
  PermissionTable permissions_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace vorn
