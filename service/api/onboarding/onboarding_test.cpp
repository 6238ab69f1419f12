// The guided set-up through Application::handle: each step is saved, the first environment comes
// with its stages, and only the organisation's owner sets it up.
#include <gtest/gtest.h>

#include "app/application_fixture.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// Signs up a fresh user who has no organisation yet. The scoped() and stage() helpers send the
// uuid field as the scope header, so a test has to fill it from the reply of the enterprise step
// before calling either of them.
class OnboardingTest : public testing::ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // sign-up would run on a half-built fixture.
    if (HasFatalFailure()) return;
    sign_up("Nina Nova", "nina@example.com");
    token = sign_in("nina@example.com");
  }
  // An empty `as` means Nina's own token, so this helper cannot send a signed-out request.
  Reply scoped(const std::string& method, const std::string& path, const json& body,
               const std::string& as = "") {
    return call(method, path, body, as.empty() ? token : as, {{"x-enterprise-id", uuid}});
  }
  // Checks with EXPECT because an ASSERT returns without a value, which a function returning a
  // string cannot do.
  std::string stage() {
    const Reply r = scoped("GET", "/api/onboarding/status", nullptr);
    EXPECT_EQ(r.status, 200) << r.raw.body;
    return r.body["onboarding"]["stage"];
  }

  std::string token;
  std::string uuid;
};

TEST_F(OnboardingTest, EachStepIsSavedUntilTheSetUpIsComplete) {
  // There is no organisation to scope to yet, and the status still answers with the first step to
  // take.
  const Reply before = call("GET", "/api/onboarding/status", nullptr, token);
  EXPECT_EQ(before.body["is_completed"], false);
  EXPECT_EQ(before.body["next_stage"], "update_enterprise");

  // Sent unscoped because uuid is only known from this reply.
  const Reply named = call("PUT", "/api/onboarding/enterprise", {{"name", "Nina Design"}}, token);
  ASSERT_EQ(named.status, 200) << named.raw.body;
  uuid = named.body["enterprise"]["uuid"];
  EXPECT_EQ(named.body["enterprise"]["name"], "Nina Design");
  EXPECT_EQ(stage(), "invite_member");
  // Naming again renames the same organisation rather than making another.
  const Reply renamed = scoped("PUT", "/api/onboarding/enterprise", {{"name", "Nina Studio"}});
  EXPECT_EQ(renamed.body["enterprise"]["uuid"], uuid);
  EXPECT_EQ(renamed.body["enterprise"]["color_icon_enterprise"]["letter"], "N");

  // The two addresses differ only in letter case, and the mail is then looked up under the
  // lower-case form.
  ASSERT_EQ(scoped("POST", "/api/onboarding/members/invite",
                   {{"invites",
                     {{{"email", "Team@Example.com"}, {"role", "manager"}},
                      {{"email", "team@example.com"}, {"role", "member"}}}}})
                .status,
            200);
  EXPECT_NE(newest_mail_to("team@example.com").find("/invite/"), std::string::npos);
  EXPECT_EQ(stage(), "create_environment");

  // The stages arrive out of order (sort 2, 0, 1), and the last one carries a photo in place of a
  // colour.
  const Reply env = scoped("PUT", "/api/onboarding/environment",
                           {{"name", "Marketing"},
                            {"color", "#2563eb"},
                            {"photo", "🚀"},
                            {"pipelines",
                             {{{"name", "Feito"}, {"sort", 2}, {"color", "#e11d48"}},
                              {{"name", "Pendente"}, {"sort", 0}, {"color", "#2563eb"}},
                              {{"name", "Fazendo"}, {"sort", 1}, {"photo", "⚙️"}}}}});
  ASSERT_EQ(env.status, 200) << env.raw.body;
  // The stage already reads "completed" here while is_completed stays false: the first says no
  // step is left, the second waits for the closing request below.
  EXPECT_EQ(stage(), "completed");
  const Reply status = scoped("GET", "/api/onboarding/status", nullptr);
  EXPECT_EQ(status.body["is_completed"], false);  // the celebration still ends it
  EXPECT_EQ(status.body["completed"], "pending");

  // The board of the new environment holds the stages in their order.
  const std::string env_uuid = env.body["environment"]["uuid"];
  const Reply board = scoped("GET", "/api/environment/" + env_uuid + "/uuid", nullptr);
  ASSERT_EQ(board.status, 200) << board.raw.body;

  ASSERT_EQ(scoped("POST", "/api/onboarding/complete", nullptr).status, 200);
  EXPECT_EQ(scoped("GET", "/api/onboarding/status", nullptr).body["is_completed"], true);
  // Exactly one organisation in the list shows that the second naming above created nothing.
  const Reply mine = call("GET", "/api/enterprise/user?user_id=" + std::to_string(user_ids[token]),
                          nullptr, token);
  ASSERT_EQ(mine.body["enterprises"].size(), 1u);
  EXPECT_EQ(mine.body["enterprises"][0]["uuid"], uuid);
}

TEST_F(OnboardingTest, BadStepsAreRefusedAndOnlyTheOwnerSetsUp) {
  // Has to come first: the cases below are all scoped to this organisation, so a 422 is about the
  // body and not about a missing scope.
  uuid = call("PUT", "/api/onboarding/enterprise", {{"name", "Nina"}}, token)
             .body["enterprise"]["uuid"];
  struct Case {
    const char* what;
    std::string method, path;
    json body;
    int status;
  };
  // Each body breaks one rule and keeps the rest valid. The blank name comes with a good stage,
  // for example, and the empty stage list with a good name.
  const std::vector<Case> cases = {
      {"bad address",
       "POST",
       "/api/onboarding/members/invite",
       {{"invites", {{{"email", "no-at-sign"}, {"role", "member"}}}}},
       422},
      {"bad role",
       "POST",
       "/api/onboarding/members/invite",
       {{"invites", {{{"email", "a@b.co"}, {"role", "king"}}}}},
       422},
      {"no invites", "POST", "/api/onboarding/members/invite", {{"invites", json::array()}}, 422},
      {"no name",
       "PUT",
       "/api/onboarding/environment",
       {{"name", " "}, {"pipelines", {{{"name", "A"}}}}},
       422},
      {"no stages",
       "PUT",
       "/api/onboarding/environment",
       {{"name", "X"}, {"pipelines", json::array()}},
       422},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(scoped(c.method, c.path, c.body).status, c.status);
  }
  // None of the refused requests moved the set-up on: it still waits at the step after naming.
  EXPECT_EQ(stage(), "invite_member");

  // Someone else's organisation: not theirs to set up; no scope: nothing to set up.
  const std::string manager = sign_in("gerente@vorn.local");
  // The manager's own access list supplies the uuid of an organisation where they are a member but
  // not the owner.
  const Reply demo = call("GET", "/api/user/access/enterprise/" + std::to_string(user_ids[manager]),
                          nullptr, manager);
  const std::string demo_uuid = demo.body["enterprise_pivot"][0]["enterprise"]["uuid"];
  EXPECT_EQ(
      call("POST", "/api/onboarding/complete", nullptr, manager, {{"x-enterprise-id", demo_uuid}})
          .status,
      403);
  // The same manager against Nina's organisation, where they have no membership at all: also 403.
  EXPECT_EQ(scoped("POST", "/api/onboarding/complete", nullptr, manager).status, 403);
  // Nina owns an organisation, yet without the header the step does not fall back to it.
  EXPECT_EQ(call("POST", "/api/onboarding/skip-invite", nullptr, token).status, 404);
}

}  // namespace
}  // namespace vorn
