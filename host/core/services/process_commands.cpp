/*
 * Passes the page's exit and restart requests to the host's callbacks, asking the dispatcher to
 * run them on the main thread.
 */
#include "core/services/services.hpp"

namespace vorn {

void register_process_commands(CommandDispatcher& d, ProcessControl control) {
  d.add_sync(
      "plugin:process|exit",
      [exit = control.exit](const json& args) -> Result<json> {
        // Stays 0 when `code` is missing or not an integer.
        int code = 0;
        if (args.is_object() && args.contains("code") && args["code"].is_number_integer()) {
          code = args["code"].get<int>();
        }
        exit(code);
        return json(nullptr);
      },
      RunOn::kMain);
  d.add_sync(
      "plugin:process|restart",
      [restart = control.restart](const json&) -> Result<json> {
        restart();
        return json(nullptr);
      },
      RunOn::kMain);
}

}  // namespace vorn
