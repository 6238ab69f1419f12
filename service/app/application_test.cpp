// The whole request surface without sockets: requests go through Application::handle exactly as
// the network layer passes them.
#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>

#include "app/application_fixture.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Tests never share accounts, sessions or mails: GoogleTest builds a new fixture object for each
// TEST_F, and SetUp wipes the data directory before it starts the application.
class ApplicationTest : public testing::ApplicationFixture {
 protected:
  // Hides the base version, so these tests sign in with a language field. The base call still
  // expects a 200 and records the user's id in `user_ids` under the returned token.
  std::string sign_in(const std::string& email, const std::string& password) {
    // The qualified name is needed: this two-argument override of the name hides the
    // three-argument one from unqualified calls.
    return ApplicationFixture::sign_in(email, password, {{"lang", "pt-BR"}});
  }
  // The link token of the newest mail to `to` that points at `path`.
  std::string mailed_token(const std::string& to, const std::string& path) {
    // text_after stops at the end of the line, so the token has to be the last thing on its line.
    // For "/reset-password" the marker is "/reset-password?token=". With no such mail or link the
    // result is "", which most callers assert against before using it.
    return text_after(newest_mail_to(to), path + "?token=");
  }
};

// Listening on port 0: links in mails and the update manifest carry the port actually bound.
class ApplicationOnAnyPortTest : public ApplicationTest {
 protected:
  // SetUp calls this after filling in its defaults and before constructing the application, so
  // these values replace the fixture's fixed address on port 9999.
  void configure(Settings& s) override {
    s.port = 0;
    // listen_url reads the settings, so the port has to be set to 0 before this call.
    s.public_url = listen_url(s);
    // Marks the address as one that bound_to may rewrite. The fixture does not set this flag,
    // which is why the next test expects its address to stay.
    s.public_url_derived = true;
  }
};

// The port has to be reported before the reset request, because the link is written into the mail
// while that request is handled. Checking the mail as well as the settings shows that the mail
// code reads the updated address and not a copy taken at start-up.
TEST_F(ApplicationOnAnyPortTest, DerivedAddressesFollowTheBoundPort) {
  app->bound_to(40123);
  EXPECT_EQ(app->settings().public_url, "http://127.0.0.1:40123");
  ASSERT_EQ(call("POST", "/api/auth/reset-password", {{"email", "demo@vorn.local"}}).status, 200);
  EXPECT_NE(newest_mail_to("demo@vorn.local").find("http://127.0.0.1:40123/reset-password?token="),
            std::string::npos);
}

// Counterpart of the test above: the address comes from the fixture without the derived flag, so
// binding 40123 must leave port 9999 in place.
TEST_F(ApplicationTest, AGivenPublicAddressStaysWhateverPortIsBound) {
  app->bound_to(40123);
  EXPECT_EQ(app->settings().public_url, "http://127.0.0.1:9999");
}

