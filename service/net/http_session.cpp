#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "app/application.hpp"
#include "core/log.hpp"
#include "http/spooled_body.hpp"
#include "net/sessions.hpp"

namespace vorn::net {
namespace {

namespace bhttp = beast::http;
constexpr auto kReadTimeout = std::chrono::seconds(30);
// How long a refused request's remaining body is read and dropped before the connection closes.
constexpr auto kLingerTime = std::chrono::seconds(5);
constexpr std::size_t kLingerChunk = 16 * 1024;
constexpr std::size_t kHeaderLimit = 16 * 1024;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, ConnectionLimits::Slot slot, Application& app,
              SocketDirectory& sockets, BlockingPool& blocking)
      : stream_(std::move(socket)),
        slot_(std::move(slot)),
        app_(app),
        sockets_(sockets),
        blocking_(blocking) {}

  // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
  // session. If the peer is already gone, remote_ stays empty.
  void start() {
    beast::error_code ec;
    const auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) remote_ = endpoint.address().to_string();
    // The caller may be on another executor; this moves the first read onto the stream's own.
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_header(); });
  }

 private:
  void read_header() {
    upload_parser_.reset();
    spooled_.reset();
    request_ = http::Request();
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(app_.settings().upload_limit);
    stream_.expires_after(kReadTimeout);
    bhttp::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
  }

  void on_header(beast::error_code ec) {
    if (ec) return fail_read(ec);
    auto& header = parser_->get();
    if (beast::websocket::is_upgrade(header) && Application::push_key(path_of(header.target()))) {
      stream_.expires_never();
      // A WebSocket handshake carries no body; read_header has consumed the whole request.
      start_websocket_session(std::move(stream_), parser_->release(), std::move(*slot_), app_,
                              sockets_);
      slot_.reset();
      return;
    }
    request_.method = std::string(header.method_string());
    request_.target = std::string(header.target());
    // The headers first: even the refusal of an unreadable target answers the page's origin.
    for (const auto& field : header) {
      std::string name(field.name_string());
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      request_.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    request_.remote = remote_;
    if (!http::split_target(request_.target, request_.path, request_.query)) {
      return reply_and_close(400, "Endereço da requisição inválido.");
    }
    // Decided on the head alone: only an upload route, for a caller its gate admits, reads more
    // than the ordinary limit.
    const std::size_t limit = app_.body_limit(request_);
    parser_->body_limit(limit);
    if (const auto length = parser_->content_length(); length && *length > limit) {
      return reply_and_close(413, "O corpo da requisição é grande demais.");
    }
    if (limit > app_.settings().body_limit && !spool_upload(limit)) {
      return reply_and_close(500, "Não foi possível receber o arquivo.");
    }
    if (beast::iequals(header[bhttp::field::expect], "100-continue")) {
      auto interim =
          std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, 11);
      bhttp::async_write(stream_, *interim,
                         [self = shared_from_this(), interim](beast::error_code ec, std::size_t) {
                           if (ec) return self->close();
                           self->read_body();
                         });
      return;
    }
    read_body();
  }

  // An upload the route accepts is written to an unnamed file as it arrives instead of memory.
  bool spool_upload(std::size_t limit) {
    try {
      spooled_ = http::SpooledBody::create(app_.settings().data_dir / "incoming");
    } catch (const std::exception& e) {
      log::error(std::string("upload not received: ") + e.what());
      return false;
    }
    // The head already read moves into a parser with a file body. Beast allows this change only
    // before body parsing has begun, so it has to happen ahead of read_body.
    upload_parser_.emplace(std::move(*parser_));
    upload_parser_->body_limit(limit);
    beast::file_posix file;
    // From here file_posix owns this descriptor and closes it.
    file.native_handle(spooled_->writer_descriptor());
    beast::error_code ec;
    upload_parser_->get().body().reset(std::move(file), ec);
    if (ec || !upload_parser_->get().body().is_open()) {
      log::error("upload not received: " + ec.message());
      return false;
    }
    return true;
  }

  void read_body() {
    auto done = [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->on_body(ec);
    };
    if (upload_parser_) return bhttp::async_read(stream_, buffer_, *upload_parser_, done);
    bhttp::async_read(stream_, buffer_, *parser_, done);
  }

  void on_body(beast::error_code ec) {
    // Reached when a body outgrows the limit while it is being read, as a chunked one can.
    if (ec == bhttp::error::body_limit) {
      return reply_and_close(413, "O corpo da requisição é grande demais.");
    }
    if (ec) return fail_read(ec);
    // Ends the read deadline, so the time spent in the handler does not count against it.
    stream_.expires_never();
    http::Request request = std::move(request_);
    bool keep_alive = false;
    bool head = false;
    unsigned version = 11;
    // Both parser types yield different message types, hence the generic lambda; the values are
    // needed after the raw message is gone.
    auto take_head = [&](const auto& raw) {
      keep_alive = raw.keep_alive();
      head = raw.method() == bhttp::verb::head;
      version = raw.version();
    };
    if (upload_parser_) {
      auto raw = upload_parser_->release();
      take_head(raw);
      // Closes the writing descriptor before the application gets the spooled file.
      raw.body().close();
      request.spooled = std::move(spooled_);
      upload_parser_.reset();
    } else {
      auto raw = parser_->release();
      take_head(raw);
      request.body = std::move(raw.body());
    }
    // Anything not marked blocking is handled right here and occupies a network thread until it
    // returns.
    if (app_.is_blocking(request)) {
      asio::post(blocking_, [self = shared_from_this(), request = std::move(request), keep_alive,
                             head, version]() mutable {
        // Queued long work for a client that already hung up is skipped, so an abandoned burst
        // of sign-ins does not keep the pool busy.
        if (self->peer_hung_up()) {
          asio::post(self->stream_.get_executor(), [self] { self->close(); });
          return;
        }
        http::Response response = self->app_.handle(request);
        // The stream must be used from its own executor, so the pool thread only hands the
        // response over.
        asio::post(self->stream_.get_executor(),
                   [self, response = std::move(response), keep_alive, head, version]() mutable {
                     self->write(std::move(response), keep_alive, head, version);
                   });
      });
      return;
    }
    write(app_.handle(request), keep_alive, head, version);
  }

  void write(http::Response&& response, bool keep_alive, bool head, unsigned version,
             bool linger = false) {
    // For HEAD the Content-Length of the would-be body goes out with no body.
    if (auto shared = std::move(response.shared_body)) {
      // A kept reply goes out from the kept text itself, held until it is written.
      auto out = std::make_shared<bhttp::response<bhttp::span_body<const char>>>();
      start_message(*out, response, keep_alive, version);
      if (!head) out->body() = {shared->data(), shared->size()};
      out->content_length(shared->size());
      return send(std::move(out), keep_alive, linger, std::move(shared));
    }
    auto out = std::make_shared<bhttp::response<bhttp::string_body>>();
    start_message(*out, response, keep_alive, version);
    const std::size_t size = response.body.size();
    if (!head) out->body() = std::move(response.body);
    out->content_length(size);
    send(std::move(out), keep_alive, linger, nullptr);
  }

  template <typename Message>
  static void start_message(Message& out, http::Response& response, bool keep_alive,
                            unsigned version) {
    out.version(version == 10 ? 10 : 11);
    out.result(static_cast<unsigned>(response.status));
    out.set(bhttp::field::server, "vorn-service");
    for (auto& [name, value] : response.headers) out.set(name, value);
    out.keep_alive(keep_alive);
  }

  template <typename Message>
  void send(std::shared_ptr<Message> out, bool keep_alive, bool linger,
            std::shared_ptr<const std::string> body) {
    Message& message = *out;
    bhttp::async_write(stream_, message,
                       [self = shared_from_this(), out = std::move(out), body = std::move(body),
                        keep_alive, linger](beast::error_code ec, std::size_t) {
                         if (ec) return self->close();
                         if (!keep_alive) return linger ? self->linger() : self->close();
                         self->read_header();
                       });
  }

  // A refusal before (or while) the body is read, with what is known of the head.
  void reply_and_close(int status, std::string_view message) {
    write(app_.refusal(request_, status, message), false, false, 11, true);
  }

  // The client may still be sending the body the refusal was about. Closing with unread data
  // resets the connection, and a client that reads the reply only once its body is sent then
  // loses it. So: stop sending, read and drop what still comes for a while, then close.
  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTime);
    drain();
  }

  void drain() {
    buffer_.consume(buffer_.size());
    stream_.async_read_some(buffer_.prepare(kLingerChunk),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->close();
                              self->drain();
                            });
  }

  // Timeouts and disconnects close without a reply, as nobody is waiting for one. The category
  // comparison matches any HTTP parser error, not just bad_target; an oversized head gets 431 and
  // the others 400.
  void fail_read(beast::error_code ec) {
    if (ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
        ec == beast::error::timeout || ec == asio::error::operation_aborted ||
        ec == asio::error::connection_reset) {
      return close();
    }
    if (ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category() ||
        ec == bhttp::error::header_limit) {
      return reply_and_close(ec == bhttp::error::header_limit ? 431 : 400,
                             "Requisição HTTP malformada.");
    }
    close();
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  // True when the peer has closed its side (orderly or reset). Only called while no operation
  // is pending on the socket.
  bool peer_hung_up() {
    char byte;
    // Peeking leaves the byte for the next read. Data means the peer is still there, 0 means it
    // closed, and EAGAIN means an open connection with nothing to read.
    const ssize_t n = ::recv(stream_.socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return false;
    if (n == 0) return true;
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  }

  static std::string_view path_of(beast::string_view target) {
    std::string_view t(target.data(), target.size());
    // Without a query find returns npos and the whole target is kept; "/a?b=1" gives "/a".
    return t.substr(0, t.find('?'));
  }

  beast::tcp_stream stream_;
  std::optional<ConnectionLimits::Slot> slot_;  // handed on when the connection upgrades
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  // Used instead of parser_ for the body of an accepted upload.
  std::optional<bhttp::request_parser<bhttp::file_body>> upload_parser_;
  std::shared_ptr<http::SpooledBody> spooled_;
  http::Request request_;  // the head of the request being read
  Application& app_;
  SocketDirectory& sockets_;
  BlockingPool& blocking_;
  std::string remote_;
};

}  // namespace

void start_http_session(tcp::socket socket, ConnectionLimits::Slot slot, Application& app,
                        SocketDirectory& sockets, BlockingPool& blocking) {
  std::make_shared<HttpSession>(std::move(socket), std::move(slot), app, sockets, blocking)
      ->start();
}

}  // namespace vorn::net
