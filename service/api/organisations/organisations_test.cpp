// Organisations through Application::handle: who may do what, and deletion followed by the
// mailed restore link.
#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <map>

#include "app/application_fixture.hpp"
#include "push/recording_subscriber.hpp"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Signs in the demo organisation's owner, manager and member, plus an outsider who belongs to
// nothing. Tests pick a caller by the key in tokens, and demo keeps the organisation's JSON as it
// was before the test began.
class OrganisationsTest : public testing::ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    // Stops here if the application did not start, since every sign-in below depends on it.
    if (HasFatalFailure()) return;
    tokens["owner"] = sign_in("demo@vorn.local");
    tokens["manager"] = sign_in("gerente@vorn.local");
    tokens["member"] = sign_in("membro@vorn.local");
    sign_up("Olga Outsider", "olga@example.com");
    tokens["outsider"] = sign_in("olga@example.com");
    // An empty token stands for no session, which lets the tables below loop over it like any
    // other caller.
    tokens["signed out"] = "";
    const Reply list =
        call("GET", "/api/user/access/enterprise/" + id_of("owner"), nullptr, tokens["owner"]);
    // The tests rely on the demo owner having exactly this one organisation; with more, index 0
    // could be another one.
    ASSERT_EQ(list.body["enterprise_pivot"].size(), 1u) << list.raw.body;
    demo = list.body["enterprise_pivot"][0]["enterprise"];
  }

  // Hides the fixture's own call so that a scope can be given as a plain uuid. A test that needs a
  // different header has to name ApplicationFixture::call itself.
  Reply call(const std::string& method, const std::string& target, const json& body = nullptr,
             const std::string& token = "", const std::string& enterprise_scope = "") {
    Headers scope;
    if (!enterprise_scope.empty()) scope.emplace_back("x-enterprise-id", enterprise_scope);
    return ApplicationFixture::call(method, target, body, token, std::move(scope));
  }
  // Goes from name to token to id. A misspelt name does not fail here: the map adds it with an
  // empty token.
  std::string id_of(const std::string& who) { return std::to_string(user_ids[tokens[who]]); }
  // The restore link of the newest mail to `to`, as "<uuid>/<token>".
  std::string mailed_restore_link(const std::string& to) {
    return text_after(newest_mail_to(to), "/recover-enterprise/");
  }

  std::map<std::string, std::string> tokens;
  json demo;
};