// The requests carry no bearer token and run in order against one application, so a case that
// should be refused must not leave an account behind for later ones.
TEST_F(ApplicationTest, SignedOutRequestsAndBadInput) {
  struct Case {
    const char* method;
    const char* target;
    // A null value sends neither a body nor a content type, while json::object() sends "{}". That
    // separates a request without a body from one whose fields are missing.
    json body;
    int status;
    const char* error_field;  // expected key under `errors`
  };
  const Case cases[] = {
      {"GET", "/api/health", nullptr, 200, nullptr},
      {"GET", "/api/user/1", nullptr, 401, nullptr},
      {"GET", "/api/user-language", nullptr, 401, nullptr},
      {"GET", "/api/users/last-enterprise", nullptr, 401, nullptr},
      {"POST", "/api/broadcasting/auth",
       json{{"socket_id", "1.1"}, {"channel_name", "private-user.1"}}, 401, nullptr},
      {"GET", "/api/no-such-route", nullptr, 404, nullptr},
      {"DELETE", "/api/auth", nullptr, 405, nullptr},
      {"POST", "/api/auth", json{{"email", "demo@vorn.local"}, {"password", "wrong-1234"}}, 401,
       nullptr},
      {"POST", "/api/auth", json{{"email", "nobody@vorn.local"}, {"password", "vorn-demo-2026"}},
       401, nullptr},
      {"POST", "/api/auth", json{{"email", "not-an-address"}, {"password", "x"}}, 422, "email"},
      {"POST", "/api/auth", json{{"email", 5}, {"password", nullptr}}, 422, "password"},
      {"POST", "/api/user", json{{"name", ""}, {"email", "x@y.com"}, {"password", "abcdefg1"}}, 422,
       "name"},
      {"POST", "/api/user",
       json{{"name", "X"}, {"email", "DEMO@vorn.local"}, {"password", "abcdefg1"}}, 422, "email"},
      {"POST", "/api/user", json{{"name", "X"}, {"email", "x@y.com"}, {"password", "abcdefgh"}},
       422, "password"},
      {"POST", "/api/auth/exchange-code", json{{"code", "made-up"}}, 422, nullptr},
      {"POST", "/api/auth/exchange-code", json::object(), 422, "code"},
      {"POST", "/api/auth/change-password",
       json{{"token_reset_password", "made-up"}, {"password", "novasenha"}}, 422, nullptr},
      {"POST", "/api/auth/change-password",
       json{{"token_reset_password", "x"}, {"password", "123"}}, 422, "password"},
      {"POST", "/api/auth/reset-password", json{{"email", "nobody@vorn.local"}}, 200, nullptr},
      {"POST", "/api/auth/reset-password", json{{"email", "bad"}}, 422, "email"},
      {"POST", "/apps/vorn/events", json{{"name", "e"}, {"channel", "c"}, {"data", "{}"}}, 401,
       nullptr},
      {"POST", "/apps/other/events", json{{"name", "e"}, {"channel", "c"}, {"data", "{}"}}, 404,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.body.dump());
    const Reply r = call(c.method, c.target, c.body);
    EXPECT_EQ(r.status, c.status) << r.raw.body;
    // Stops the test here because subscripting a JSON value that is not an object throws, which
    // would hide the reply text printed by this check.
    ASSERT_TRUE(r.body.is_object()) << r.raw.body;
    if (c.status >= 400) EXPECT_TRUE(r.body["message"].is_string()) << r.raw.body;
    if (c.error_field) EXPECT_TRUE(r.body["errors"].contains(c.error_field)) << r.raw.body;
  }
}

TEST_F(ApplicationTest, MalformedBodiesGet400AndChangeNothing) {
  // Two of these are valid JSON, "[]" and "\"x\"", but not objects, so a 400 is also the answer to
  // a well-formed body of the wrong kind. The requests are built by hand because call() serialises
  // a JSON value and cannot send broken text.
  for (const char* body : {"{\"email\":", "[]", "\"x\"", "{\"name\":\"A\",}"}) {
    http::Request r;
    r.method = "POST";
    // handle() expects the target already split, which call() otherwise does. There is no query
    // here, so path and target are the same.
    r.target = r.path = "/api/user";
    r.headers = {{"content-type", "application/json"}};
    r.body = body;
    const http::Response res = app->handle(r);
    EXPECT_EQ(res.status, 400) << body;
    EXPECT_TRUE(json::parse(res.body)["message"].is_string());
  }
  // Counts the rows directly, since a 400 alone would not show that an account had been stored
  // before the refusal.
  auto db = app->database().acquire();
  auto q = db->query("SELECT COUNT(*) FROM users");
  ASSERT_TRUE(q->step());
  EXPECT_EQ(q->int64(0), 4) << "only the demo accounts (owner, manager, member, partner)";
}

