// Channel authorisation through Application::handle: organisation channels are signed for
// members only, the member channel for that member alone.
#include <gtest/gtest.h>
#include <sodium.h>

#include <map>

#include "app/application.hpp"
#include "push/signature.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ChannelAuthorisationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    dir = fs::temp_directory_path() / ("vorn-broadcasting-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Settings s;
    s.data_dir = dir / "data";
    s.web_dir = dir / "web";
    s.fast_password_hashing = true;
    s.seed_demo = true;
    app = std::make_unique<Application>(s);
    sign_in("owner", "demo@vorn.local");
    sign_in("member", "membro@vorn.local");
    ASSERT_EQ(call("POST", "/api/user",
                   {{"name", "Olga Outsider"},
                    {"email", "olga@example.com"},
                    {"password", "vorn-demo-2026"},
                    {"token", nullptr}})
                  .status,
              201);
    sign_in("outsider", "olga@example.com");
    const Reply list = call("GET", "/api/user/access/enterprise/" + std::to_string(ids["owner"]),
                            nullptr, tokens["owner"]);
    ASSERT_EQ(list.body["enterprise_pivot"].size(), 1u) << list.raw.body;
    enterprise = list.body["enterprise_pivot"][0]["enterprise"]["id"];
  }
  void TearDown() override {
    app.reset();
    fs::remove_all(dir);
  }

  struct Reply {
    int status;
    json body;
    http::Response raw;
  };
  Reply call(const std::string& method, const std::string& target, const json& body,
             const std::string& token = "") {
    http::Request r;
    r.method = method;
    r.target = target;
    EXPECT_TRUE(http::split_target(target, r.path, r.query));
    r.body = body.dump();
    r.headers.emplace_back("content-type", "application/json");
    if (!token.empty()) r.headers.emplace_back("authorization", "Bearer " + token);
    http::Response raw = app->handle(r);
    json parsed = raw.body.empty() ? json() : json::parse(raw.body, nullptr, false);
    return {raw.status, parsed, raw};
  }
  void sign_in(const std::string& who, const std::string& email) {
    const Reply r = call("POST", "/api/auth", {{"email", email}, {"password", "vorn-demo-2026"}});
    ASSERT_EQ(r.status, 200) << email << " " << r.raw.body;
    tokens[who] = r.body["token"];
    ids[who] = r.body["user"]["id"];
  }

  fs::path dir;
  std::unique_ptr<Application> app;
  std::map<std::string, std::string> tokens;
  std::map<std::string, std::int64_t> ids;
  std::int64_t enterprise = 0;
};

TEST_F(ChannelAuthorisationTest, OrganisationChannelsAreSignedForTheirMembersOnly) {
  const std::string e = "private-enterprise." + std::to_string(enterprise);
  const std::string other = "private-enterprise." + std::to_string(enterprise + 1);
  const auto member_channel = [&](const std::string& who) {
    return e + ".user." + std::to_string(ids[who]);
  };
  struct Case {
    std::string who;
    std::string channel;
    int status;
  };
  const Case cases[] = {
      {"owner", e, 200},
      {"member", e, 200},
      {"outsider", e, 403},
      {"owner", other, 403},
      {"owner", "private-enterprise.0" + std::to_string(enterprise), 403},
      {"owner", e + "x", 403},
      {"owner", member_channel("owner"), 200},
      {"member", member_channel("member"), 200},
      {"member", member_channel("owner"), 403},
      {"outsider", member_channel("outsider"), 403},
      {"owner", member_channel("owner") + ".extra", 403},
      {"owner", e + ".users." + std::to_string(ids["owner"]), 403},
      // Environment channels are decided by the environments module; none is known yet.
      {"owner", e + ".environment.1", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who + " " + c.channel);
    const Reply r = call("POST", "/api/broadcasting/auth",
                         {{"socket_id", "123.456"}, {"channel_name", c.channel}}, tokens[c.who]);
    ASSERT_EQ(r.status, c.status) << r.raw.body;
    if (c.status == 200) {
      EXPECT_TRUE(push::verify_channel_auth(app->hub().credentials(), "123.456", c.channel,
                                            r.body["auth"].get<std::string>()));
    }
  }
}

TEST_F(ChannelAuthorisationTest, DeletedOrganisationChannelsAreRefused) {
  const std::string e = "private-enterprise." + std::to_string(enterprise);
  ASSERT_EQ(call("DELETE", "/api/enterprise/" + std::to_string(enterprise), json::object(),
                 tokens["owner"])
                .status,
            200);
  const Reply r = call("POST", "/api/broadcasting/auth",
                       {{"socket_id", "123.456"}, {"channel_name", e}}, tokens["member"]);
  EXPECT_EQ(r.status, 403) << r.raw.body;
}

}  // namespace
}  // namespace vorn
