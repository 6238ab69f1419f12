/*
 * Filters messages from the page and dispatches those it accepts. on_message checks the sender's
 * URL, the shape and the token, in that order; a refused message is only logged, an accepted one
 * has its result posted with the caller's id.
 */
#include "core/bridge_endpoint.hpp"

#include "core/config.hpp"
#include "core/log.hpp"

namespace vorn {

bool has_origin(std::string_view url, std::string_view origin) {
  // An empty origin must match nothing: every URL starts with an empty string.
  if (origin.empty() || !url.starts_with(origin)) return false;
  const auto rest = url.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool is_app_origin(std::string_view url) {
  return has_origin(url, config::kOrigin) || has_origin(url, config::kDevServerOrigin);
}

BridgeEndpoint::BridgeEndpoint(const CommandDispatcher& dispatcher, std::string token,
                               PagePost post)
    : dispatcher_(dispatcher), token_(std::move(token)), post_(std::move(post)) {}

bool BridgeEndpoint::on_message(std::string_view window, std::string_view page_url,
                                std::string_view text) {
  // A page from anywhere else never reaches native code, and gets no answer either.
  if (!is_app_origin(page_url)) {
    host_log(LogLevel::kWarn, "refused a native call from " + std::string(page_url));
    return false;
  }
  // With false, bad JSON gives a discarded value instead of an exception, and the is_object()
  // check then refuses it.
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("id") || !message["id"].is_number_unsigned() ||
      !message.contains("cmd") || !message["cmd"].is_string()) {
    host_log(LogLevel::kWarn, "ignored a malformed bridge message");
    return false;
  }
  if (!message.contains("token") || message["token"] != token_) {
    host_log(LogLevel::kWarn, "refused a native call without the bridge token");
    return false;
  }
  const auto id = message["id"].get<std::uint64_t>();
  const json args = message.contains("args") ? message["args"] : json::object();
  // The callback copies post and id, so a reply may come after this method has returned.
  dispatcher_.invoke(
      window, message["cmd"].get<std::string>(), args, [post = post_, id](Result<json> result) {
        if (result) {
          post({{"kind", "reply"}, {"id", id}, {"ok", true}, {"value", *result}});
        } else {
          post({{"kind", "reply"}, {"id", id}, {"ok", false}, {"error", result.error()}});
        }
      });
  return true;
}

}  // namespace vorn