TEST_F(ApplicationTest, SignUpVerifySignInAndReload) {
  const Reply signup = call("POST", "/api/user",
                            {{"name", "Ana Souza"},
                             {"email", " Ana@Example.com "},
                             {"password", "segredo123"},
                             {"token", nullptr},
                             {"lang", "en"}});
  ASSERT_EQ(signup.status, 201) << signup.raw.body;
  EXPECT_FALSE(signup.body["user"].contains("password_hash"));
  const std::string code = mailed_token("ana@example.com", "/email-verified");
  ASSERT_FALSE(code.empty());

  // Unverified accounts may sign in; the interface sends them to the verification page.
  const std::string first = sign_in("ana@example.com", "segredo123");
  const std::int64_t id =
      call("GET", "/api/users/last-enterprise", nullptr, first).body["user"]["id"];
  EXPECT_TRUE(call("GET", "/api/user/" + std::to_string(id), nullptr, first)
                  .body["user"]["email_verified_at"]
                  .is_null());

  // Exchanging the mailed code does two things: it marks the address as verified and answers with
  // a bearer token, which the remaining requests use instead of the one from the password sign-in.
  const Reply exchanged = call("POST", "/api/auth/exchange-code", {{"code", code}});
  ASSERT_EQ(exchanged.status, 200) << exchanged.raw.body;
  EXPECT_TRUE(exchanged.body["user"]["email_verified_at"].is_string());
  // An account without an organisation gets an empty array, not null or a missing key.
  EXPECT_EQ(exchanged.body["permissions"], json::array());
  EXPECT_EQ(call("POST", "/api/auth/exchange-code", {{"code", code}}).status, 422) << "single use";

  const std::string token = exchanged.body["token"];
  const Reply reloaded = call("GET", "/api/user/" + std::to_string(id), nullptr, token);
  EXPECT_EQ(reloaded.status, 200);
  EXPECT_EQ(reloaded.body["user"]["email"], "ana@example.com");
  EXPECT_EQ(reloaded.body["user"]["name"], "Ana Souza");
  // The sign-in above sent "pt-BR", yet the language chosen at sign-up is still in force: signing
  // in does not overwrite it.
  EXPECT_EQ(call("GET", "/api/user-language", nullptr, token).body["message"], "en");
  // The new address is well formed and free, so the 403 comes from the verified state alone. An
  // unverified account may still change its address, as a later test shows.
  EXPECT_EQ(call("PUT", "/api/user/email", {{"email", "new@example.com"}}, token).status, 403)
      << "a verified address stays";
}

