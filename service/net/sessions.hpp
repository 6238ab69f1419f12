#pragma once
// Per-connection sessions (internal to net/).
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>
#include <mutex>
#include <vector>

#include "net/connection_limits.hpp"

namespace vorn {
class Application;
}

namespace vorn::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

class WebSocketSession;

// Open push connections, so that a stop can close them politely.
class SocketDirectory {
 public:
  void add(const std::shared_ptr<WebSocketSession>& session);
  void close_all();

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<WebSocketSession>> sessions_;
};

// Runs handlers marked blocking (password hashing) away from the network threads; its size also
// bounds how many argon2 computations (and their memory) run at once.
using BlockingPool = asio::thread_pool;

// Each session holds its connection's slot until it ends.
void start_http_session(tcp::socket socket, ConnectionLimits::Slot slot, Application& app,
                        SocketDirectory& sockets, BlockingPool& blocking);
void start_websocket_session(beast::tcp_stream stream,
                             beast::http::request<beast::http::string_body> request,
                             ConnectionLimits::Slot slot, Application& app,
                             SocketDirectory& sockets);

}  // namespace vorn::net
