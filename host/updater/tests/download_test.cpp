/*
 * Runs the download code against a loopback server, next to two table tests that need no network.
 * Each transfer test hands the server a lambda that builds the reply, calls http_get, and then
 * checks the returned Result, the requests the server recorded or what a BodyObserver was told. An
 * error status still gives a successful Result, so the status is checked separately. Lambdas
 * capture locals by reference, so those locals are declared before the server or observer that
 * uses them.
 */
#include "download.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace vorn::updater {
namespace {

using testing::LoopbackServer;

TEST(AllowedUrls, HttpsAnywhereHttpOnlyOnThisMachine) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://updates.vorn.example/api/desktop/updates/linux-x86_64/1.0.2", true},
      {"HTTPS://updates.vorn.example/x", true},
      {"http://127.0.0.1:8787/api/desktop/updates/linux-x86_64/1.0.2", true},
      {"http://127.1.2.3/x", true},
      {"http://localhost:8787/x", true},
      {"http://[::1]:8787/x", true},
      {"http://updates.vorn.example/x", false},
      {"http://127.0.0.1.evil.example/x", false},
      {"http://localhost.evil.example/x", false},
      {"http://10.0.0.1/x", false},
      {"ftp://updates.vorn.example/x", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_allowed_url(c.url), c.allowed) << c.url;
}

// A CR or LF inside a value would end the header line early, and the rest would be read as a
// further header. An empty value is allowed, an empty name is not.
TEST(Headers, RefusesNamesAndValuesThatWouldBreakTheRequest) {
  EXPECT_TRUE(validate_headers({{"X-Vorn-Install-Id", "0f8e-11"}, {"Accept", ""}}));
  // The NUL case passes its length of 3 explicitly; built from the bare literal, the string would
  // stop at the NUL and become the valid value "a".
  const Headers bad[] = {
      {{"X-Ok", "a\r\nX-Injected: 1"}},
      {{"X-Ok", "a\nb"}},
      {{"X-Ok", std::string("a\0b", 3)}},
      {{"X-Bad Name", "a"}},
      {{"X-Bad:Name", "a"}},
      {{"", "a"}},
  };
  for (const auto& headers : bad) EXPECT_FALSE(validate_headers(headers)) << headers[0].first;
}

TEST(HttpGet, SendsTheCallersHeadersAndAcceptsJsonByDefault) {
  LoopbackServer server([](const auto&) { return LoopbackServer::Response{200, "{}"}; });
  HttpRequest request{.url = server.url("/check"), .headers = {{"X-Vorn-Install-Id", "abc"}}};
  request.user_agent = "Vorn/1.0.2";
  auto response = http_get(request);
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 200);
  // The server's record is looked up by lower-case names, whatever case the request used.
  const auto seen = server.requests().at(0);
  EXPECT_EQ(seen.headers.at("x-vorn-install-id"), "abc");
  EXPECT_EQ(seen.headers.at("accept"), "application/json");
  EXPECT_EQ(seen.headers.at("user-agent"), "Vorn/1.0.2");

  // The caller's own Accept replaces the default rather than joining it.
  request.headers.push_back({"Accept", "application/vnd.vorn+json"});
  ASSERT_TRUE(http_get(request));
  EXPECT_EQ(server.requests().at(1).headers.at("accept"), "application/vnd.vorn+json");
}

// Runs once with an announced length and once without, since the observer must be started in both
// cases and only the announced length may differ.
TEST(HttpGet, ReportsTheBodyAsItStreams) {
  const std::string body(300000, 'z');
  for (const bool send_length : {true, false}) {
    LoopbackServer server([&](const auto&) {
      LoopbackServer::Response response{200, body};
      response.send_length = send_length;
      return response;
    });
    std::vector<std::string> events;
    std::optional<std::uint64_t> announced;
    std::size_t streamed = 0;
    BodyObserver observer{[&](std::optional<std::uint64_t> length) {
                            events.push_back("started");
                            announced = length;
                          },
                          [&](std::span<const std::uint8_t> chunk) {
                            // Consecutive chunks collapse into one "progress", so the expected
                            // list holds however the transport splits the 300000 bytes. A second
                            // start, or a start after data, would still show up.
                            if (events.back() != "progress") events.push_back("progress");
                            streamed += chunk.size();
                          }};
    HttpRequest request{.url = server.url("/a.tar.gz")};
    // The limit equals the body size, which pins the boundary: a body of exactly max_body_bytes is
    // accepted.
    request.max_body_bytes = body.size();
    auto response = http_get(request, &observer);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->body.size(), body.size());
    EXPECT_EQ(streamed, body.size());
    EXPECT_EQ(events, (std::vector<std::string>{"started", "progress"}));
    EXPECT_EQ(announced, send_length ? std::optional<std::uint64_t>(body.size()) : std::nullopt);
  }
}