TEST_F(ApplicationTest, SignedInRequests) {
  const std::string token = sign_in("demo@vorn.local", "vorn-demo-2026");
  // Read before the table runs, because the rows need the account's id to build their paths and
  // channel names.
  const Reply me = call("GET", "/api/users/verify-currents", nullptr, token);
  const std::int64_t id = me.body["user"]["id"];
  struct Case {
    const char* method;
    std::string target;
    json body;
    int status;
  };
  // The rows share one session and their order has an effect: "en" is stored, then "fr" and an
  // empty object are refused, and the check after the loop still expects "en". A bad id in a path
  // gives 404, while a bad or absent enterprise_id in the query gives 422. The leading-zero
  // channel, such as "private-user.01" for id 1, must be refused although it reads as the same
  // number, so a user has just one valid channel name.
  const Case cases[] = {
      {"GET", "/api/user/" + std::to_string(id), nullptr, 200},
      {"GET", "/api/user/999", nullptr, 404},
      {"GET", "/api/user/abc", nullptr, 404},
      {"GET", "/api/auth/permission?enterprise_id=3", nullptr, 404},
      {"GET", "/api/auth/permission?enterprise_id=abc", nullptr, 422},
      {"GET", "/api/auth/permission", nullptr, 422},
      {"GET", "/api/users/last-enterprise", nullptr, 200},
      {"POST", "/api/user-language", json{{"language", "en"}}, 200},
      {"POST", "/api/user-language", json{{"language", "fr"}}, 422},
      {"POST", "/api/user-language", json::object(), 422},
      {"POST", "/api/email/verification-notification", nullptr, 200},
      {"POST", "/api/broadcasting/auth",
       json{{"socket_id", "1.1"}, {"channel_name", "private-user." + std::to_string(id)}}, 200},
      {"POST", "/api/broadcasting/auth",
       json{{"socket_id", "1.1"}, {"channel_name", "private-user." + std::to_string(id + 1)}}, 403},
      {"POST", "/api/broadcasting/auth",
       json{{"socket_id", "1.1"}, {"channel_name", "private-user.0" + std::to_string(id)}}, 403},
      {"POST", "/api/broadcasting/auth",
       json{{"socket_id", "1.1"}, {"channel_name", "private-enterprise.999"}}, 403},
      {"POST", "/api/broadcasting/auth", json{{"socket_id", "1.1"}, {"channel_name", "public"}},
       403},
      {"POST", "/api/broadcasting/auth",
       json{{"socket_id", "x"}, {"channel_name", "private-user.1"}}, 422},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.body.dump());
    const Reply r = call(c.method, c.target, c.body, token);
    EXPECT_EQ(r.status, c.status) << r.raw.body;
  }
  EXPECT_EQ(me.body["last_enterprise_uuid"], nullptr);
  EXPECT_EQ(call("GET", "/api/user-language", nullptr, token).body["message"], "en");
  const Reply auth = call(
      "POST", "/api/broadcasting/auth",
      {{"socket_id", "123.456"}, {"channel_name", "private-user." + std::to_string(id)}}, token);
  // A 200 alone would not prove the signature usable, so it is checked with the hub's own
  // credentials against the same socket id and channel name that were sent.
  EXPECT_TRUE(push::verify_channel_auth(app->hub().credentials(), "123.456",
                                        "private-user." + std::to_string(id),
                                        auth.body["auth"].get<std::string>()));
  // Logging out comes last because it ends the token the earlier requests depend on; the same
  // token must then get 401.
  EXPECT_EQ(call("POST", "/api/auth/logout", nullptr, token).status, 200);
  EXPECT_EQ(call("GET", "/api/user-language", nullptr, token).status, 401);
}

TEST_F(ApplicationTest, PasswordResetIsSingleUseAndEndsSessions) {
  // Opened before the reset so that there is a live session for the password change to end.
  const std::string old_session = sign_in("demo@vorn.local", "vorn-demo-2026");
  ASSERT_EQ(call("POST", "/api/auth/reset-password", {{"email", "demo@vorn.local"}}).status, 200);
  const std::string code = mailed_token("demo@vorn.local", "/reset-password");
  ASSERT_FALSE(code.empty());
  const json change = {{"token_reset_password", code}, {"password", "nova-senha-9"}};
  EXPECT_EQ(call("POST", "/api/auth/change-password", change).status, 200);
  // The identical body was accepted a moment ago, so the password is fine and the 422 can only
  // come from the spent token.
  EXPECT_EQ(call("POST", "/api/auth/change-password", change).status, 422);
  EXPECT_EQ(call("GET", "/api/user-language", nullptr, old_session).status, 401);
  EXPECT_EQ(
      call("POST", "/api/auth", {{"email", "demo@vorn.local"}, {"password", "vorn-demo-2026"}})
          .status,
      401);
  // The helper itself expects a 200, so this call is the check that the new password works.
  sign_in("demo@vorn.local", "nova-senha-9");
}

