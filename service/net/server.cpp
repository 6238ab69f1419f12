#include "net/server.hpp"

#include <csignal>
#include <thread>
#include <vector>

#include "app/application.hpp"
#include "core/log.hpp"
#include "net/sessions.hpp"

namespace vorn::net {

struct Server::State {
  explicit State(Application& a)
      : app(a),
        io(a.settings().threads),
        acceptor(io),
        signals(io, SIGINT, SIGTERM),
        grace(io),
        blocking(static_cast<std::size_t>(a.settings().threads)) {}

  void accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) {
        socket.set_option(tcp::no_delay(true), ec);
        start_http_session(std::move(socket), app, sockets, blocking);
      } else {
        // Out of descriptors and the like: keep accepting after a pause instead of spinning.
        log::warn(std::string("accept failed: ") + ec.message());
      }
      accept();
    });
  }

  void stop() {
    asio::post(io, [this] {
      if (stopping) return;
      stopping = true;
      log::info("stopping");
      beast::error_code ignored;
      acceptor.close(ignored);
      signals.cancel(ignored);
      sockets.close_all();
      // A moment for replies and close frames in flight, then the loop ends.
      grace.expires_after(std::chrono::milliseconds(300));
      grace.async_wait([this](beast::error_code) { io.stop(); });
    });
  }

  Application& app;
  asio::io_context io;
  tcp::acceptor acceptor;
  asio::signal_set signals;
  asio::steady_timer grace;
  SocketDirectory sockets;
  BlockingPool blocking;
  bool stopping = false;
};

Server::Server(Application& app) : state_(std::make_unique<State>(app)) {}

Server::~Server() = default;

void Server::listen() {
  const auto& s = state_->app.settings();
  const tcp::endpoint endpoint(asio::ip::make_address(s.host), s.port);
  auto& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
}

std::uint16_t Server::port() const { return state_->acceptor.local_endpoint().port(); }

void Server::run() {
  state_->signals.async_wait([this](beast::error_code ec, int) {
    if (!ec) stop();
  });
  state_->accept();
  const int extra = state_->app.settings().threads - 1;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(extra));
  for (int i = 0; i < extra; ++i) threads.emplace_back([this] { state_->io.run(); });
  state_->io.run();
  for (auto& t : threads) t.join();
  state_->blocking.join();
}

void Server::stop() { state_->stop(); }

}  // namespace vorn::net
