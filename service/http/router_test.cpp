/*
 * Tests route matching through a small table whose handlers echo what they received. The fixture
 * registers the routes, and run sends a method and path through dispatch, turning a thrown
 * HttpError into a response so that 404 and 405 can be checked alike. The RouterSetup tests build
 * their own routers to check registration errors and the flags that match reports.
 */
#include "http/router.hpp"

#include <gtest/gtest.h>

#include "http/error.hpp"

namespace vorn::http {
namespace {

// The tag in the body tells which route answered, and the params object shows what the router
// captured.
Handler reply(std::string tag) {
  return [tag](Request& r) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [k, v] : r.params) params[k] = v;
    return Response::json({{"tag", tag}, {"params", params}});
  };
}

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    router.get("/api/user/{id}", reply("user"));
    router.put("/api/user/email", reply("email"));
    router.post("/api/user", reply("signup"));
    router.get("/api/cards/{card}/comments/{comment}", reply("comment"));
    router.get("/api/cards/recent/comments/{comment}", reply("recent-comment"));
    router.get("/api/health", reply("health"));
  }
  Response run(std::string method, std::string path) {
    Request r;
    r.method = std::move(method);
    r.path = std::move(path);
    // dispatch throws for an unknown path but returns the 405 itself, so only the 404 takes the
    // catch branch.
    try {
      return router.dispatch(r);
    } catch (const HttpError& e) {
      return Response::error(e.status(), e.what());
    }
  }
  Router router;
};

TEST_F(RouterTest, MatchesAndRefusesByPathAndMethod) {
  struct Case {
    const char* method;
    const char* path;
    int status;
    const char* tag;
  };
  // /api/cards/recent/comments/3 fits two patterns, and the literal "recent" wins over {card}. GET
  // /api/user is a 405 because that path has a POST route, whereas /api/cards/7/comments is a 404:
  // it is only a step towards a longer pattern and has no handlers. HEAD on /api/health is
  // answered by the GET route.
  const Case cases[] = {
      {"GET", "/api/user/42", 200, "user"},
      {"GET", "/api/user/42/", 200, "user"},
      {"POST", "/api/user", 200, "signup"},
      {"POST", "/api/user/", 200, "signup"},
      {"PUT", "/api/user/email", 200, "email"},
      {"GET", "/api/cards/7/comments/9", 200, "comment"},
      // A literal branch that dead-ends falls back to the parameter branch.
      {"GET", "/api/cards/recent/comments/3", 200, "recent-comment"},
      {"HEAD", "/api/health", 200, "health"},
      {"DELETE", "/api/user/42", 405, nullptr},
      {"GET", "/api/user", 405, nullptr},
      {"GET", "/api/nothing", 404, nullptr},
      {"GET", "/api/user/42/extra", 404, nullptr},
      {"GET", "/api//user/42", 404, nullptr},
      {"GET", "/api/cards/7/comments", 404, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const Response r = run(c.method, c.path);
    EXPECT_EQ(r.status, c.status);
    // Refused rows have a null tag, since an error body carries none.
    if (c.tag) EXPECT_EQ(nlohmann::json::parse(r.body)["tag"], c.tag);
  }
}

TEST_F(RouterTest, CapturesParameters) {
  const auto body = nlohmann::json::parse(run("GET", "/api/cards/7/comments/9").body);
  EXPECT_EQ(body["params"]["card"], "7");
  EXPECT_EQ(body["params"]["comment"], "9");
}

TEST_F(RouterTest, WrongMethodListsAllowedMethods) {
  const Response r = run("PATCH", "/api/user");
  EXPECT_EQ(r.status, 405);
  // Allow lists the methods of the exact path, so the GET route on /api/user/{id} does not appear.
  EXPECT_EQ(r.header("Allow"), "POST");
  EXPECT_EQ(nlohmann::json::parse(r.body)["message"].is_string(), true);
}

TEST(RouterSetup, RefusesDuplicatesAndConflictingParameters) {
  Router router;
  router.get("/a/{id}", reply("a"));
  EXPECT_THROW(router.get("/a/{id}", reply("b")), std::logic_error);
  // The full pattern is new, but its second segment would give the parameter a different name from
  // the {id} already stored there.
  EXPECT_THROW(router.get("/a/{other}/x", reply("c")), std::logic_error);
  // A lone "{" has no closing brace.
  EXPECT_THROW(router.get("/a/{", reply("d")), std::logic_error);
}

}  // namespace
}  // namespace vorn::http

namespace vorn::http {
namespace {

TEST(RouterSetup, ReportsWhichRoutesBlock) {
  Router router;
  router.post("/api/auth", reply("sign-in"), Work::kBlocking);
  // The same path is registered with two methods, which shows that the work kind belongs to the
  // method and not to the path.
  router.get("/api/auth", reply("other"));
  EXPECT_EQ(router.match("POST", "/api/auth").work, Work::kBlocking);
  EXPECT_EQ(router.match("GET", "/api/auth").work, Work::kQuick);
  // An unmatched path reports the default, kQuick.
  EXPECT_EQ(router.match("POST", "/api/nothing").work, Work::kQuick);
}

TEST(RouterSetup, MarksUploadRoutesOnly) {
  Router router;
  router.post("/api/files/{id}", reply("upload"));
  router.get("/api/files/{id}", reply("read"));
  // The pattern must be spelled as it was registered, parameter name included, because it goes
  // through the same node_for lookup.
  router.accept_uploads("POST", "/api/files/{id}", [](const Request&) { return true; });
  EXPECT_NE(router.match("POST", "/api/files/7").upload_gate, nullptr);
  EXPECT_EQ(router.match("GET", "/api/files/7").upload_gate, nullptr);
  // The path exists but has no PUT handler, so this throws before the null gate is stored.
  EXPECT_THROW(router.accept_uploads("PUT", "/api/files/{id}", nullptr), std::logic_error);
}

}  // namespace
}  // namespace vorn::http
