// The release channel and the release console through Application::handle: administrators,
// adding and publishing releases, the update manifest with rollout, the files.
#include <gtest/gtest.h>
#include <sodium.h>

#include "api/releases/release_version.hpp"
#include "app/application_fixture.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(ReleaseVersionTest, OrdersBySemanticPrecedence) {
  const struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"1.0.2", "1.0.3", -1},      {"1.0.10", "1.0.9", 1},      {"2.0.0", "1.99.99", 1},
      {"1.0.3-beta", "1.0.3", -1}, {"1.0.3-2", "1.0.3-10", -1}, {"1.0.3-alpha", "1.0.3-1", 1},
      {"1.0.3+build", "1.0.3", 0}, {"1.0.3-a.b", "1.0.3-a", 1},
  };
  for (const auto& c : cases) {
    const auto a = api::parse_release_version(c.a);
    const auto b = api::parse_release_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(api::compare_versions(*a, *b), c.expected) << c.a << " vs " << c.b;
  }
  for (const char* bad : {"", "1.0", "1.0.x", "01.0.0", "1.0.0-", "1..0", "v1.0.0", "1.0.0.0"}) {
    EXPECT_FALSE(api::parse_release_version(bad)) << bad;
  }
}

TEST(ReleaseVersionTest, RolloutIsStableAndGrowsWithThePercentage) {
  int in_half = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string id = "install-" + std::to_string(i);
    const bool at_30 = api::in_rollout(id, 7, 30);
    EXPECT_EQ(at_30, api::in_rollout(id, 7, 30));
    if (at_30) EXPECT_TRUE(api::in_rollout(id, 7, 60)) << id;
    EXPECT_TRUE(api::in_rollout(id, 7, 100));
    EXPECT_FALSE(api::in_rollout(id, 7, 0));
    in_half += api::in_rollout(id, 7, 50) ? 1 : 0;
  }
  EXPECT_GT(in_half, 0);
  EXPECT_LT(in_half, 200);
  EXPECT_FALSE(api::in_rollout("", 7, 99));  // no install id: only full rollouts reach it
}

class ReleasesTest : public testing::ApplicationFixture {
 protected:
  void configure(Settings& s) override {
    s.seed_demo = false;
    s.admin_email = "Admin@Vorn.local";
    s.admin_password = "admin-pass-2026";
  }

  // Release tests read replies raw: some of them are files, not JSON.
  http::Response call(const std::string& method, const std::string& target,
                      const json& body = nullptr, const std::string& token = "",
                      Headers headers = {}) {
    return ApplicationFixture::call(method, target, body, token, std::move(headers)).raw;
  }
  static json parse(const http::Response& r) { return json::parse(r.body, nullptr, false); }

  std::string sign_in() {
    const auto r = call("POST", "/api/admin/auth/login",
                        {{"email", " admin@vorn.local "}, {"password", "admin-pass-2026"}});
    EXPECT_EQ(r.status, 200) << r.body;
    return parse(r).value("token", "");
  }

  http::Response upload(const std::string& token, const std::map<std::string, std::string>& fields,
                        const std::string& file) {
    const std::string boundary = "----vorn-test-boundary";
    std::string body;
    for (const auto& [name, value] : fields) {
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
              "\"\r\n\r\n" + value + "\r\n";
    }
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"vorn.tar.gz\"\r\n"
            "Content-Type: application/gzip\r\n\r\n" +
            file + "\r\n--" + boundary + "--\r\n";
    http::Request r;
    r.method = "POST";
    r.target = r.path = "/api/admin/releases";
    r.body = body;
    r.headers = {{"content-type", "multipart/form-data; boundary=" + boundary},
                 {"authorization", "Bearer " + token}};
    return app->handle(r);
  }

  std::int64_t add_release(const std::string& token, const std::string& version,
                           const std::string& extra_critical = "false") {
    const auto r = upload(token,
                          {{"version", version},
                           {"target", "linux-x86_64"},
                           {"kind", "update"},
                           {"signature", "c2lnLW9mLSIgKyB2ZXJzaW9u"},
                           {"is_critical", extra_critical}},
                          "archive of " + version);
    EXPECT_EQ(r.status, 201) << r.body;
    return parse(r).value("id", std::int64_t{0});
  }
};

TEST_F(ReleasesTest, ConsoleNeedsAnAdministratorSession) {
  const struct {
    const char* method;
    const char* target;
    json body;
    int status;
  } cases[] = {
      {"POST",
       "/api/admin/auth/login",
       {{"email", "admin@vorn.local"}, {"password", "wrong"}},
       401},
      {"POST", "/api/admin/auth/login", {{"email", "nobody@vorn.local"}, {"password", "x"}}, 401},
      {"GET", "/api/admin/auth/me", nullptr, 401},
      {"GET", "/api/admin/releases", nullptr, 401},
      {"PATCH", "/api/admin/releases/1", {{"status", "published"}}, 401},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.method, c.target, c.body, "not-a-token").status, c.status) << c.target;
  }
  const auto token = sign_in();
  const auto me = call("GET", "/api/admin/auth/me", nullptr, token);
  EXPECT_EQ(parse(me)["user"]["email"], "admin@vorn.local");
  EXPECT_EQ(call("POST", "/api/admin/auth/logout", nullptr, token).status, 200);
  EXPECT_EQ(call("GET", "/api/admin/auth/me", nullptr, token).status, 401);
}