// Runs each request once for every caller listed with it and compares the status. A caller left
// out of a row is not tried at all.
TEST_F(OrganisationsTest, EveryRequestChecksMembershipAndRole) {
  const std::string uuid = demo["uuid"];
  const std::string id = std::to_string(demo["id"].get<std::int64_t>());
  struct Case {
    const char* method;
    std::string target;
    json body;
    std::map<std::string, int> expected;  // role → status
  };
  // The recurring pattern: 403 for someone signed in but not a member, 401 for someone not signed
  // in.
  const std::map<std::string, int> members_only = {
      {"owner", 200}, {"manager", 200}, {"member", 200}, {"outsider", 403}, {"signed out", 401}};
  const std::map<std::string, int> anyone_signed_in = {
      {"owner", 200}, {"manager", 200}, {"member", 200}, {"outsider", 200}, {"signed out", 401}};
  // The demo organisation is live throughout, so both restore routes answer 404 even to its owner:
  // whether it is deleted is checked before who is asking. Reading the last organisation by uuid
  // gives an outsider 404, where reporting it gives 403.
  const Case cases[] = {
      {"GET", "/api/enterprise/" + uuid + "/uuid", nullptr, members_only},
      {"GET", "/api/auth/permission?enterprise_id=" + id, nullptr, members_only},
      {"POST", "/api/users/switch-enterprise", {{"enterprise_id", demo["id"]}}, members_only},
      {"POST",
       "/api/users/last-enterprise",
       {{"enterprise_uuid", uuid}, {"source", "route"}},
       members_only},
      {"GET",
       "/api/users/last-enterprise?enterprise_uuid=" + uuid,
       nullptr,
       {{"owner", 200}, {"manager", 200}, {"member", 200}, {"outsider", 404}, {"signed out", 401}}},
      {"GET", "/api/users/all-enterprises?page=1", nullptr, anyone_signed_in},
      {"GET", "/api/users/last-enterprise", nullptr, anyone_signed_in},
      {"GET", "/api/onboarding/status", nullptr, anyone_signed_in},
      // Nobody may delete in this table but the owner, whose deletion is tested below.
      {"DELETE",
       "/api/enterprise/" + id,
       nullptr,
       {{"manager", 403}, {"member", 403}, {"outsider", 403}, {"signed out", 401}}},
      {"GET",
       "/api/enterprise/restore-preview-info?uuid=" + uuid,
       nullptr,
       {{"owner", 404}, {"member", 404}, {"signed out", 401}}},
      {"POST",
       "/api/enterprise/" + uuid + "/restore-confirmed",
       {{"token", "x"}},
       {{"owner", 404}, {"outsider", 404}, {"signed out", 401}}},
  };
  for (const Case& c : cases) {
    for (const auto& [who, status] : c.expected) {
      // All rows share one application, so a row that changed the demo organisation would affect
      // those after it. This is why the owner's deletion is kept out of the table.
      const Reply r = call(c.method, c.target, c.body, tokens[who]);
      EXPECT_EQ(r.status, status) << c.method << " " << c.target << " as " << who << ": "
                                  << r.raw.body;
    }
  }
}

// Follows the outsider from having no organisation to owning one. The later checks build on the
// earlier ones, so their order matters.
TEST_F(OrganisationsTest, RolesListsAndScopes) {
  const std::string id = std::to_string(demo["id"].get<std::int64_t>());
  for (const auto& [who, role] : std::map<std::string, std::string>{
           {"owner", "owner"}, {"manager", "manager"}, {"member", "member"}}) {
    EXPECT_EQ(
        call("GET", "/api/auth/permission?enterprise_id=" + id, nullptr, tokens[who]).body["role"],
        role)
        << who;
  }
  // Another user's lists are refused; one's own lists name the demo organisation as default.
  EXPECT_EQ(call("GET", "/api/enterprise/user?user_id=" + id_of("owner"), nullptr, tokens["member"])
                .status,
            403);
  EXPECT_EQ(call("GET", "/api/user/access/enterprise/" + id_of("owner"), nullptr, tokens["manager"])
                .status,
            403);
  const Reply own =
      call("GET", "/api/enterprise/user?user_id=" + id_of("member"), nullptr, tokens["member"]);
  ASSERT_EQ(own.body["enterprises"].size(), 1u);
  EXPECT_EQ(own.body["enterprises"][0]["default"], true);
  // The icon's letter matches the first letter of "Vorn Demo".
  EXPECT_EQ(own.body["enterprises"][0]["color_icon_enterprise"]["letter"], "V");
  // Belonging to nothing is a normal state: an empty array, not an error.
  EXPECT_EQ(
      call("GET", "/api/enterprise/user?user_id=" + id_of("outsider"), nullptr, tokens["outsider"])
          .body["enterprises"],
      json::array());

  // The set-up status follows the scope header, which an outsider cannot borrow.
  EXPECT_EQ(call("GET", "/api/onboarding/status", nullptr, tokens["member"], demo["uuid"])
                .body["is_completed"],
            true);
  EXPECT_EQ(call("GET", "/api/onboarding/status", nullptr, tokens["outsider"], demo["uuid"]).status,
            403);
  EXPECT_EQ(call("GET", "/api/onboarding/status", nullptr, tokens["outsider"]).body["is_completed"],
            false);

  // The presence report of an organisation one is not part of suggests where to go instead.
  const Reply refused =
      call("POST", "/api/users/last-enterprise",
           {{"enterprise_uuid", demo["uuid"]}, {"source", "route"}}, tokens["outsider"]);
  // The refusal still carries a body the client can act on. Here the suggestion is null, because
  // the outsider has nowhere else to go yet.
  EXPECT_EQ(refused.status, 403);
  EXPECT_TRUE(refused.body["data"]["suggested_enterprise"].is_null());
  // The blanks around the name test the trimming. The is_new_enterprise flag matters further down:
  // it marks the set-up as finished, and suggested_enterprise passes over unfinished
  // organisations.
  const Reply created = call("POST", "/api/enterprise",
                             {{"name", "  Loja da Olga "},
                              {"user_id", user_ids[tokens["outsider"]]},
                              {"description", "description"},
                              {"photo", ""},
                              {"links", ""},
                              {"is_new_enterprise", true}},
                             tokens["outsider"]);
  ASSERT_EQ(created.status, 201) << created.raw.body;
  EXPECT_EQ(created.body["enterprise"]["name"], "Loja da Olga");
  EXPECT_EQ(created.body["enterprise"]["role"], "owner");
  // The same forbidden report as before, which now has the new organisation to suggest.
  const Reply suggested =
      call("POST", "/api/users/last-enterprise",
           {{"enterprise_uuid", demo["uuid"]}, {"source", "visible"}}, tokens["outsider"]);
  EXPECT_EQ(suggested.body["data"]["suggested_enterprise"]["uuid"],
            created.body["enterprise"]["uuid"]);

  // The last organisation reported is the one the start page offers.
  ASSERT_EQ(call("POST", "/api/users/last-enterprise",
                 {{"enterprise_uuid", created.body["enterprise"]["uuid"]}, {"source", "route"}},
                 tokens["outsider"])
                .status,
            200);
  EXPECT_EQ(call("GET", "/api/users/last-enterprise", nullptr, tokens["outsider"])
                .body["last_enterprise_uuid"],
            created.body["enterprise"]["uuid"]);
}

