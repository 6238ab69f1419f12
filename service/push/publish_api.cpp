/*
 * Serves the HTTP routes through which a server publishes events to push channels. A request is
 * authenticated over its raw target, query and body, then parsed and checked into Event values,
 * and only then handed to the registry. Failures along the way are thrown as HttpError, with 404,
 * 401 and 413 for particular cases and bad_request for malformed input. Both routes share the same
 * steps; the batch route reads a list of events.
 */
#include "push/publish_api.hpp"

#include <nlohmann/json.hpp>

#include "core/time.hpp"
#include "http/error.hpp"

namespace vorn::push {
namespace {

constexpr std::size_t kMaxChannelsPerEvent = 100;
constexpr std::size_t kMaxBatch = 10;
constexpr std::size_t kMaxDataBytes = 10 * 1024;

void authenticate(const Hub& hub, const http::Request& request) {
  if (request.param("app_id") != hub.credentials().app_id) {
    throw http::HttpError(404, "Unknown app_id");
  }
  // The signature covers the path exactly as the library wrote it, before any decoding.
  std::string path = request.target.substr(0, request.target.find('?'));
  if (auto reason = verify_publish(hub.credentials(), request.method, path, request.query,
                                   request.body, clock::now_seconds())) {
    throw http::HttpError(401, *reason);
  }
}

nlohmann::json parse_body(const http::Request& request) {
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    throw http::HttpError::bad_request("The body must be a JSON object");
  }
  return body;
}

struct Event {
  std::vector<std::string> channels;
  std::string name;
  std::string data;
  // Connection to leave out; empty means that nobody is left out.
  std::string socket_id;
};

Event read_event(const nlohmann::json& item) {
  Event e;
  if (!item.is_object()) throw http::HttpError::bad_request("Each event must be an object");
  if (!item.contains("name") || !item["name"].is_string() ||
      !valid_event_name(item["name"].get<std::string>())) {
    throw http::HttpError::bad_request("Missing or invalid event name");
  }
  e.name = item["name"].get<std::string>();
  // When both are present, the `channels` list wins and `channel` is ignored.
  if (item.contains("channels")) {
    if (!item["channels"].is_array()) throw http::HttpError::bad_request("channels must be a list");
    for (const auto& c : item["channels"]) {
      if (!c.is_string()) throw http::HttpError::bad_request("channels must be texts");
      e.channels.push_back(c.get<std::string>());
    }
  } else if (item.contains("channel") && item["channel"].is_string()) {
    e.channels.push_back(item["channel"].get<std::string>());
  }
  if (e.channels.empty()) throw http::HttpError::bad_request("No channel given");
  if (e.channels.size() > kMaxChannelsPerEvent) {
    throw http::HttpError::bad_request("Too many channels (at most 100)");
  }
  // One bad name refuses the entire event, including its valid channels.
  for (const auto& c : e.channels) {
    if (!valid_channel_name(c)) throw http::HttpError::bad_request("Invalid channel name");
  }
  // The conditional yields a temporary in both cases, and binding it to a const reference keeps it
  // alive to the end of the function. Missing data counts as an empty text.
  const nlohmann::json& data = item.contains("data") ? item["data"] : nlohmann::json("");
  // Text is passed on unchanged, while other JSON is serialised compactly: {"n": 1} becomes
  // {"n":1}. The size limit of 10240 bytes applies to this resulting text.
  e.data = data.is_string() ? data.get<std::string>() : data.dump();
  if (e.data.size() > kMaxDataBytes) {
    throw http::HttpError(413, "Event data too large (at most 10 KB)");
  }
  if (item.contains("socket_id") && item["socket_id"].is_string()) {
    e.socket_id = item["socket_id"].get<std::string>();
    if (!valid_socket_id(e.socket_id)) throw http::HttpError::bad_request("Invalid socket_id");
  }
  return e;
}

void deliver(Hub& hub, const Event& e) {
  // A connection subscribed to several of the listed channels gets a frame for each of them.
  for (const auto& channel : e.channels) {
    hub.registry().publish(channel, e.name, e.data, e.socket_id);
  }
}

}  // namespace

void register_publish_api(http::Router& router, Hub& hub) {
  // The handlers keep a reference to the hub, which must therefore outlive the router's use of
  // them.
  router.post("/apps/{app_id}/events", [&hub](http::Request& request) {
    authenticate(hub, request);
    // Validate before delivering anything so a bad request publishes nothing.
    const Event e = read_event(parse_body(request));
    deliver(hub, e);
    return http::Response::json(nlohmann::json::object());
  });
  router.post("/apps/{app_id}/batch_events", [&hub](http::Request& request) {
    // Authentication comes before parsing because the signature covers the body's raw bytes
    // through its MD5.
    authenticate(hub, request);
    const nlohmann::json body = parse_body(request);
    if (!body.contains("batch") || !body["batch"].is_array()) {
      throw http::HttpError::bad_request("batch must be a list");
    }
    if (body["batch"].size() > kMaxBatch) {
      throw http::HttpError::bad_request("Too many events in one batch (at most 10)");
    }
    // Reading all events before delivering the first makes the batch all or nothing: if the third
    // is invalid, the first two are not sent either.
    std::vector<Event> events;
    for (const auto& item : body["batch"]) events.push_back(read_event(item));
    for (const auto& e : events) deliver(hub, e);
    return http::Response::json({{"batch", nlohmann::json::array()}});
  });
}

}  // namespace vorn::push
