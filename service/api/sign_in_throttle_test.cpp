/*
 * Drives the sign-in routes through the application fixture and checks when wrong passwords turn a
 * 401 into a 429. The first fixture lowers the limit to three so that a short loop reaches it, and
 * the second switches the throttle off.
 */
#include "api/sign_in_throttle.hpp"

#include <gtest/gtest.h>

#include "app/application_fixture.hpp"

namespace vorn {
namespace {

class SignInThrottleTest : public testing::ApplicationFixture {
 protected:
  void configure(Settings& s) override {
    s.login_failures_per_account = 3;
    s.admin_email = "admin@vorn.local";
    s.admin_password = "admin-pass-2026";
  }
  // The language travels in the body, so each attempt can choose the language of its refusal.
  Reply attempt(const std::string& path, const std::string& email, const std::string& password,
                const std::string& lang = "pt-BR") {
    return call("POST", path, {{"email", email}, {"password", password}, {"lang", lang}});
  }
};

TEST_F(SignInThrottleTest, WrongPasswordsLockTheAccountWithRetryAfterInTheCallersLanguage) {
  // All three guesses must still be answered 401: the third one reaches the limit, and only the
  // attempt after it is refused.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(attempt("/api/auth", "demo@vorn.local", "guess-" + std::to_string(i)).status, 401);
  }
  // Even the right password waits now: the check comes before any hashing.
  const Reply locked = attempt("/api/auth", "demo@vorn.local", kDemoPassword, "en");
  EXPECT_EQ(locked.status, 429);
  const auto retry = locked.raw.header("Retry-After");
  ASSERT_FALSE(retry.empty());
  // The header must be a positive number of seconds; stoi throws if it holds no number.
  EXPECT_GT(std::stoi(std::string(retry)), 0);
  EXPECT_NE(locked.body["message"].get<std::string>().find("Too many sign-in attempts"),
            std::string::npos);
  EXPECT_NE(attempt("/api/auth", "demo@vorn.local", "x", "pt-BR")
                .body["message"]
                .get<std::string>()
                .find("Muitas tentativas"),
            std::string::npos);

  // Other accounts sign in as usual; unknown addresses are throttled the same way.
  EXPECT_EQ(attempt("/api/auth", "membro@vorn.local", kDemoPassword).status, 200);
  // These results are not checked, as the loop only uses up the three failures for this address.
  for (int i = 0; i < 3; ++i) attempt("/api/auth", "ghost@vorn.local", "guess");
  EXPECT_EQ(attempt("/api/auth", "ghost@vorn.local", "guess").status, 429);
}

TEST_F(SignInThrottleTest, TheConsoleSignInIsThrottledToo) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(attempt("/api/admin/auth/login", "admin@vorn.local", "guess").status, 401);
  }
  // This is the password set in configure, so the 429 comes from the earlier guesses and not from
  // a wrong password.
  EXPECT_EQ(attempt("/api/admin/auth/login", "admin@vorn.local", "admin-pass-2026").status, 429);
}

class SignInThrottleOffTest : public testing::ApplicationFixture {
 protected:
  void configure(Settings& s) override {
    // With a limit of one, the second wrong password would already get 429 if the throttle were
    // on, so three answers of 401 show that it is off.
    s.login_failures_per_account = 1;
    s.login_throttle = false;
  }
};

TEST_F(SignInThrottleOffTest, TheTestSwitchTurnsItOff) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(call("POST", "/api/auth", {{"email", "demo@vorn.local"}, {"password", "bad"}}).status,
              401);
  }
  sign_in("demo@vorn.local");
}

}  // namespace
}  // namespace vorn
