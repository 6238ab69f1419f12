#include "core/dispatcher.hpp"

#include <utility>

namespace vorn {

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
  if (!value.is_number_integer()) {
    throw ArgumentError("argument `" + std::string(name) + "` must be an integer");
  }
  return value.get<std::int64_t>();
}

CommandDispatcher::CommandDispatcher(PermissionTable permissions)
    : permissions_(std::move(permissions)) {}

void CommandDispatcher::add(std::string command, Handler handler) {
  handlers_.insert_or_assign(std::move(command), std::move(handler));
}

void CommandDispatcher::add_sync(std::string command, SyncHandler handler) {
  add(std::move(command),
      [handler = std::move(handler)](const json& args, Reply reply) { reply(handler(args)); });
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
  try {
    it->second(args, reply);
  } catch (const ArgumentError& e) {
    reply(Error{"invalid arguments for " + std::string(command) + ": " + e.what()});
  } catch (const std::exception& e) {
    reply(Error{std::string(command) + " failed: " + e.what()});
  }
}

}  // namespace vorn
