#pragma once
// The push endpoint without sockets: admits connections, runs the client side of the protocol
// (ping, subscribe, unsubscribe) and fans events out through the channel registry.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "push/channel_registry.hpp"
#include "push/listener_identities.hpp"
#include "push/signature.hpp"

namespace vorn::push {

struct CloseRequest {
  int code;
  std::string reason;
};

struct Outcome {
  std::vector<std::string> replies;  // frames to send to this connection, in order
  std::optional<CloseRequest> close;
};

class Hub;

// Protocol state of one WebSocket connection.
class Connection {
 public:
  Connection(Hub& hub, std::string socket_id);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& socket_id() const { return socket_id_; }
  std::string greeting() const;
  // Handles one text frame from the client. `self` is the subscriber that receives the
  // channel's events when the frame subscribes.
  Outcome on_message(std::string_view text, const std::shared_ptr<Subscriber>& self);
  // Leaves every channel; called when the socket closes.
  void leave_all(const Subscriber* self);
  std::size_t channel_count() const { return channels_.size(); }

 private:
  Outcome subscribe(const nlohmann::json& data, const std::shared_ptr<Subscriber>& self);

  Hub& hub_;
  std::string socket_id_;
  std::set<std::string> channels_;
};

class Hub {
 public:
  Hub(AppCredentials credentials, int activity_timeout_seconds);

  const AppCredentials& credentials() const { return credentials_; }
  ChannelRegistry& registry() { return registry_; }
  ListenerIdentities& identities() { return identities_; }
  int activity_timeout() const { return activity_timeout_; }

  // Admission of a connection to "/app/{key}": nothing when accepted, else the pusher:error
  // code and message to send before closing.
  std::optional<CloseRequest> admit(std::string_view key,
                                    std::optional<std::string_view> protocol) const;
  std::string new_socket_id() const;

 private:
  AppCredentials credentials_;
  int activity_timeout_;
  ChannelRegistry registry_;
  ListenerIdentities identities_;
};

// Most channels one connection may hold; a guard against a client exhausting memory.
inline constexpr std::size_t kMaxChannelsPerConnection = 1000;

}  // namespace vorn::push
