#include "connection.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace vorn::loadgen {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto kRetryPause = std::chrono::milliseconds(100);
constexpr std::uint64_t kBodyLimit = std::uint64_t{1} << 30;
constexpr std::size_t kReadRoom = std::size_t{1} << 16;

// An answer's body is read to its end and dropped: only its arrival and status are timed, and
// keeping large bodies would make the load generator the slower side.
struct DroppedBody {
  struct value_type {};
  struct reader {
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type&) {}
    void init(const boost::optional<std::uint64_t>&, beast::error_code& ec) { ec = {}; }
    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, beast::error_code& ec) {
      ec = {};
      return asio::buffer_size(buffers);
    }
    void finish(beast::error_code& ec) { ec = {}; }
  };
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::io_context& io, RunPlan& plan, int index, Tally& tally)
      : io_(io), socket_(io), timer_(io), plan_(plan), tally_(tally) {
    if (plan.rate) schedule_.emplace(*plan.rate, plan.options.connections, index, plan.start);
    // Room for the 64 KiB a read asks for at most: a large answer comes in a few reads, not in
    // dozens of small ones.
    buffer_.reserve(kReadRoom);
  }

  void connect() {
    asio::async_connect(socket_, plan_.endpoints,
                        [self = shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
                          if (ec) return self->retry();
                          self->socket_.set_option(tcp::no_delay(true), ec);
                          self->next();
                        });
  }

 private:
  // The next request: now (closed loop) or at its scheduled time (open loop).
  void next() {
    const auto now = Clock::now();
    if (!schedule_) {
      if (!plan_.window.open(now)) return finish();
      return send(now);
    }
    const auto due = schedule_->next();
    if (!plan_.window.open(due)) return finish();
    if (now > plan_.give_up) return give_up(due);
    if (due <= now) return send(due);
    timer_.expires_at(due);
    timer_.async_wait([self = shared_from_this(), due](beast::error_code ec) {
      if (ec) return;
      self->tally_.timer_lateness.add(Clock::now() - due);
      self->send(due);
    });
  }

  // Latency counts from `due`: the scheduled time, or the moment of sending in a closed loop.
  void send(Clock::time_point due) {
    const std::uint64_t n = plan_.requests.fetch_add(1, std::memory_order_relaxed);
    const Options& o = plan_.options;
    request_ = {};
    request_.method_string(o.method);
    request_.target(o.target(n));
    request_.version(11);
    request_.set(http::field::host, o.host + ":" + o.port);
    request_.set(http::field::user_agent, "vorn-loadgen");
    for (const auto& [name, value] : o.headers) request_.set(name, value);
    if (const std::string* body = o.body(n)) request_.body() = *body;
    request_.prepare_payload();
    due_ = due;
    http::async_write(socket_, request_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return self->fail();
                        self->read();
                      });
  }

  void read() {
    parser_.emplace();
    parser_->body_limit(kBodyLimit);
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->fail();
                       self->answered();
                     });
  }

  void answered() {
    const auto latency = Clock::now() - due_;
    const auto& response = parser_->get();
    if (plan_.window.measured(due_)) {
      tally_.latencies.add(latency);
      (response.result_int() / 100 == 2 ? tally_.ok : tally_.refused) += 1;
    }
    if (!response.keep_alive()) return reconnect();
    next();
  }

  void fail() {
    ++tally_.failed;
    reconnect();
  }

  // A request the answer of which was lost is not sent again: its slot in the schedule is gone.
  void reconnect() {
    beast::error_code ignored;
    socket_.close(ignored);
    socket_ = tcp::socket(io_);
    buffer_.clear();
    connect();
  }

  void retry() {
    ++tally_.failed;
    if (!plan_.window.open(Clock::now())) return;
    timer_.expires_after(kRetryPause);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->connect();
    });
  }

  // The rest of this connection's measured requests count as answered no sooner than now.
  void give_up(Clock::time_point due) {
    const auto now = Clock::now();
    for (; plan_.window.open(due); due = schedule_->next()) {
      if (!plan_.window.measured(due)) continue;
      tally_.latencies.add(now - due);
      ++tally_.unsent;
    }
    finish();
  }

  void finish() {
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  asio::io_context& io_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  RunPlan& plan_;
  Tally& tally_;
  std::optional<OpenSchedule> schedule_;
  Clock::time_point due_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  std::optional<http::response_parser<DroppedBody>> parser_;
};

}  // namespace

void start_connection(asio::io_context& io, RunPlan& plan, int index, Tally& tally) {
  std::make_shared<Connection>(io, plan, index, tally)->connect();
}

}  // namespace vorn::loadgen
