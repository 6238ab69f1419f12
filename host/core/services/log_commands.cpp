/*
 * Lets the page write to the host's log with a numeric level and an optional location.
 */
#include "core/services/services.hpp"

namespace vorn {

void register_log_commands(CommandDispatcher& d, Logger& logger) {
  d.add_sync("plugin:log|log", [&logger](const json& args) -> Result<json> {
    const auto level = log_level_from_number(integer_arg(args, "level"));
    if (!level) return Error{"log level must be 1 (trace) to 5 (error)"};
    std::string target = "webview";
    if (const auto it = args.find("location"); it != args.end() && it->is_string()) {
      // The location `app.js` gives the target `webview:app.js`; a missing, empty or non-string
      // one leaves `webview`.
      if (!it->get<std::string>().empty()) target += ":" + it->get<std::string>();
    }
    logger.write(*level, target, string_arg(args, "message"));
    return json(nullptr);
  });
}

}  // namespace vorn
