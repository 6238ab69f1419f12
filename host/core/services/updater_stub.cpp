// Self-update is not built yet: every updater command fails plainly instead of pretending.
#include "core/services/services.hpp"

namespace vorn {

void register_updater_commands(CommandDispatcher& dispatcher) {
  for (const char* command : {"plugin:updater|check", "plugin:updater|download",
                              "plugin:updater|install", "plugin:updater|download_and_install"}) {
    dispatcher.add_sync(command,
                        [](const json&) -> Result<json> { return Error{"updater not available"}; });
  }
}

}  // namespace vorn