TEST_F(OrganisationsTest, CreationRejectsBadInput) {
  struct Case {
    json body;
    const char* field;
  };
  // The long name is one over the limit of 255. User 999 is not the caller, and the number 12
  // shows that a name of the wrong type is reported under its own field, like an empty one.
  const Case cases[] = {
      {{{"name", "   "}}, "name"},
      {{{"name", std::string(256, 'a')}}, "name"},
      {{{"name", "Ok"}, {"user_id", 999}}, "user_id"},
      {{{"name", 12}}, "name"},
  };
  for (const Case& c : cases) {
    const Reply r = call("POST", "/api/enterprise", c.body, tokens["member"]);
    EXPECT_EQ(r.status, 422) << c.body.dump();
    // The status alone would not tell which rule refused the body, so the field is checked as
    // well.
    EXPECT_TRUE(r.body["errors"].contains(c.field)) << r.raw.body;
  }
  // The one organisation left is the demo one.
  EXPECT_EQ(call("GET", "/api/users/all-enterprises", nullptr, tokens["member"])
                .body["data"]["enterprises"]["total"],
            1)
      << "nothing was created";
}

// Listens on the members' channels while the owner deletes. It checks who is told, that each is
// told once, and where each is sent.
TEST_F(OrganisationsTest, DeletionTellsEveryMembersWindowExceptTheDeletingOne) {
  const std::int64_t id = demo["id"];
  // The member also belongs to another organisation, which they are sent to.
  const Reply other = call("POST", "/api/enterprise",
                           {{"name", "Refúgio"}, {"is_new_enterprise", true}}, tokens["member"]);
  ASSERT_EQ(other.status, 201);
  // Has to match the name member_channel gives the server's events; a difference would show up as
  // missing frames.
  const auto channel = [&](const std::string& who) {
    return "private-enterprise." + std::to_string(id) + ".user." + id_of(who);
  };
  std::map<std::string, std::shared_ptr<push::RecordingSubscriber>> windows;
  // The owner's window gets socket id 1.1, the one sent with the deletion below. The other two
  // share 2.2, which that request does not mention.
  for (const char* who : {"owner", "manager", "member"}) {
    windows[who] =
        std::make_shared<push::RecordingSubscriber>(std::string(who) == "owner" ? "1.1" : "2.2");
    app->hub().registry().subscribe(channel(who), windows[who]);
  }
  // A second window of the owner on the same channel. It shows that the sender is left out by
  // socket and not by user.
  auto owners_other_window = std::make_shared<push::RecordingSubscriber>("3.3");
  app->hub().registry().subscribe(channel("owner"), owners_other_window);
  // Uses the fixture's call directly, because the helper above can only send the scope header.
  ASSERT_EQ(ApplicationFixture::call("DELETE", "/api/enterprise/" + std::to_string(id), nullptr,
                                     tokens["owner"], {{"x-socket-id", "1.1"}})
                .status,
            200);
  EXPECT_TRUE(windows["owner"]->frames.empty());
  for (const auto& window : {windows["manager"], windows["member"], owners_other_window}) {
    // Asserted, not just expected, since the next lines read index 0.
    ASSERT_EQ(window->frames.size(), 1u);
    EXPECT_EQ(window->frames[0]["event"], "enterprise.role.updated");
    // The event's data is JSON held as text inside the frame, so it needs parsing a second time.
    const json data = json::parse(window->frames[0]["data"].get<std::string>());
    EXPECT_EQ(data["is_deleted"], true);
    EXPECT_EQ(data["enterprise_id"], id);
  }
  const auto suggestion = [](const std::shared_ptr<push::RecordingSubscriber>& window) {
    return json::parse(window->frames[0]["data"].get<std::string>())["suggested_enterprise"];
  };
  // The member is sent to the organisation created above. The manager belongs only to the demo
  // one, so nothing is left to suggest.
  EXPECT_EQ(suggestion(windows["member"])["uuid"], other.body["enterprise"]["uuid"]);
  EXPECT_TRUE(suggestion(windows["manager"]).is_null());
}

