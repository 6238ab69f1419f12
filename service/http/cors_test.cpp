/*
 * Checks the origin decision and the headers built from it, with loopback development origins
 * switched on and off. Each test builds a policy and feeds it requests that carry little more than
 * an Origin header.
 */
#include "http/cors.hpp"

#include <gtest/gtest.h>

namespace vorn::http {
namespace {

// The header name is written in lower case because Request::header compares names exactly.
Request with_origin(std::string origin, std::string method = "GET") {
  Request r;
  r.method = std::move(method);
  r.headers = {{"origin", std::move(origin)}};
  return r;
}

TEST(Cors, AllowsTheAppAndLoopbackDevelopmentOrigins) {
  const CorsPolicy dev({"app://localhost"}, true);
  const CorsPolicy strict({"app://localhost"}, false);
  struct Case {
    const char* origin;
    bool dev;
    bool strict;
  };
  // Each row gives the result with loopback origins enabled, then disabled. The listed app origin
  // passes in both, since it matches the configured list; the lookalike hosts fail because their
  // text after the colon is not all digits.
  const Case cases[] = {
      {"app://localhost", true, true},
      {"http://127.0.0.1:5173", true, false},
      {"http://localhost:8787", true, false},
      {"http://localhost", false, false},
      {"http://localhost:80evil", false, false},
      {"http://127.0.0.1:5173.evil.com", false, false},
      {"https://evil.example", false, false},
      {"null", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dev.allows(c.origin), c.dev) << c.origin;
    EXPECT_EQ(strict.allows(c.origin), c.strict) << c.origin;
  }
}

TEST(Cors, EchoesTheAllowedOriginWithCredentials) {
  const CorsPolicy policy({"app://localhost"}, true);
  Response ok = Response::json({});
  policy.decorate(with_origin("app://localhost"), ok);
  EXPECT_EQ(ok.header("Access-Control-Allow-Origin"), "app://localhost");
  EXPECT_EQ(ok.header("Access-Control-Allow-Credentials"), "true");
  // A refused origin leaves the allow header unset, which reads back as empty text.
  Response refused = Response::json({});
  policy.decorate(with_origin("https://evil.example"), refused);
  EXPECT_EQ(refused.header("Access-Control-Allow-Origin"), "");
}

TEST(Cors, PreflightListsMethodsAndScopeHeaders) {
  const CorsPolicy policy({"app://localhost"}, true);
  // The loopback origin is not in the list, so this 204 depends on the development flag.
  const Response r = policy.preflight(with_origin("http://localhost:5173", "OPTIONS"));
  EXPECT_EQ(r.status, 204);
  const std::string headers(r.header("Access-Control-Allow-Headers"));
  for (const char* h : {"Authorization", "Content-Type", "X-Enterprise-Id", "X-Environment-Id",
                        "X-Vorn-Install-Id"}) {
    EXPECT_NE(headers.find(h), std::string::npos) << h;
  }
  EXPECT_NE(std::string(r.header("Access-Control-Allow-Methods")).find("PATCH"), std::string::npos);
  EXPECT_EQ(policy.preflight(with_origin("https://evil.example", "OPTIONS")).status, 403);
}

}  // namespace
}  // namespace vorn::http
