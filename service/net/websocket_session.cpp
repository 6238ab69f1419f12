/*
 * Runs one push connection over WebSocket: handshake, incoming messages, a queue of outgoing
 * frames and the keep-alive timer. Messages go to connection_, whose replies join the frames from
 * deliver in one queue that write_next sends one by one. State is touched only on the stream's
 * executor, so deliver and close_going_away, which other threads may call, post to it. Closing
 * goes through close_with, and finish ends the session's part in the hub. SocketDirectory keeps
 * weak references, so it does not prolong a session's life.
 */
#include <chrono>
#include <deque>

#include "app/application.hpp"
#include "core/log.hpp"
#include "net/sessions.hpp"
#include "push/frames.hpp"
#include "push/hub.hpp"

namespace vorn::net {

namespace bhttp = beast::http;
namespace websocket = beast::websocket;

namespace {
constexpr std::size_t kMaxMessage = 64 * 1024;
// A client that lets this many frames pile up is not reading; it is cut off rather than
// allowed to hold memory without bound.
constexpr std::size_t kMaxQueuedFrames = 4096;
constexpr auto kPongWait = std::chrono::seconds(30);
}  // namespace

class WebSocketSession : public push::Subscriber,
                         public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(beast::tcp_stream stream, ConnectionLimits::Slot slot, Application& app)
      : ws_(std::move(stream)),
        slot_(std::move(slot)),
        app_(app),
        connection_(app.hub(), app.hub().new_socket_id()),
        timer_(ws_.get_executor()) {}

  ~WebSocketSession() override = default;

  const std::string& socket_id() const override { return connection_.socket_id(); }

