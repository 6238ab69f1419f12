// The page end of the bridge, injected by the backend into app pages only (top frame).
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Name of the message handler the backend registers with the web view.
inline constexpr std::string_view kBridgeHandlerName = "vorn";

std::string bridge_script(std::string_view token);

// The script that hands one native message to the page's bridge.
std::string page_delivery_script(const std::string& message_json);

}  // namespace vorn