TEST_F(ApplicationTest, ChangingTheUnverifiedEmailVoidsOldLinks) {
  ASSERT_EQ(call("POST", "/api/user",
                 {{"name", "Caio"}, {"email", "caio@example.com"}, {"password", "segredo123"}})
                .status,
            201);
  // Has to be read before the address changes, since this is the link whose loss of effect is
  // tested further down.
  const std::string old_code = mailed_token("caio@example.com", "/email-verified");
  const std::string token = sign_in("caio@example.com", "segredo123");
  // Both refusals, one for an address already taken and one for a malformed one, must leave the
  // account able to make the valid change that follows.
  EXPECT_EQ(call("PUT", "/api/user/email", {{"email", "demo@vorn.local"}}, token).status, 422);
  EXPECT_EQ(call("PUT", "/api/user/email", {{"email", "nope"}}, token).status, 422);
  const Reply changed = call("PUT", "/api/user/email", {{"email", "caio2@example.com"}}, token);
  ASSERT_EQ(changed.status, 200) << changed.raw.body;
  EXPECT_EQ(changed.body["user"]["email"], "caio2@example.com");
  // If the old link still worked, a code mailed to the first address would verify the second one
  // without anyone having opened its mailbox.
  EXPECT_EQ(call("POST", "/api/auth/exchange-code", {{"code", old_code}}).status, 422);
  const std::string new_code = mailed_token("caio2@example.com", "/email-verified");
  EXPECT_EQ(call("POST", "/api/auth/exchange-code", {{"code", new_code}}).status, 200);
}

TEST_F(ApplicationTest, MailsNeverCarryThePassword) {
  call("POST", "/api/user",
       {{"name", "Dora"}, {"email", "dora@example.com"}, {"password", "p4ssword-secreta"}});
  // Searches all mails in the outbox, not just the newest, so the password may not appear in any
  // message sent up to this point.
  for (const auto& f : fs::directory_iterator(dir / "data" / "outbox")) {
    std::ifstream in(f.path());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("p4ssword-secreta"), std::string::npos);
  }
}

TEST_F(ApplicationTest, CorsOnApiReplies) {
  http::Request pre;
  pre.method = "OPTIONS";
  pre.target = pre.path = "/api/auth";
  // An OPTIONS request counts as a CORS preflight when it names both its origin and the method it
  // intends to use.
  pre.headers = {{"origin", "app://localhost"}, {"access-control-request-method", "POST"}};
  const http::Response r = app->handle(pre);
  EXPECT_EQ(r.status, 204);
  // The origin is echoed by name: browsers reject the wildcard "*" for requests that carry
  // credentials.
  EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "app://localhost");
  http::Request get;
  get.method = "GET";
  get.target = get.path = "/api/health";
  get.headers = {{"origin", "http://127.0.0.1:5173"}};
  EXPECT_EQ(app->handle(get).header("Access-Control-Allow-Credentials"), "true");
}

