/*
 * Routes a page call to native code: invoke checks the permission table, looks up the handler by
 * name and hands a task to the executor chosen at registration. The argument helpers throw
 * ArgumentError, which that task turns into an error reply, so a handler can read its arguments
 * without answering for bad ones itself. Queued tasks refer to entries in the handler map, so the
 * dispatcher must outlive them.
 */
#include "core/dispatcher.hpp"

#include <utility>

namespace vorn {

// The result refers into `args` and is valid only while that JSON value lives.
const json& require_arg(const json& args, std::string_view name) {
  if (!args.is_object()) throw ArgumentError("arguments must be a JSON object");
  const auto it = args.find(name);
  if (it == args.end()) throw ArgumentError("missing argument `" + std::string(name) + "`");
  return *it;
}

std::string string_arg(const json& args, std::string_view name) {
  const json& value = require_arg(args, name);
  if (!value.is_string()) {
    throw ArgumentError("argument `" + std::string(name) + "` must be a string");
  }
  return value.get<std::string>();
}

std::int64_t integer_arg(const json& args, std::string_view name) {
  const json& value = require_arg(args, name);
  // This tests the stored JSON type: 3 passes, while 3.0 and "3" are refused.
  if (!value.is_number_integer()) {
    throw ArgumentError("argument `" + std::string(name) + "` must be an integer");
  }
  return value.get<std::int64_t>();
}

Executors Executors::inline_all() {
  auto now = [](Task task) { task(); };
  return {now, now, now};
}

CommandDispatcher::CommandDispatcher(PermissionTable permissions, Executors executors)
    : permissions_(std::move(permissions)), executors_(std::move(executors)) {}

void CommandDispatcher::add(std::string command, Handler handler, RunOn run_on) {
  // Adding a name a second time replaces its handler and its thread choice.
  handlers_.insert_or_assign(std::move(command), Entry{std::move(handler), run_on});
}

void CommandDispatcher::add_sync(std::string command, SyncHandler handler, RunOn run_on) {
  add(
      std::move(command),
      [handler = std::move(handler)](const json& args, Reply reply) { reply(handler(args)); },
      run_on);
}

void CommandDispatcher::invoke(std::string_view window, std::string_view command, const json& args,
                               Reply reply) const {
  if (auto refusal = permissions_.refusal(window, command)) {
    reply(Error{*refusal});
    return;
  }
  const auto it = handlers_.find(command);
  if (it == handlers_.end()) {
    reply(Error{std::string(command) + " is not available in this host"});
    return;
  }
  const Entry& entry = it->second;
  // The task may run after invoke has returned, so name, arguments and reply are captured by
  // value. The entry can stay a reference because adding other commands does not move map nodes.
  auto run = [&entry, name = std::string(command), args, reply = std::move(reply)] {
    try {
      // The handler gets a copy of the reply, which leaves this one usable in the catch blocks.
      entry.handler(args, reply);
    } catch (const ArgumentError& e) {
      reply(Error{"invalid arguments for " + name + ": " + e.what()});
    } catch (const std::exception& e) {
      reply(Error{name + " failed: " + e.what()});
    }
  };
  switch (entry.run_on) {
    case RunOn::kWorker:
      executors_.worker(std::move(run));
      break;
    case RunOn::kLongRunning:
      executors_.long_running(std::move(run));
      break;
    case RunOn::kMain:
      executors_.main(std::move(run));
      break;
  }
}

}  // namespace vorn
