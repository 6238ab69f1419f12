/*
 * Runs the client side of the push protocol on text alone: a frame comes in, and the replies go
 * back in an Outcome that the caller has to send. Each Connection keeps the set of channels it
 * holds and passes its changes on to the hub's registry, which does the delivering. A private
 * channel is joined only after its signature is verified for this socket id, and the listener is
 * then registered under the user remembered for that socket and channel.
 */
#include "push/hub.hpp"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "core/crypto.hpp"
#include "push/frames.hpp"

namespace vorn::push {

Hub::Hub(AppCredentials credentials, int activity_timeout_seconds)
    : credentials_(std::move(credentials)), activity_timeout_(activity_timeout_seconds) {}

std::optional<CloseRequest> Hub::admit(std::string_view key,
                                       std::optional<std::string_view> protocol) const {
  // The key is tested before the protocol, so a wrong key without a protocol is answered 4001, not
  // 4008. At most 100 characters of the key are echoed.
  if (!crypto::equal_constant_time(key, credentials_.key)) {
    return CloseRequest{4001,
                        "App key " + std::string(key.substr(0, 100)) + " not in this cluster"};
  }
  if (!protocol) return CloseRequest{4008, "No protocol version supplied"};
  if (*protocol != "5" && *protocol != "6" && *protocol != "7") {
    return CloseRequest{4007, "Unsupported protocol version"};
  }
  return std::nullopt;
}

std::string Hub::new_socket_id() const {
  // Two random numbers from 0 to 999999999 joined by a dot, without padding, for example
  // 52.901733.
  return std::to_string(randombytes_uniform(1000000000u)) + "." +
         std::to_string(randombytes_uniform(1000000000u));
}

Connection::Connection(Hub& hub, std::string socket_id)
    : hub_(hub), socket_id_(std::move(socket_id)) {}

Connection::~Connection() = default;

std::string Connection::greeting() const {
  return connection_established_frame(socket_id_, hub_.activity_timeout());
}

void Connection::leave_all(const Subscriber* self) {
  // `self` must be the subscriber that was passed to on_message, since the registry finds the
  // entry by its address. If that object has already expired, its entry is dropped all the same.
  for (const auto& channel : channels_) hub_.registry().unsubscribe(channel, self);
  channels_.clear();
}

Outcome Connection::on_message(std::string_view text, const std::shared_ptr<Subscriber>& self) {
  Outcome out;
  // With exceptions off, bad input gives a discarded value and ends in an error frame. The key is
  // looked for before it is read, because operator[] on a const object requires it to exist.
  const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object() || !message.contains("event") ||
      !message["event"].is_string()) {
    out.replies.push_back(
        error_frame(std::nullopt, "Invalid message: a JSON object with an event is expected"));
    return out;
  }
  const std::string event = message["event"].get<std::string>();
  // `data` may arrive as an object or as JSON text; both are accepted.
  nlohmann::json data = message.value("data", nlohmann::json::object());
  if (data.is_string()) {
    nlohmann::json parsed = nlohmann::json::parse(data.get<std::string>(), nullptr, false);
    // Text that does not parse becomes an empty object, so a subscribe is then refused for its
    // missing channel. Text that parses may still be a number or an array, which is why the
    // handlers test is_object themselves.
    data = parsed.is_discarded() ? nlohmann::json::object() : std::move(parsed);
  }
  if (event == "pusher:ping") {
    out.replies.push_back(pong_frame());
  } else if (event == "pusher:pong") {
    // Activity alone is what matters; the socket layer noted it.
  } else if (event == "pusher:subscribe") {
    return subscribe(data, self);
  } else if (event == "pusher:unsubscribe") {
    if (data.is_object() && data.contains("channel") && data["channel"].is_string()) {
      const std::string channel = data["channel"].get<std::string>();
      // The registry is touched only if this connection held the channel. The client gets no reply
      // in either case.
      if (channels_.erase(channel) > 0) hub_.registry().unsubscribe(channel, self.get());
    }
  } else if (event.starts_with("client-")) {
    out.replies.push_back(
        error_frame(std::nullopt, "Client events are not enabled for this application"));
  } else {
    out.replies.push_back(error_frame(std::nullopt, "Unsupported event: " + event.substr(0, 100)));
  }
  return out;
}

Outcome Connection::subscribe(const nlohmann::json& data, const std::shared_ptr<Subscriber>& self) {
  Outcome out;
  // The refusals below return before channels_ or the registry is changed, so a failed subscribe
  // leaves earlier subscriptions as they were.
  if (!data.is_object() || !data.contains("channel") || !data["channel"].is_string()) {
    out.replies.push_back(error_frame(std::nullopt, "Subscription without a channel"));
    return out;
  }
  const std::string channel = data["channel"].get<std::string>();
  if (!valid_channel_name(channel)) {
    out.replies.push_back(subscription_error_frame(channel.substr(0, 200), "InvalidChannel",
                                                   "Invalid channel name", 400));
    return out;
  }
  if (channel.starts_with("presence-")) {
    out.replies.push_back(subscription_error_frame(channel, "UnsupportedChannel",
                                                   "Presence channels are not supported", 400));
    return out;
  }
  if (channel.starts_with("private-")) {
    // A missing or non-text auth becomes an empty string and goes through the same verification as
    // a given one.
    const std::string auth = data.contains("auth") && data["auth"].is_string()
                                 ? data["auth"].get<std::string>()
                                 : std::string();
    if (!verify_channel_auth(hub_.credentials(), socket_id_, channel, auth)) {
      out.replies.push_back(subscription_error_frame(
          channel, "AuthError", "Invalid signature for this socket and channel", 401));
      return out;
    }
  }
  // A channel already held passes even at the limit: with 1000 channels, subscribing again to one
  // of them succeeds, while a new one gets LimitReached.
  if (!channels_.contains(channel) && channels_.size() >= kMaxChannelsPerConnection) {
    out.replies.push_back(subscription_error_frame(channel, "LimitReached",
                                                   "Too many channels on one connection", 400));
    return out;
  }
  // For a channel already held, neither this set nor the registry gains an entry, yet the client
  // is still told that it succeeded.
  channels_.insert(channel);
  // Private channels: the user the signature was given to (see ListenerIdentities).
  hub_.registry().subscribe(channel, self,
                            channel.starts_with("private-")
                                ? hub_.identities().user_of(socket_id_, channel)
                                : std::nullopt);
  out.replies.push_back(subscription_succeeded_frame(channel));
  return out;
}

}  // namespace vorn::push