// A page reads a reply only when it carries the page's allowed origin, so every kind of answer
// must: successes, errors of every status, preflights, and refusals the network layer makes
// before a request reaches the routes (a body over the limit, a target it cannot read).
TEST_F(ApplicationTest, EveryApiReplyCarriesTheCrossOriginHeaders) {
  const std::string member = sign_in("membro@vorn.local", kDemoPassword);
  // The forbidden case needs an organisation this member can see but may not delete, so it is
  // taken from the member's own list; an invented id could be refused for a different reason.
  const json enterprises =
      call("GET", "/api/enterprise/user?user_id=" + std::to_string(user_ids[member]), nullptr,
           member)
          .body["enterprises"];
  ASSERT_FALSE(enterprises.empty());
  const std::string owned_by_other =
      "/api/enterprise/" + std::to_string(enterprises[0]["id"].get<std::int64_t>());

  struct Origin {
    const char* value;
    bool allowed;
  };
  // The empty value stands for a request with no Origin header at all, as the loop adds the header
  // only when there is text to send.
  const Origin origins[] = {
      {"app://localhost", true},
      {"http://127.0.0.1:5173", true},
      {"https://evil.example", false},
      {"", false},
  };
  // Selects the entry point: handle() works out the status itself, whereas refusal() is given the
  // status by its caller, so for those rows the headers and the body are what is really tested.
  enum class Kind { kHandled, kRefusedBeforeReading };
  struct Case {
    const char* what;
    Kind kind;
    std::string method, target, body, token;
    int status;
  };
  // Twelve rows times four origins make 48 requests to one application. The rows must not change
  // what later ones see; the DELETE, for example, has to be refused for all four origins, or its
  // organisation would be gone.
  const std::vector<Case> cases = {
      {"success", Kind::kHandled, "GET", "/api/health", "", "", 200},
      {"success of a signed-in read", Kind::kHandled, "GET", "/api/user-language", "", member, 200},
      {"preflight", Kind::kHandled, "OPTIONS", "/api/card/order", "", "", 204},
      {"malformed JSON", Kind::kHandled, "POST", "/api/auth", "{\"email\":", "", 400},
      {"no token", Kind::kHandled, "GET", "/api/users/last-enterprise", "", "", 401},
      {"unknown token", Kind::kHandled, "GET", "/api/users/last-enterprise", "", "forged", 401},
      {"forbidden", Kind::kHandled, "DELETE", owned_by_other, "", member, 403},
      {"unknown route", Kind::kHandled, "GET", "/api/no-such-route", "", member, 404},
      {"wrong method", Kind::kHandled, "DELETE", "/api/auth", "", "", 405},
      {"invalid fields", Kind::kHandled, "POST", "/api/auth", "{\"email\":\"x\"}", "", 422},
      {"body over the limit", Kind::kRefusedBeforeReading, "POST", "/api/card", "", member, 413},
      {"unreadable target", Kind::kRefusedBeforeReading, "GET", "/api/x%zz", "", "", 400},
  };
  for (const auto& c : cases) {
    for (const auto& origin : origins) {
      SCOPED_TRACE(std::string(c.what) + " from \"" + origin.value + "\"");
      http::Request request;
      request.method = c.method;
      request.target = c.target;
      if (origin.value[0] != '\0') request.headers.emplace_back("origin", origin.value);
      if (!c.token.empty()) request.headers.emplace_back("authorization", "Bearer " + c.token);
      if (c.method == "OPTIONS") {
        request.headers.emplace_back("access-control-request-method", "PUT");
        request.headers.emplace_back("access-control-request-headers",
                                     "authorization,content-type,x-enterprise-id");
      }
      http::Response reply;
      if (c.kind == Kind::kHandled) {
        ASSERT_TRUE(http::split_target(c.target, request.path, request.query));
        if (!c.body.empty()) {
          request.body = c.body;
          request.headers.emplace_back("content-type", "application/json");
        }
        reply = app->handle(request);
      } else {
        // What the network layer has read when it refuses: the head, perhaps not even a path.
        http::split_target(c.target, request.path, request.query);
        reply = app->refusal(request, c.status, "recusado");
      }
      // A preflight from an origin that is not allowed is refused as a whole.
      const int expected = c.method == "OPTIONS" && !origin.allowed ? 403 : c.status;
      EXPECT_EQ(reply.status, expected) << reply.body;
      EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), origin.allowed ? origin.value : "");
      EXPECT_EQ(reply.header("Access-Control-Allow-Credentials"), origin.allowed ? "true" : "");
      // Required even when the origin is refused: the reply depends on the Origin header, and a
      // cache must not hand one origin's answer to another. A substring search is used because
      // Vary may list further headers.
      EXPECT_NE(std::string(reply.header("Vary")).find("Origin"), std::string::npos);
      EXPECT_EQ(reply.header("Cache-Control"), "no-store");
      // Tests the actual status rather than the row's, so a preflight refused with 403 must carry
      // a message too.
      if (reply.status >= 400) {
        EXPECT_TRUE(json::parse(reply.body, nullptr, false)["message"].is_string()) << reply.body;
      }
    }
  }
}

TEST_F(ApplicationTest, PushSecretIsPrivateAndStable) {
  const fs::path secret = dir / "data" / "push-secret";
  // Masking with perms::all drops everything outside the permission bits, so the comparison is
  // with exactly 0600.
  EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The application created the file when it started, so this second call must read it back.
  // Generating a new secret here would not match the one the running hub holds.
  EXPECT_EQ(load_or_create_push_secret(dir / "data"), app->hub().credentials().secret);
}

}  // namespace
}  // namespace vorn
