/*
 * Accepts connections, applies the connection caps and runs the event loop on several threads.
 * listen has to come before port and run, because port reads the bound acceptor and run starts
 * accepting on it. Each accepted socket gets its own strand, so a session's handlers do not
 * overlap although the threads share one io_context. A signal or stop closes the listener and the
 * push sessions, and after a short grace period ends the loop, which lets run return.
 */
#include "net/server.hpp"

#include <sys/resource.h>

#include <csignal>
#include <thread>
#include <vector>

#include "app/application.hpp"
#include "core/log.hpp"
#include "net/sessions.hpp"

namespace vorn::net {
namespace {

// After a failed accept (out of descriptors and the like) the listener waits this long: the
// pending connection stays queued, so accepting again at once would only fail again.
constexpr auto kAcceptPause = std::chrono::milliseconds(250);
constexpr auto kReportInterval = std::chrono::seconds(10);

std::size_t descriptor_limit() {
  rlimit limit{};
  // An unlimited or unreadable limit counts as 1048576, which keeps the cap computed from it
  // finite.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

struct Server::State {
  explicit State(Application& a)
      : app(a),
        limits(connection_cap(a.settings().max_connections, descriptor_limit()),
               a.settings().max_connections_per_address),
        io(a.settings().threads),
        acceptor(io),
        signals(io, SIGINT, SIGTERM),
        grace(io),
        pause(io),
        blocking(static_cast<std::size_t>(a.settings().threads)) {}

  void accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      // stop closes the acceptor, which ends the accept chain here.
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec) {
        accept_failures.warn("accept failed: " + ec.message() + "; pausing new connections");
        pause.expires_after(kAcceptPause);
        pause.async_wait([this](beast::error_code wait) {
          if (!wait && acceptor.is_open()) accept();
        });
        return;
      }
      admit(std::move(socket));
      accept();
    });
  }

  // Starts a session when the caps leave room; otherwise the connection is closed at once,
  // which frees its descriptor for the connections already being served.
  void admit(tcp::socket socket) {
    beast::error_code ec;
    const auto remote = socket.remote_endpoint(ec);
    // Connections whose address cannot be read share one count under the empty string.
    const std::string address = ec ? std::string() : remote.address().to_string();
    auto slot = limits.admit(address);
    if (!slot) {
      refusals.warn("connection from " + address + " refused: " + std::to_string(limits.open()) +
                    " open (at most " + std::to_string(limits.total()) + ", " +
                    std::to_string(limits.per_address()) + " per address)");
      socket.close(ec);
      return;
    }
    // Small frames and replies go out at once instead of waiting to be merged. A failure here is
    // ignored, since the connection works without it.
    socket.set_option(tcp::no_delay(true), ec);
    start_http_session(std::move(socket), std::move(*slot), app, sockets, blocking);
  }

  void stop() {
    // Posted, so that callers on any thread leave the work to the loop.
    asio::post(io, [this] {
      if (stopping) return;
      stopping = true;
      log::info("stopping");
      beast::error_code ignored;
      acceptor.close(ignored);
      pause.cancel();
      // Completes the wait in run with an error, which its handler ignores.
      signals.cancel(ignored);
      sockets.close_all();
      // A moment for replies and close frames in flight, then the loop ends.
      grace.expires_after(std::chrono::milliseconds(300));
      grace.async_wait([this](beast::error_code) { io.stop(); });
    });
  }

  Application& app;
  // Before the io_context: sessions destroyed with its pending handlers give their slots back.
  ConnectionLimits limits;
  asio::io_context io;
  tcp::acceptor acceptor;
  asio::signal_set signals;
  asio::steady_timer grace;
  asio::steady_timer pause;
  log::Throttled accept_failures{kReportInterval};
  log::Throttled refusals{kReportInterval};
  SocketDirectory sockets;
  // Declared after io and so destroyed before it: jobs on the pool post their responses to
  // executors of io.
  BlockingPool blocking;
  bool stopping = false;
};

Server::Server(Application& app) : state_(std::make_unique<State>(app)) {}

Server::~Server() = default;

// The host must be a numeric address, because make_address does not resolve names. Port 0 lets the
// system choose, and port() then tells which one it was.
void Server::listen() {
  const auto& s = state_->app.settings();
  const tcp::endpoint endpoint(asio::ip::make_address(s.host), s.port);
  auto& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol());
  // Must precede bind; it lets a restarted service take the port while old connections are still
  // in TIME_WAIT.
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
  log::info("connections: at most " + std::to_string(state_->limits.total()) + ", " +
            std::to_string(state_->limits.per_address()) + " per address");
}

std::uint16_t Server::port() const { return state_->acceptor.local_endpoint().port(); }

void Server::run() {
  state_->signals.async_wait([this](beast::error_code ec, int) {
    if (!ec) stop();
  });
  state_->accept();
  // The calling thread serves too, so 4 threads means 3 extra. The setting must be at least 1, as
  // a negative count would make reserve throw.
  const int extra = state_->app.settings().threads - 1;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(extra));
  for (int i = 0; i < extra; ++i) threads.emplace_back([this] { state_->io.run(); });
  state_->io.run();
  for (auto& t : threads) t.join();
  // Waits for pool jobs still queued or running. The loop has ended by now, so responses they post
  // are not sent.
  state_->blocking.join();
}

void Server::stop() { state_->stop(); }

}  // namespace vorn::net
