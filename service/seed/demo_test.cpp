#include "seed/demo.hpp"

#include <gtest/gtest.h>

#include "app/application_fixture.hpp"

namespace vorn {
namespace {

class DemoSeedTest : public testing::ApplicationFixture {
 protected:
  void configure(Settings& s) override { s.seed_demo = false; }

  void restart_with_seed() {
    Settings s = app->settings();
    app.reset();
    s.seed_demo = true;
    app = std::make_unique<Application>(s);
  }
};

TEST_F(DemoSeedTest, LeavesAnAccountSomeoneRegisteredUnderADemoAddressAlone) {
  // Someone registers the manager's address before the demo is seeded.
  ASSERT_EQ(
      call("POST", "/api/user",
           {{"name", "Intruder"}, {"email", "gerente@vorn.local"}, {"password", "own-pass-77"}})
          .status,
      201);
  restart_with_seed();

  const std::string intruder = sign_in("gerente@vorn.local", "own-pass-77");
  const auto mine =
      call("GET", "/api/enterprise/user?user_id=" + std::to_string(user_ids[intruder]), nullptr,
           intruder);
  ASSERT_EQ(mine.status, 200) << mine.raw.body;
  EXPECT_TRUE(mine.body["enterprises"].empty()) << mine.body;
  EXPECT_EQ(mine.body.dump().find("Vorn Demo"), std::string::npos);
  // The demo password does not open the account either.
  EXPECT_EQ(
      call("POST", "/api/auth", {{"email", "gerente@vorn.local"}, {"password", kDemoPassword}})
          .status,
      401);

  // The accounts the seeding created are in the demo organisation as before.
  const std::string member = sign_in("membro@vorn.local");
  const auto theirs = call(
      "GET", "/api/enterprise/user?user_id=" + std::to_string(user_ids[member]), nullptr, member);
  ASSERT_EQ(theirs.body["enterprises"].size(), 1u) << theirs.body;
  EXPECT_EQ(theirs.body["enterprises"][0]["role"], "member");
}

}  // namespace
}  // namespace vorn