// Walks through two rounds of deletion and restore, first with the mailed token and then with the
// in-app word. Each refusal is tried before the matching success, because a success makes the
// organisation live and later attempts would give 404 for that reason alone.
TEST_F(OrganisationsTest, DeletionMailsALinkThatRestoresOnce) {
  const std::string uuid = demo["uuid"];
  const std::string id = std::to_string(demo["id"].get<std::int64_t>());
  ASSERT_EQ(call("DELETE", "/api/enterprise/" + id, nullptr, tokens["owner"]).status, 200);
  // Even the owner gets 404 the second time, as a deleted organisation counts as unknown before
  // any role is looked at.
  EXPECT_EQ(call("DELETE", "/api/enterprise/" + id, nullptr, tokens["owner"]).status, 404);

  // Gone for everyone, restorable only by the owner.
  for (const char* who : {"owner", "manager", "member"}) {
    EXPECT_EQ(call("GET", "/api/enterprise/" + uuid + "/uuid", nullptr, tokens[who]).status, 404)
        << who;
    EXPECT_EQ(
        call("GET", "/api/users/last-enterprise?enterprise_uuid=" + uuid, nullptr, tokens[who])
            .status,
        404)
        << who;
  }
  const json listing =
      call("GET", "/api/users/all-enterprises", nullptr, tokens["owner"]).body["data"];
  EXPECT_EQ(listing["enterprises"]["total"], 0);
  // It has moved from one list to the other: gone from the active ones, present among those to
  // restore.
  ASSERT_EQ(listing["enterprises_to_restore"]["data"].size(), 1u);
  // The manager's list stays empty, since only the owner could act on it.
  EXPECT_EQ(call("GET", "/api/users/all-enterprises", nullptr, tokens["manager"])
                .body["data"]["enterprises_to_restore"]["total"],
            0);
  // Here 403, while the table above expects 404 on this route: now the organisation really is
  // deleted, so the check gets as far as ownership.
  EXPECT_EQ(
      call("GET", "/api/enterprise/restore-preview-info?uuid=" + uuid, nullptr, tokens["manager"])
          .status,
      403);
  const Reply preview =
      call("GET", "/api/enterprise/restore-preview-info?uuid=" + uuid, nullptr, tokens["owner"]);
  ASSERT_EQ(preview.status, 200);
  EXPECT_EQ(preview.body["data"]["enterprise"]["name"], "Vorn Demo");
  EXPECT_TRUE(preview.body["data"]["enterprise"]["deleted_at"].is_string());
  // The demo environments come back with their columns and how many cards each holds.
  const json& environments = preview.body["data"]["environment_list"];
  ASSERT_EQ(environments.size(), 4u);
  EXPECT_EQ(environments[0]["name"], "Produto");
  std::int64_t cards = 0;
  // Adds up the first environment's columns. The 55 here and the 4 environments above come from
  // the demo data and have to follow any change to it.
  for (const auto& column : environments[0]["pipelines"]) cards += column["cards"].get<int>();
  EXPECT_EQ(cards, 55);

  const std::string link = mailed_restore_link("demo@vorn.local");
  // Confirms the uuid and the slash before cutting them off; what remains is the token.
  ASSERT_EQ(link.substr(0, uuid.size() + 1), uuid + "/") << link;
  // Taken from the link without percent-decoding, so this relies on tokens that need no escaping.
  const std::string token = link.substr(uuid.size() + 1);
  const std::string confirm = "/api/enterprise/" + uuid + "/restore-confirmed";
  // The manager holds the right token and is still refused, because ownership is checked first.
  EXPECT_EQ(call("POST", confirm, {{"token", token}}, tokens["manager"]).status, 403);
  // One extra character changes the hash, so nothing is restored. The failed tries do not use the
  // token up: it works three lines on.
  EXPECT_EQ(call("POST", confirm, {{"token", token + "x"}}, tokens["owner"]).status, 422);
  EXPECT_EQ(call("POST", confirm, json::object(), tokens["owner"]).status, 422);
  ASSERT_EQ(call("POST", confirm, {{"token", token}}, tokens["owner"]).status, 200);
  // The answer is 404 rather than 422 because the organisation is live again, which is noticed
  // before the token is compared.
  EXPECT_EQ(call("POST", confirm, {{"token", token}}, tokens["owner"]).status, 404)
      << "a used link restores nothing";
  EXPECT_EQ(call("GET", "/api/auth/permission?enterprise_id=" + id, nullptr, tokens["member"])
                .body["role"],
            "member")
      << "memberships come back with the organisation";

  // Deleted again, the owner restores from the workspace manager without the mailed token.
  ASSERT_EQ(call("DELETE", "/api/enterprise/" + id, nullptr, tokens["owner"]).status, 200);
  // The word gives no rights of its own: a manager sending it is stopped at the ownership check.
  EXPECT_EQ(call("POST", confirm, {{"token", "restore"}}, tokens["manager"]).status, 403);
  // Only the exact word counts. "restored" is treated as a mailed token, and its hash matches
  // nothing.
  EXPECT_EQ(call("POST", confirm, {{"token", "restored"}}, tokens["owner"]).status, 422);
  ASSERT_EQ(call("POST", confirm, {{"token", "restore"}}, tokens["owner"]).status, 200);
  // Checked as the member, to show that access is back for others than the owner who restored it.
  EXPECT_EQ(call("GET", "/api/enterprise/" + uuid + "/uuid", nullptr, tokens["member"]).status,
            200);
}

}  // namespace
}  // namespace vorn