  void deliver(std::shared_ptr<const std::string> frame) override {
    asio::post(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
      self->enqueue(std::move(frame));
    });
  }

  // Works out the hub's verdict first but completes the handshake either way, because a refusal is
  // sent as an error frame and that needs an open WebSocket.
  void accept(bhttp::request<bhttp::string_body> request) {
    const std::string target(request.target());
    std::map<std::string, std::string> query;
    std::string path;
    http::split_target(target, path, query);
    const auto key = Application::push_key(path).value_or("");
    std::optional<std::string_view> protocol;
    if (const auto it = query.find("protocol"); it != query.end()) protocol = it->second;
    refusal_ = app_.hub().admit(key, protocol);
    // Set before async_accept so that the handshake itself is under a timeout.
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(bhttp::field::server, "vorn-service"); }));
    // A larger message fails the read, which leads to finish.
    ws_.read_message_max(kMaxMessage);
    ws_.async_accept(request,
                     [self = shared_from_this()](beast::error_code ec) { self->on_accept(ec); });
  }

  void close_going_away() {
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      self->close_with(websocket::close_code::going_away, "Server shutting down");
    });
  }

 private:
  void on_accept(beast::error_code ec) {
    // No handler is pending after a failed handshake, so the session is destroyed and its slot
    // returned.
    if (ec) return;
    ws_.text(true);
    if (refusal_) {
      enqueue(
          std::make_shared<const std::string>(push::error_frame(refusal_->code, refusal_->reason)));
      // The write begun by enqueue completes later, so write_next finds this set once the error
      // frame is out. A refused client is never read from and gets no timer.
      close_after_queue_ = refusal_;
      return;
    }
    enqueue(std::make_shared<const std::string>(connection_.greeting()));
    touch();
    arm_timer();
    read();
  }

  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->on_read(ec);
    });
  }

  void on_read(beast::error_code ec) {
    if (ec) return finish();
    touch();
    const std::string text = beast::buffers_to_string(buffer_.data());
    // async_read appends to the buffer, so without this the next message would arrive behind the
    // old one.
    buffer_.consume(buffer_.size());
    push::Outcome outcome;
    if (!ws_.got_text()) {
      // Answers with an error but leaves the connection open.
      outcome.replies.push_back(push::error_frame(std::nullopt, "Binary frames are not supported"));
    } else {
      outcome = connection_.on_message(text, shared_from_this());
    }
    for (auto& reply : outcome.replies)
      enqueue(std::make_shared<const std::string>(std::move(reply)));
    // Reading stops here. If replies are still being written, write_next starts the close after
    // the last one; otherwise it starts now.
    if (outcome.close) {
      close_after_queue_ = outcome.close;
      if (!writing_) start_close();
      return;
    }
    read();
  }

  void enqueue(std::shared_ptr<const std::string> frame) {
    // Frames arriving after the close has begun are dropped.
    if (closing_) return;
    // The frame being written still counts, as it leaves the queue only when its write completes.
    if (queue_.size() >= kMaxQueuedFrames) {
      log::warn("push: socket " + socket_id() + " is not reading; closing it");
      close_with(static_cast<websocket::close_code>(4100), "Over capacity");
      return;
    }
    queue_.push_back(std::move(frame));
    if (!writing_) write_next();
  }

  // Beast permits one write at a time, so writing_ stays true from the first frame until the queue
  // is empty, and enqueue starts a chain only when it is false.
  void write_next() {
    if (queue_.empty()) {
      writing_ = false;
      if (close_after_queue_) start_close();
      return;
    }
    writing_ = true;
    auto frame = queue_.front();
    // The handler holds the frame too, because close_with may clear the queue while the write is
    // still using the bytes.
    ws_.async_write(asio::buffer(*frame),
                    [self = shared_from_this(), frame](beast::error_code ec, std::size_t) {
                      // The queue is empty here if close_with cleared it during the write.
                      if (!self->queue_.empty()) self->queue_.pop_front();
                      if (ec) return self->finish();
                      if (self->closing_) {
                        self->writing_ = false;
                        return;
                      }
                      self->write_next();
                    });
  }

  void start_close() {
    const auto request = *close_after_queue_;
    close_after_queue_.reset();
    close_with(static_cast<websocket::close_code>(request.code), request.reason);
  }

  // The first close wins and later calls do nothing. Queued frames are discarded, so a close that
  // should follow its replies goes through close_after_queue_ instead.
  void close_with(websocket::close_code code, std::string reason) {
    if (closing_) return;
    closing_ = true;
    queue_.clear();
    timer_.cancel();
    ws_.async_close(websocket::close_reason(code, reason),
                    [self = shared_from_this()](beast::error_code) { self->finish(); });
  }

  // Pusher's keep-alive: after a quiet activity period send a ping; no answer within the
  // pong wait closes the connection with 4201 so that the client reconnects.
  void arm_timer() {
    timer_.expires_after(std::chrono::seconds(app_.hub().activity_timeout()));
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->closing_) return;
      self->on_timer();
    });
  }

  // Say the activity timeout is 120 seconds and the last message came 50 seconds after arming. The
  // timer fires at 120 with 70 idle and is set for 50 more; at 170 the idle time is 120 and a ping
  // goes out; at 200 it is 150, which is 120 + 30, and the connection closes with 4201.
  void on_timer() {
    const auto idle = std::chrono::steady_clock::now() - last_activity_;
    const auto timeout = std::chrono::seconds(app_.hub().activity_timeout());
    if (ping_sent_ && idle >= timeout + kPongWait) {
      return close_with(static_cast<websocket::close_code>(4201), "Pong reply not received");
    }
    if (idle >= timeout && !ping_sent_) {
      ping_sent_ = true;
      enqueue(std::make_shared<const std::string>(push::ping_frame()));
      timer_.expires_after(kPongWait);
    } else {
      // The cast rounds the idle time down, so the remaining wait is rounded up and does not end
      // before the timeout is reached.
      timer_.expires_after(ping_sent_
                               ? kPongWait
                               : timeout - std::chrono::duration_cast<std::chrono::seconds>(idle));
    }
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->closing_) return;
      self->on_timer();
    });
  }

  // Any incoming message counts as a sign of life, not just a pong; frames sent to the client do
  // not.
  void touch() {
    last_activity_ = std::chrono::steady_clock::now();
    ping_sent_ = false;
  }

  // Can run more than once, for example after a failed read and again after a failed write, so its
  // steps have to bear repetition. The slot is returned later, when the last pending handler lets
  // go of the session.
  void finish() {
    closing_ = true;
    timer_.cancel();
    connection_.leave_all(this);
  }

  websocket::stream<beast::tcp_stream> ws_;
  ConnectionLimits::Slot slot_;
  beast::flat_buffer buffer_;
  Application& app_;
  push::Connection connection_;
  // Built from the executor of ws_, so ws_ has to be declared first.
  asio::steady_timer timer_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  bool writing_ = false;
  bool closing_ = false;
  bool ping_sent_ = false;
  std::chrono::steady_clock::time_point last_activity_ = std::chrono::steady_clock::now();
  std::optional<push::CloseRequest> refusal_;
  std::optional<push::CloseRequest> close_after_queue_;
};

void SocketDirectory::add(const std::shared_ptr<WebSocketSession>& session) {
  std::lock_guard lock(mutex_);
  // Clears out ended sessions on each addition, so the list does not grow with every connection
  // ever made.
  std::erase_if(sessions_, [](const auto& w) { return w.expired(); });
  sessions_.push_back(session);
}

void SocketDirectory::close_all() {
  // Strong references are collected under the lock and used after it, so no session is called or
  // destroyed while the mutex is held.
  std::vector<std::shared_ptr<WebSocketSession>> open;
  {
    std::lock_guard lock(mutex_);
    for (auto& w : sessions_) {
      if (auto s = w.lock()) open.push_back(std::move(s));
    }
    sessions_.clear();
  }
  for (auto& s : open) s->close_going_away();
}

void start_websocket_session(beast::tcp_stream stream, bhttp::request<bhttp::string_body> request,
                             ConnectionLimits::Slot slot, Application& app,
                             SocketDirectory& sockets) {
  // accept calls shared_from_this, so the session must already be owned by a shared_ptr.
  auto session = std::make_shared<WebSocketSession>(std::move(stream), std::move(slot), app);
  sockets.add(session);
  session->accept(std::move(request));
}

}  // namespace vorn::net