TEST_F(ReleasesTest, PublishedReleaseIsOfferedToOlderInstallations) {
  const auto token = sign_in();
  const auto id = add_release(token, "1.0.3");
  const std::string manifest_url = "/api/desktop/updates/linux-x86_64/1.0.2";

  EXPECT_EQ(call("GET", manifest_url).status, 204);  // a draft is not offered
  EXPECT_EQ(call("GET", "/api/releases/latest").status, 404);

  const auto list = parse(call("GET", "/api/admin/releases", nullptr, token));
  ASSERT_EQ(list["data"].size(), 1u);
  EXPECT_EQ(list["data"][0]["status"], "draft");
  EXPECT_EQ(list["data"][0]["assets"][0]["target"], "linux-x86_64");
  EXPECT_EQ(list["data"][0]["assets"][0]["file_size"], 16);

  const std::string path = "/api/admin/releases/" + std::to_string(id);
  ASSERT_EQ(call("PATCH", path, {{"status", "published"}}, token).status, 200);

  const auto offered = call("GET", manifest_url, nullptr, "", {{"x-vorn-install-id", "abc"}});
  ASSERT_EQ(offered.status, 200) << offered.body;
  const auto manifest = parse(offered);
  EXPECT_EQ(manifest["version"], "1.0.3");
  EXPECT_TRUE(manifest.contains("pub_date"));
  const auto entry = manifest["platforms"]["linux-x86_64"];
  EXPECT_EQ(entry["signature"], "c2lnLW9mLSIgKyB2ZXJzaW9u");
  const std::string url = entry["url"];
  ASSERT_TRUE(url.starts_with("http://127.0.0.1:9999/api/releases/assets/")) << url;
  const auto file = call("GET", url.substr(std::string("http://127.0.0.1:9999").size()));
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, "archive of 1.0.3");

  EXPECT_EQ(parse(call("GET", "/api/releases/latest"))["is_critical"], false);
  for (const char* current : {"1.0.3", "1.0.4", "2.0.0"}) {
    EXPECT_EQ(call("GET", std::string("/api/desktop/updates/linux-x86_64/") + current).status, 204)
        << current;
  }
  EXPECT_EQ(call("GET", "/api/desktop/updates/darwin-aarch64/1.0.2").status, 204);
  EXPECT_EQ(call("GET", "/api/desktop/updates/linux-x86_64/not-a-version").status, 400);

  // Archiving withdraws it, files included; publishing again is refused.
  ASSERT_EQ(call("PATCH", path, {{"status", "archived"}}, token).status, 200);
  EXPECT_EQ(call("GET", manifest_url).status, 204);
  EXPECT_EQ(call("GET", url.substr(std::string("http://127.0.0.1:9999").size())).status, 404);
  EXPECT_EQ(call("PATCH", path, {{"status", "published"}}, token).status, 422);
  EXPECT_EQ(call("PATCH", path, {{"status", "draft"}}, token).status, 422);
}

TEST_F(ReleasesTest, NewestEligibleReleaseWinsAndRolloutLimitsIt) {
  const auto token = sign_in();
  const auto older = add_release(token, "1.0.3");
  const auto newer = add_release(token, "1.0.10", "true");
  for (auto id : {older, newer}) {
    ASSERT_EQ(
        call("PATCH", "/api/admin/releases/" + std::to_string(id), {{"status", "published"}}, token)
            .status,
        200);
  }
  EXPECT_EQ(parse(call("GET", "/api/desktop/updates/linux-x86_64/1.0.2"))["version"], "1.0.10");
  EXPECT_EQ(parse(call("GET", "/api/releases/latest"))["is_critical"], true);

  // With the newest at 0 % nobody gets it: the older one is offered instead.
  ASSERT_EQ(
      call("PATCH", "/api/admin/releases/" + std::to_string(newer), {{"rollout_percent", 0}}, token)
          .status,
      200);
  EXPECT_EQ(parse(call("GET", "/api/desktop/updates/linux-x86_64/1.0.2", nullptr, "",
                       {{"x-vorn-install-id", "abc"}}))["version"],
            "1.0.3");
  EXPECT_EQ(call("PATCH", "/api/admin/releases/" + std::to_string(newer),
                 {{"rollout_percent", 140}}, token)
                .status,
            422);
}

TEST_F(ReleasesTest, UploadsAreCheckedBeforeAnythingIsStored) {
  const auto token = sign_in();
  const struct {
    const char* field;
    const char* value;
  } cases[] = {
      {"version", "1.0"},
      {"target", "../../etc"},
      {"kind", "a/b"},
      {"rollout_percent", "120"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> fields = {{"version", "1.0.3"},
                                                 {"target", "linux-x86_64"},
                                                 {"kind", "update"},
                                                 {"signature", "c2ln"}};
    fields[c.field] = c.value;
    EXPECT_EQ(upload(token, fields, "bytes").status, 422) << c.field;
  }
  EXPECT_EQ(parse(call("GET", "/api/admin/releases", nullptr, token))["data"].size(), 0u);
  EXPECT_FALSE(fs::exists(dir / "data" / "releases" / "1"));
  // A draft without files cannot be published; one made here has a file.
  const auto id = add_release(token, "1.0.3");
  EXPECT_EQ(call("DELETE", "/api/admin/releases/" + std::to_string(id), nullptr, token).status,
            200);
  EXPECT_FALSE(fs::exists(dir / "data" / "releases" / std::to_string(id)));
}

}  // namespace
}  // namespace vorn
