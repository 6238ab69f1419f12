// How much of a body the service agrees to read, decided on the request's head before any of it
// arrives: uploads get the large limit only on upload routes and only for a caller the route's
// gate admits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application_fixture.hpp"

namespace vorn {
namespace {

class BodyLimitTest : public testing::ApplicationFixture {
 protected:
  void configure(Settings& s) override {
    // The test signs in with this same pair at /api/admin/auth/login, so both places must change
    // together.
    s.admin_email = "admin@vorn.local";
    s.admin_password = "admin-pass-2026";
    // The two limits lie far apart, 4096 against 1 << 20 (1048576) bytes, so the number returned
    // shows which one was chosen.
    s.body_limit = 4096;
    s.upload_limit = 1 << 20;
  }

  // Builds a request head with no body and asks the application for its limit directly, so nothing
  // is sent. An empty token leaves the authorization header out altogether, which keeps "no token"
  // distinct from "made-up token".
  std::size_t limit_for(const std::string& method, const std::string& path,
                        const std::string& content_type, const std::string& token) {
    http::Request head;
    head.method = method;
    head.target = path;
    EXPECT_TRUE(http::split_target(path, head.path, head.query));
    head.headers.emplace_back("content-type", content_type);
    if (!token.empty()) head.headers.emplace_back("authorization", "Bearer " + token);
    return app->body_limit(head);
  }
};

TEST_F(BodyLimitTest, TheUploadLimitNeedsAnUploadRouteAndAnAdmittedCaller) {
  const std::string admin = call("POST", "/api/admin/auth/login",
                                 {{"email", "admin@vorn.local"}, {"password", "admin-pass-2026"}})
                                .body.value("token", "");
  // Stops here when the sign-in reply carries no token; with an empty one, the administrator rows
  // would run as rows without a token.
  ASSERT_FALSE(admin.empty());
  const std::string user = sign_in("demo@vorn.local");
  const std::string multipart = "multipart/form-data; boundary=x";
  struct Case {
    const char* what;
    std::string method, path, content_type, token;
    std::size_t expected;
  };
  // The last row is the one that earns 1 << 20. The six rows before it each differ from it in a
  // single respect (path, token, content type or method), so a wrong result points at the
  // condition that was not applied.
  const std::vector<Case> cases = {
      {"sign-in with a multipart body", "POST", "/api/auth", multipart, "", 4096},
      {"signed-in user on a route without uploads", "POST", "/api/enterprise", multipart, user,
       4096},
      {"unknown route", "POST", "/api/nowhere", multipart, admin, 4096},
      {"upload route without a token", "POST", "/api/admin/releases", multipart, "", 4096},
      {"upload route with a made-up token", "POST", "/api/admin/releases", multipart, "forged",
       4096},
      {"upload route with a user's token", "POST", "/api/admin/releases", multipart, user, 4096},
      {"upload route, JSON body", "POST", "/api/admin/releases", "application/json", admin, 4096},
      {"upload route, other method", "GET", "/api/admin/releases", multipart, admin, 4096},
      {"upload route, administrator", "POST", "/api/admin/releases", multipart, admin, 1 << 20},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(limit_for(c.method, c.path, c.content_type, c.token), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vorn
