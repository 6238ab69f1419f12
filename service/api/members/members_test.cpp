// The organisation's member lists through Application::handle: who may read them, their shapes,
// and that nobody outside the organisation appears or learns anything.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/application_fixture.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// Runs the two member-list requests against a prepared application and checks status codes, JSON
// shapes and the exact people returned. SetUp signs in three accounts of the demo organisation,
// then signs up an outsider who creates a separate one. The tests pick a caller by a role word
// through `tokens` and build paths from `demo` and `other_id`, so they depend on SetUp having
// finished.
class MembersTest : public testing::ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the sign-ins would run on a broken fixture.
    if (HasFatalFailure()) return;
    tokens["owner"] = sign_in("demo@vorn.local");
    tokens["manager"] = sign_in("gerente@vorn.local");
    tokens["member"] = sign_in("membro@vorn.local");
    tokens["signed out"] = "";
    sign_up("Olga Outsider", "olga@example.com");
    tokens["outsider"] = sign_in("olga@example.com");
    const Reply other = call("POST", "/api/enterprise",
                             {{"name", "Outra"}, {"is_new_enterprise", true}}, tokens["outsider"]);
    ASSERT_EQ(other.status, 201) << other.raw.body;
    other_id = other.body["enterprise"]["id"];
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(tokens["owner"], demo));
  }
  std::string id_of(const std::string& who) { return std::to_string(user_ids[tokens[who]]); }
  std::string demo_id() const { return std::to_string(demo["id"].get<std::int64_t>()); }

  // Keyed by the role words set in SetUp; operator[] adds an entry for an unknown word instead of
  // failing, so spelling must match.
  std::map<std::string, std::string> tokens;
  json demo;
  std::int64_t other_id = 0;
};

TEST_F(MembersTest, OnlyMembersReadTheListsAndOutsidersLearnNothing) {
  const std::map<std::string, int> expected = {
      {"owner", 200}, {"manager", 200}, {"member", 200}, {"outsider", 403}, {"signed out", 401}};
  const std::string uuid = demo["uuid"];
  // Four paths, each list by id and by uuid, times five callers make 20 requests.
  for (const std::string& path :
       {"/api/enterprise/all-users/" + demo_id(), "/api/enterprise/" + demo_id() + "/users",
        "/api/enterprise/all-users/" + uuid, "/api/enterprise/" + uuid + "/users"}) {
    for (const auto& [who, status] : expected) {
      SCOPED_TRACE(path + " as " + who);
      const Reply r = call("GET", path, nullptr, tokens[who]);
      EXPECT_EQ(r.status, status) << r.raw.body;
      // The demo accounts' e-mails contain this domain, so a refusal that leaked a member's
      // address would fail here.
      if (status != 200) EXPECT_EQ(r.raw.body.find("vorn.local"), std::string::npos);
    }
  }
  // Unknown, malformed and deleted organisations are unknown to everyone.
  ASSERT_EQ(
      call("DELETE", "/api/enterprise/" + std::to_string(other_id), nullptr, tokens["outsider"])
          .status,
      200);
  // The last name was a live organisation until the delete above, so even its former owner must
  // now get 404.
  for (const std::string& named :
       {std::string("999999"), std::string("abc"), std::string("0"), std::to_string(other_id)}) {
    SCOPED_TRACE(named);
    EXPECT_EQ(call("GET", "/api/enterprise/all-users/" + named, nullptr, tokens["outsider"]).status,
              404);
    EXPECT_EQ(call("GET", "/api/enterprise/" + named + "/users", nullptr, tokens["owner"]).status,
              404);
  }
}

TEST_F(MembersTest, TheMemberListCarriesEachMemberOnceWithTheirRole) {
  const Reply r = call("GET", "/api/enterprise/all-users/" + demo_id(), nullptr, tokens["member"]);
  ASSERT_EQ(r.status, 200) << r.raw.body;
  std::map<std::string, std::string> roles;
  for (const auto& entry : r.body["users"]) {
    const json& u = entry["user"];
    EXPECT_TRUE(u["id"].is_number_integer());
    EXPECT_TRUE(u.contains("profile_photo_path"));
    // size() counts bytes, so the letter must be a single-byte character.
    EXPECT_EQ(u["color_icon_enterprise"]["letter"].get<std::string>().size(), 1u);
    EXPECT_EQ(u["color_icon_enterprise"]["color"].get<std::string>().front(), '#');
    // Checked before the assignment below, which would silently overwrite a repeated member.
    EXPECT_FALSE(roles.contains(u["email"])) << "listed twice: " << u["email"];
    roles[u["email"]] = u["role"];
  }
  // Comparing whole maps catches a missing or extra person as well as a wrong role.
  EXPECT_EQ(roles, (std::map<std::string, std::string>{{"demo@vorn.local", "owner"},
                                                       {"gerente@vorn.local", "manager"},
                                                       {"membro@vorn.local", "member"}}));
}

TEST_F(MembersTest, ThePickerListHoldsTheOrganisationsUsersOnly) {
  const Reply r = call("GET", "/api/enterprise/" + demo_id() + "/users", nullptr, tokens["owner"]);
  ASSERT_EQ(r.status, 200) << r.raw.body;
  std::set<std::string> emails;
  for (const auto& u : r.body["data"]) {
    for (const char* field : {"id", "name", "email", "photo", "color_icon_enterprise"})
      EXPECT_TRUE(u.contains(field)) << field;
    emails.insert(u["email"]);
  }
  EXPECT_EQ(emails,
            (std::set<std::string>{"demo@vorn.local", "gerente@vorn.local", "membro@vorn.local"}));
}

}  // namespace
}  // namespace vorn