// With a length header the 5000 bytes can be refused from the announcement; without one, only
// counting the received bytes reveals that 4096 is exceeded. Both must end in the same error.
TEST(HttpGet, StopsAtTheSizeLimit) {
  for (const bool send_length : {true, false}) {
    LoopbackServer server([&](const auto&) {
      LoopbackServer::Response response{200, std::string(5000, 'x')};
      response.send_length = send_length;
      return response;
    });
    HttpRequest request{.url = server.url("/big")};
    request.max_body_bytes = 4096;
    auto response = http_get(request);
    ASSERT_FALSE(response);
    EXPECT_NE(response.error().find("larger than the allowed 4096 bytes"), std::string::npos)
        << response.error();
  }
}

TEST(HttpGet, AnswersTheStatusOfErrorPagesWhateverTheirSize) {
  LoopbackServer server([](const auto&) {
    return LoopbackServer::Response{503, std::string(200000, 'e')};
  });
  bool told = false;
  BodyObserver observer{[&](auto) { told = true; }, [&](auto) { told = true; }};
  HttpRequest request{.url = server.url("/check")};
  // The 200000-byte error page is far above this limit, yet the call must report 503 and not a
  // size error.
  request.max_body_bytes = 1024;
  auto response = http_get(request, &observer);
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 503);
  EXPECT_FALSE(told);  // an error page is no download
}

TEST(HttpGet, EndsTheTransferWhenTheObserverThrows) {
  LoopbackServer server([](const auto&) { return LoopbackServer::Response{200, "body"}; });
  // The start callback may be null. The exception must not escape http_get; its text becomes the
  // error of the Result.
  BodyObserver observer{nullptr, [](auto) -> void { throw std::runtime_error("page went away"); }};
  auto response = http_get({.url = server.url("/a")}, &observer);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error(), "page went away");
}

TEST(HttpGet, FollowsRedirectsOnlyToAllowedAddresses) {
  LoopbackServer server([&](const LoopbackServer::Request& request) {
    LoopbackServer::Response response{302, "moved"};
    if (request.path == "/local") {
      response.headers = {{"Location", "/final"}};
    } else if (request.path == "/plain-http") {
      response.headers = {{"Location", "http://updates.vorn.example/final"}};
    } else if (request.path == "/loop") {
      response.headers = {{"Location", "/loop"}};
    } else {
      // Replaces the prepared 302 entirely. This branch also answers /final, where /local leads.
      response = {200, "arrived"};
    }
    return response;
  });
  // "arrived" has 7 bytes; if the redirect's "moved" were passed on too, the sum would be 12.
  std::size_t progress = 0;
  BodyObserver observer{nullptr,
                        [&](std::span<const std::uint8_t> chunk) { progress += chunk.size(); }};
  auto followed = http_get({.url = server.url("/local")}, &observer);
  ASSERT_TRUE(followed) << followed.error();
  EXPECT_EQ(testing::text_of(followed->body), "arrived");
  EXPECT_EQ(progress, 7u);  // the redirect's own body is not counted

  auto refused = http_get({.url = server.url("/plain-http")});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("only https"), std::string::npos) << refused.error();

  // /loop points to itself, so only a cap on the number of redirects ends this call.
  auto looping = http_get({.url = server.url("/loop")});
  ASSERT_FALSE(looping);
  EXPECT_NE(looping.error().find("too many redirects"), std::string::npos) << looping.error();
}

// The address rule holds for the first request as well as for redirect targets, with the same
// error text.
TEST(HttpGet, RefusesPlainHttpToOtherHosts) {
  auto response = http_get({.url = "http://updates.vorn.example/x"});
  ASSERT_FALSE(response);
  EXPECT_NE(response.error().find("only https"), std::string::npos);
}

}  // namespace
}  // namespace vorn::updater
