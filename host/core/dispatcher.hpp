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

// Where a command's handler runs. Commands never run on the caller's (the UI) thread unless
// they must touch the window: the page stays responsive while a command works.
enum class RunOn {
  kWorker,       // the ordered command thread (default)
  kLongRunning,  // a second ordered thread for slow work (network, installs)
  kMain,         // the UI thread, for commands that touch the window or the UI's main loop
};

using Task = std::function<void()>;
struct Executors {
  std::function<void(Task)> worker;
  std::function<void(Task)> long_running;
  std::function<void(Task)> main;
  // Runs everything at once on the calling thread (unit tests).
  static Executors inline_all();
};

class CommandDispatcher {
 public:
  explicit CommandDispatcher(PermissionTable permissions,
                             Executors executors = Executors::inline_all());

  void add(std::string command, Handler handler, RunOn run_on = RunOn::kWorker);
  void add_sync(std::string command, SyncHandler handler, RunOn run_on = RunOn::kWorker);

  void invoke(std::string_view window, std::string_view command, const json& args,
              Reply reply) const;

  bool handles(std::string_view command) const { return handlers_.contains(command); }
  const PermissionTable& permissions() const { return permissions_; }

 private:
  struct Entry {
    Handler handler;
    RunOn run_on;
  };
  PermissionTable permissions_;
  Executors executors_;
  std::map<std::string, Entry, std::less<>> handlers_;
};

}  // namespace vorn
