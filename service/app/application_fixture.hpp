// A fresh Application in its own data directory, driven through Application::handle exactly as
// the network layer passes requests: the base of the request-level tests of each family.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application.hpp"

namespace vorn::testing {

class ApplicationFixture : public ::testing::Test {
 protected:
  using json = nlohmann::json;
  using Headers = std::vector<std::pair<std::string, std::string>>;

  struct Reply {
    int status;
    json body;
    http::Response raw;
  };

  static constexpr const char* kDemoPassword = "vorn-demo-2026";

  // Families adjust the settings here before the application starts.
  virtual void configure(Settings&) {}

  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir =
        std::filesystem::temp_directory_path() / ("vorn-test-" + std::to_string(::getpid()) + "-" +
                                                  info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir);
    Settings s;
    s.data_dir = dir / "data";
    s.web_dir = dir / "web";
    s.fast_password_hashing = true;
    s.seed_demo = true;
    s.public_url = "http://127.0.0.1:9999";
    configure(s);
    app = std::make_unique<Application>(s);
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(dir);
  }

  Reply call(const std::string& method, const std::string& target, const json& body = nullptr,
             const std::string& token = "", Headers headers = {}) {
    http::Request r;
    r.method = method;
    r.target = target;
    EXPECT_TRUE(http::split_target(target, r.path, r.query));
    if (!body.is_null()) {
      r.body = body.dump();
      r.headers.emplace_back("content-type", "application/json");
    }
    if (!token.empty()) r.headers.emplace_back("authorization", "Bearer " + token);
    for (auto& h : headers) r.headers.push_back(std::move(h));
    http::Response raw = app->handle(r);
    // A body shared with the kept board replies is read like any other.
    if (raw.shared_body) raw.body = *std::exchange(raw.shared_body, nullptr);
    json parsed = raw.body.empty() ? json() : json::parse(raw.body, nullptr, false);
    return {raw.status, parsed, raw};
  }

  // Signs in and answers the bearer token; the user's id is kept in `user_ids` under it.
  std::string sign_in(const std::string& email, const std::string& password = kDemoPassword,
                      json extra = json::object()) {
    extra["email"] = email;
    extra["password"] = password;
    const Reply r = call("POST", "/api/auth", extra);
    EXPECT_EQ(r.status, 200) << email << " " << r.raw.body;
    const std::string token = r.body.value("token", "");
    if (!token.empty()) user_ids[token] = r.body["user"]["id"];
    return token;
  }

  // The first organisation in the access list of the account signed in with `token`: the demo
  // organisation for the demo's own accounts. A fatal failure when the list is refused.
  void read_first_organisation(const std::string& token, json& organisation) {
    const Reply list = call("GET", "/api/user/access/enterprise/" + std::to_string(user_ids[token]),
                            nullptr, token);
    ASSERT_EQ(list.status, 200) << list.raw.body;
    organisation = list.body["enterprise_pivot"][0]["enterprise"];
  }

  // Signs up an account that belongs to no organisation.
  void sign_up(const std::string& name, const std::string& email) {
    ASSERT_EQ(
        call("POST", "/api/user",
             {{"name", name}, {"email", email}, {"password", kDemoPassword}, {"token", nullptr}})
            .status,
        201);
  }

  // The newest mail to `to` in the outbox, read as a user would from their inbox ("" if none).
  std::string newest_mail_to(const std::string& to) const {
    std::filesystem::path newest;
    for (const auto& f : std::filesystem::directory_iterator(dir / "data" / "outbox")) {
      if (read_file(f.path()).find("To: " + to) == std::string::npos) continue;
      // Outbox files are named in sending order.
      if (newest.empty() || f.path().filename() > newest.filename()) newest = f.path();
    }
    return newest.empty() ? std::string() : read_file(newest);
  }

  // The text after `marker` in `mail`, up to the end of its line ("" when absent).
  static std::string text_after(const std::string& mail, const std::string& marker) {
    const auto at = mail.find(marker);
    if (at == std::string::npos) return {};
    const auto start = at + marker.size();
    return mail.substr(start, mail.find_first_of("\r\n", start) - start);
  }

  std::filesystem::path dir;
  std::unique_ptr<Application> app;
  std::map<std::string, std::int64_t> user_ids;  // by token

 private:
  static std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

}  // namespace vorn::testing
