/*
 * Builds the JSON texts sent to push clients, going through one shared serialiser except for the
 * constant ping and pong. Where a frame has a structured payload, that payload is usually
 * serialised first and then embedded as a string, so the client parses twice. The error frame is
 * the exception and nests its data as a plain object.
 */
#include "push/frames.hpp"

#include <nlohmann/json.hpp>

namespace vorn::push {
namespace {
std::string dump(const nlohmann::json& j) {
  // The replace handler turns invalid UTF-8 into U+FFFD; the default handler would throw, and
  // frames can echo text cut in mid-character.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

std::string event_frame(std::string_view event, std::string_view channel,
                        std::string_view data_text) {
  // data_text goes in as a string and is escaped, not parsed: {"n":1} arrives as "{\"n\":1}".
  return dump({{"event", event}, {"channel", channel}, {"data", data_text}});
}

std::string connection_established_frame(std::string_view socket_id, int activity_timeout) {
  const nlohmann::json data = {{"socket_id", socket_id}, {"activity_timeout", activity_timeout}};
  return dump({{"event", "pusher:connection_established"}, {"data", dump(data)}});
}

std::string error_frame(std::optional<int> code, std::string_view message) {
  nlohmann::json data = {{"message", message}};
  data["code"] = code ? nlohmann::json(*code) : nlohmann::json(nullptr);
  return dump({{"event", "pusher:error"}, {"data", data}});
}

std::string subscription_succeeded_frame(std::string_view channel) {
  return dump(
      {{"event", "pusher_internal:subscription_succeeded"}, {"channel", channel}, {"data", "{}"}});
}

std::string subscription_error_frame(std::string_view channel, std::string_view type,
                                     std::string_view error, int status) {
  const nlohmann::json data = {{"type", type}, {"error", error}, {"status", status}};
  return dump({{"event", "pusher:subscription_error"}, {"channel", channel}, {"data", dump(data)}});
}

std::string ping_frame() { return R"({"event":"pusher:ping","data":"{}"})"; }
std::string pong_frame() { return R"({"event":"pusher:pong","data":"{}"})"; }

}  // namespace vorn::push
