#include "core/services/services.hpp"

namespace vorn {

void register_notification_commands(CommandDispatcher& d, Notify notify) {
  // Desktop notifications need no grant on Linux desktops: the permission is always there.
  d.add_sync("plugin:notification|is_permission_granted",
             [](const json&) -> Result<json> { return json(true); });
  d.add_sync("plugin:notification|request_permission",
             [](const json&) -> Result<json> { return json("granted"); });
  d.add_sync("plugin:notification|permission_state",
             [](const json&) -> Result<json> { return json("granted"); });
  d.add_sync("plugin:notification|check_permissions", [](const json&) -> Result<json> {
    return json({{"display", "granted"}});
  });

  auto show = [notify](const json& args, Reply reply) {
    // Accept both {title, body} and {options: {title, body}}.
    const json& options = args.contains("options") ? require_arg(args, "options") : args;
    const std::string title = string_arg(options, "title");
    const std::string body = options.contains("body") && options["body"].is_string()
                                 ? options["body"].get<std::string>()
                                 : std::string();
    notify(title, body, [reply](Status status) {
      if (status) {
        reply(json(nullptr));
      } else {
        reply(Error{status.error()});
      }
    });
  };
  // The desktop's notification service is called from the UI thread's main loop.
  d.add("plugin:notification|notify", show, RunOn::kMain);
  d.add("plugin:notification|show", show, RunOn::kMain);
}

}  // namespace vorn
