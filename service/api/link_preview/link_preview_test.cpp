// Link previews through Application::handle against a loopback page server that only the
// test-only setting lets through: what is read from a page, and every address refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/application_fixture.hpp"
#include "http/url.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// Answers each connection with the canned reply of its path (404 for others), one at a time.
class PageServer {
 public:
  // The port is left at zero, so the kernel picks a free one and `getsockname` reads it back.
  // Listening starts before the thread does, so a client that connects at once waits in the
  // backlog instead of being turned away.
  explicit PageServer(std::map<std::string, std::string> replies) : replies_(std::move(replies)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 8);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // `stop_` is set first, then the shutdown wakes a thread blocked in `accept`, which returns a
  // negative value and ends `serve`. The join must come before the members go, since the thread
  // reads them and destroying a joinable thread ends the process.
  ~PageServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void serve() {
    while (!stop_) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[4096];
      // The headers may arrive in several pieces, so reading goes on until the blank line that
      // ends them. The requests served here have no body to read after it.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const auto n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      // For "GET /artigo HTTP/1.1" the first space is at 3, so the path starts at 4 and runs 7
      // characters to the space at 11. A connection closed without sending anything gives an empty
      // path, hence the 404.
      const auto start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      const auto it = replies_.find(path);
      const std::string reply =
          it != replies_.end() ? it->second : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      // `send` may take only part of a long reply, so the rest is sent from where it stopped.
      // MSG_NOSIGNAL turns a client that hung up, as one does on the oversized page, into an error
      // return instead of a signal that would end the test process.
      for (std::size_t sent = 0; sent < reply.size();) {
        const auto n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(client);
    }
  }

  // Filled before the thread starts and only read afterwards, so it needs no lock; `stop_` is
  // written while the thread runs, so it is atomic.
  std::map<std::string, std::string> replies_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

std::string html_reply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string redirect_to(const std::string& location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + location +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

class LinkPreviewTest : public testing::ApplicationFixture {
 protected:
  // Only the port of `server` is let through, so `other` stays a loopback address that must be
  // refused.
  void configure(Settings& s) override { s.link_preview_test_port = server.port(); }

  // The address is percent-encoded so that its own `&`, `?` or `#` stay inside the `url`
  // parameter.
  Reply preview(const std::string& url) {
    return call("GET", "/api/link-preview?url=" + http::percent_encode(url), nullptr, token);
  }
  void SetUp() override {
    ApplicationFixture::SetUp();
    // A fatal failure in the base `SetUp` returns here rather than throwing, so it is checked
    // before signing in.
    if (!HasFatalFailure()) token = sign_in("membro@vorn.local");
  }

  // Another loopback server, on a port the setting does not name.
  PageServer other{{{"/", html_reply("<title>interno</title>")}}};
  // Declared after `other`, because members are built in that order and the redirects below need
  // its port. The article carries both a plain and an Open Graph title to show which wins, and the
  // 2 MiB page is twice the fetcher's default limit.
  PageServer server{{
      {"/artigo",
       html_reply("<html><head><title>Fallback</title>"
                  "<meta property=\"og:title\" content=\"Planejamento &amp; metas 2027\">"
                  "<meta name=\"description\" content=\"Como a equipe fecha o trimestre\">"
                  "<meta property=\"og:image\" content=\"/img/capa.png\">"
                  "<meta property=\"og:site_name\" content=\"Blog Vorn\">"
                  "<link rel=\"shortcut icon\" href=\"/icone.ico\"></head><body>x</body></html>")},
      {"/grande", html_reply("<html><head><title>grande</title></head><body>" +
                             std::string(2 * 1024 * 1024, 'a') + "</body></html>")},
      {"/para-loopback", redirect_to("http://127.0.0.1:" + std::to_string(other.port()) + "/")},
      {"/para-localhost", redirect_to("http://localhost:" + std::to_string(other.port()) + "/")},
      {"/para-privado", redirect_to("http://10.0.0.1/")},
      {"/para-arquivo", redirect_to("file:///etc/passwd")},
      {"/para-artigo", redirect_to("/artigo")},
  }};
  std::string token;
};

// Reads the article directly and through a redirect: the fields must match both times, with `url`
// still the address asked for and the relative picture and icon made absolute. The last call
// carries no token and must get a 401.
TEST_F(LinkPreviewTest, ReadsTheTitleDescriptionPictureSiteAndIconOfAPage) {
  for (const std::string path : {"/artigo", "/para-artigo"}) {
    const Reply r = preview(server.url(path));
    ASSERT_EQ(r.status, 200) << r.raw.body;
    EXPECT_EQ(r.body["url"], server.url(path));
    EXPECT_EQ(r.body["title"], "Planejamento & metas 2027");
    EXPECT_EQ(r.body["description"], "Como a equipe fecha o trimestre");
    EXPECT_EQ(r.body["image"], server.url("/img/capa.png"));
    EXPECT_EQ(r.body["siteName"], "Blog Vorn");
    EXPECT_EQ(r.body["favicon"], server.url("/icone.ico"));
  }
  EXPECT_EQ(
      call("GET", "/api/link-preview?url=" + http::percent_encode(server.url("/artigo"))).status,
      401);
}

// Separates the two ways to fail: 422 for an address that is refused, 502 for one that is allowed
// but yields no usable page. `other` really answers with a title, so a fetch that got through to
// it would show up as a 200 rather than pass for a refusal.
TEST_F(LinkPreviewTest, RefusesEveryAddressThatIsNotAPublicWebPage) {
  struct Case {
    std::string what;
    std::string url;
    int status;
  };
  const std::string other_port = std::to_string(other.port());
  const Case cases[] = {
      {"loopback on another port", "http://127.0.0.1:" + other_port + "/", 422},
      {"loopback by name", "http://localhost:" + other_port + "/", 422},
      {"loopback IPv6", "http://[::1]:" + other_port + "/", 422},
      {"loopback inside IPv6", "http://[::ffff:127.0.0.1]:" + other_port + "/", 422},
      {"the service itself", "http://127.0.0.1:8787/api/health", 422},
      {"private 10/8", "http://10.1.2.3/", 422},
      {"private 172.16/12", "http://172.20.0.5/", 422},
      {"private 192.168/16", "http://192.168.0.1/admin", 422},
      {"link-local metadata", "http://169.254.169.254/latest/meta-data/", 422},
      {"unspecified", "http://0.0.0.0:" + other_port + "/", 422},
      {"unique local IPv6", "http://[fd12:3456::1]/", 422},
      {"decimal loopback", "http://2130706433:" + other_port + "/", 422},
      {"file", "file:///etc/passwd", 422},
      {"ftp", "ftp://example.com/", 422},
      {"script", "javascript:alert(1)", 422},
      {"no address", "", 422},
      {"redirect to loopback", server.url("/para-loopback"), 422},
      {"redirect to localhost", server.url("/para-localhost"), 422},
      {"redirect to a private address", server.url("/para-privado"), 422},
      {"redirect to a file", server.url("/para-arquivo"), 422},
      {"oversized page", server.url("/grande"), 502},
      {"missing page", server.url("/nada"), 502},
  };
  for (const auto& c : cases) {
    const Reply r = preview(c.url);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw.body;
    EXPECT_FALSE(r.body.contains("title")) << c.what;
  }
}

}  // namespace
}  // namespace vorn
