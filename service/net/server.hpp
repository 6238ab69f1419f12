#pragma once
// The network side: listener, HTTP sessions and WebSocket sessions on one port. Only the files
// of this directory include Beast and Asio.
#include <cstdint>
#include <memory>

namespace vorn {
class Application;
}

namespace vorn::net {

class Server {
 public:
  explicit Server(Application& app);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the listen address of the settings; throws when it cannot.
  void listen();
  std::uint16_t port() const;
  // Serves until SIGINT or SIGTERM (or stop()), with the configured number of threads.
  void run();
  // Stops accepting, closes push connections and ends run(); safe from any thread.
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorn::net
