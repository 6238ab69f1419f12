// Changing an organisation's people through Application::handle: who may change whose role and
// who may remove whom, the organisation never left without an owner, and a departing member's
// cards handed on so that no card keeps a responsible who is no longer a member.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/application_fixture.hpp"
#include "store/members.hpp"
#include "store/organisations.hpp"

namespace vorn {
namespace {

using nlohmann::json;
using store::Role;

// Changes people's roles, removes them and hands their cards on through requests, then checks the
// outcome in the people list, the permission request and the tables themselves. `join` puts new
// accounts straight into an organisation, so a test can have a caller or target of any role
// without going through invitations. `change_role` and `remove` are the two requests under test,
// and `roles_in` tells what they left behind. The last test depends on order: a member who holds
// cards can be removed only after a transfer.
class MemberChangesTest : public testing::ApplicationFixture {
 protected:
  struct Account {
    std::int64_t id = 0;
    std::string token;
  };

  void SetUp() override {
    ApplicationFixture::SetUp();
    // Stops before signing in when the base fixture failed, since its fatal failure does not end
    // this function.
    if (HasFatalFailure()) return;
    owner = sign_in("demo@vorn.local");
    manager = sign_in("gerente@vorn.local");
    member = sign_in("membro@vorn.local");
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(owner, demo));
  }

  std::int64_t demo_id() const { return demo["id"]; }
  // The transfer request names a member in its path and no organisation, so the organisation
  // travels in this header, by uuid rather than by number.
  Headers scope() const { return {{"x-enterprise-id", demo["uuid"].get<std::string>()}}; }

  // A new account that joins `enterprise` with `role`.
  Account join(Role role, std::int64_t enterprise = 0) {
    const std::string email = "p" + std::to_string(++people) + "@example.com";
    sign_up("Pessoa " + std::to_string(people), email);
    Account a{0, sign_in(email)};
    a.id = user_ids[a.token];
    auto db = app->database().acquire();
    // An `enterprise` of 0 means the demo organisation. Writing the membership through the
    // repository skips the rights checks of the endpoints, which is how a test gets a second owner
    // directly.
    store::OrganisationRepository(*db).set_member(enterprise ? enterprise : demo_id(), a.id, role);
    return a;
  }

  // Maps user id to role name, so `token` must belong to someone allowed to list the organisation.
  // Looking up a person who is not there with [] gives an empty string; use `contains` to test for
  // absence.
  std::map<std::int64_t, std::string> roles_in(std::int64_t enterprise, const std::string& token) {
    const Reply r =
        call("GET", "/api/enterprise/all-users/" + std::to_string(enterprise), nullptr, token);
    EXPECT_EQ(r.status, 200) << r.raw.body;
    std::map<std::int64_t, std::string> roles;
    for (const auto& entry : r.body["users"]) roles[entry["user"]["id"]] = entry["user"]["role"];
    return roles;
  }

  // The role goes by name, with `role_id` sent as null beside it.
  Reply change_role(const std::string& token, std::int64_t target, const std::string& role,
                    std::int64_t enterprise) {
    return call("POST", "/api/enterprise/role/" + std::to_string(target),
                {{"role", role}, {"role_id", nullptr}, {"enterprise_id", enterprise}}, token);
  }
  // Leaving and removing someone are the same request: it is leaving when `target` is the caller's
  // own id.
  Reply remove(const std::string& token, std::int64_t target, std::int64_t enterprise) {
    return call("DELETE",
                "/api/enterprise/members-enterprise/" + std::to_string(target) +
                    "?enterprise_id=" + std::to_string(enterprise),
                nullptr, token);
  }

  // Responsible links whose person is not a member of the card's organisation.
  std::int64_t responsibles_outside() {
    auto db = app->database().acquire();
    auto q = db->query(
        "SELECT COUNT(*) FROM card_responsibles r JOIN cards c ON c.id = r.card_id "
        "WHERE NOT EXISTS (SELECT 1 FROM enterprise_members m "
        "WHERE m.enterprise_id = c.enterprise_id AND m.user_id = r.user_id)");
    // COUNT(*) yields one row even when nothing matches, so -1 means the query gave no row at all
    // and cannot pass for a real count.
    return q->step() ? q->int64(0) : -1;
  }
  // `a` and `b` fill the two placeholders of `sql` in that order; the callers pass the
  // organisation, then the user.
  std::int64_t count(const std::string& sql, std::int64_t a, std::int64_t b) {
    auto db = app->database().acquire();
    auto q = db->query(sql, a, b);
    return q->step() ? q->int64(0) : -1;
  }

  std::string owner, manager, member;
  json demo;
  // Starts at 0 for each test, because gtest builds a new fixture object for every one.
  int people = 0;
};

// Each row makes two attempts in order, the role change and then the removal, so `remove_status`
// applies to the target as the first attempt left them. In the first row an owner is demoted to
// member and then removed as a member.
struct ChangeCase {
  Role caller;
  const char* target;  // "owner", "manager", "member" or "self"
  const char* new_role;
  int role_status;
  int remove_status;
};

// Walks through caller and target roles with new accounts in each row, so a removal in one row
// cannot affect the next. The "self" rows show that nobody may change their own role, not even an
// owner, while everyone may leave.
TEST_F(MemberChangesTest, RolesChangeAndMembersLeaveOnlyWithinTheCallersRights) {
  // The demo owner stays an owner throughout, so no row touches the last owner.
  const ChangeCase cases[] = {
      {Role::kOwner, "owner", "member", 200, 200},
      {Role::kOwner, "manager", "owner", 200, 200},
      {Role::kOwner, "member", "manager", 200, 200},
      {Role::kOwner, "self", "member", 403, 200},
      {Role::kManager, "owner", "member", 403, 403},
      {Role::kManager, "manager", "member", 403, 200},
      {Role::kManager, "member", "manager", 403, 200},
      {Role::kManager, "self", "owner", 403, 200},
      {Role::kMember, "owner", "member", 403, 403},
      {Role::kMember, "manager", "member", 403, 403},
      {Role::kMember, "member", "manager", 403, 403},
      {Role::kMember, "self", "manager", 403, 200},
  };
  const std::map<std::string, Role> target_roles = {
      {"owner", Role::kOwner}, {"manager", Role::kManager}, {"member", Role::kMember}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(store::role_name(c.caller)) + " on " + c.target);
    const Account caller = join(c.caller);
    const bool self = std::string(c.target) == "self";
    // "self" has no entry in `target_roles`, and `at` would throw for it, so the caller is reused
    // before the lookup is reached.
    const Account target = self ? caller : join(target_roles.at(c.target));
    // Read before the attempt, to be the expected role if it is refused.
    const std::string before = roles_in(demo_id(), owner)[target.id];

    const Reply changed = change_role(caller.token, target.id, c.new_role, demo_id());
    EXPECT_EQ(changed.status, c.role_status) << changed.raw.body;
    // A manager trying to promote a member expects 403, so the role must still be "member"; an
    // owner doing the same expects 200 and "manager".
    EXPECT_EQ(roles_in(demo_id(), owner)[target.id],
              c.role_status == 200 ? std::string(c.new_role) : before);

    const Reply removed = remove(caller.token, target.id, demo_id());
    EXPECT_EQ(removed.status, c.remove_status) << removed.raw.body;
    // Gone exactly when the removal answered 200.
    EXPECT_EQ(roles_in(demo_id(), owner).contains(target.id), c.remove_status != 200);
    if (c.remove_status == 200) {
      // The token dates from before the removal: the session may live on, but it no longer opens
      // this organisation.
      EXPECT_EQ(call("GET", "/api/auth/permission?enterprise_id=" + std::to_string(demo_id()),
                     nullptr, target.token)
                    .status,
                403);
    }
  }
}

// Uses a new organisation with a single owner, because the demo one may gain others. After the
// refusals, the same owner may leave once somebody else has been made owner.
TEST_F(MemberChangesTest, TheLastOwnerIsNeitherDemotedNorRemovedNorLetGo) {
  const Account founder = join(Role::kMember);
  const Reply created = call("POST", "/api/enterprise",
                             {{"name", "Solo"}, {"is_new_enterprise", true}}, founder.token);
  ASSERT_EQ(created.status, 201) << created.raw.body;
  const std::int64_t solo = created.body["enterprise"]["id"];
  // A manager is needed as well, to show that the refusal holds for other callers and not just for
  // the owner.
  const Account helper = join(Role::kManager, solo);

  struct Refused {
    const char* what;
    std::function<Reply()> act;
  };
  const Refused refused[] = {
      {"the owner leaves", [&] { return remove(founder.token, founder.id, solo); }},
      {"the owner demotes themselves",
       [&] { return change_role(founder.token, founder.id, "manager", solo); }},
      {"a manager removes the owner", [&] { return remove(helper.token, founder.id, solo); }},
      {"a manager demotes the owner",
       [&] { return change_role(helper.token, founder.id, "member", solo); }},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    const Reply reply = r.act();
    EXPECT_EQ(reply.status, 403) << reply.raw.body;
    // Checked after every attempt, so a request that answers 403 but still changes the role is
    // caught.
    EXPECT_EQ(roles_in(solo, founder.token)[founder.id], "owner");
  }
  // The client recognises the last-owner refusal by its words.
  const Reply leaving = remove(founder.token, founder.id, solo);
  // Only the stem of the word is searched for, so its ending may vary but the stem has to stay in
  // the message.
  EXPECT_NE(leaving.body.value("message", "").find("propriet"), std::string::npos)
      << leaving.raw.body;

  // Ownership handed on: the founder may then go, and the helper holds the record.
  ASSERT_EQ(change_role(founder.token, helper.id, "owner", solo).status, 200);
  // Works only after the promotion above; the same request was refused while the founder was the
  // sole owner.
  ASSERT_EQ(remove(founder.token, founder.id, solo).status, 200);
  const Reply permission = call("GET", "/api/auth/permission?enterprise_id=" + std::to_string(solo),
                                nullptr, helper.token);
  EXPECT_EQ(permission.body["role"], "owner");
  {
    // The block hands the connection back before the next request is made.
    auto db = app->database().acquire();
    // Besides the role, the organisation's own record names a user, and it must not go on pointing
    // at someone who has left.
    EXPECT_EQ(store::OrganisationRepository(*db).by_id(solo)->user_id, helper.id);
  }
  // … and is now the last owner in turn.
  EXPECT_EQ(remove(helper.token, helper.id, solo).status, 403);
}

// The second owner keeps the organisation from losing its last one, so the demotion is allowed.
// What is tested is that `user_id` in the organisation's record moves along to the owner who made
// the change.
TEST_F(MemberChangesTest, AnOwnerOfRecordWhoIsDemotedHandsTheRecordToTheDemotingOwner) {
  const Account second = join(Role::kOwner);
  // `owner` is a token, so the id has to be looked up.
  const std::int64_t founder = user_ids[owner];
  ASSERT_EQ(change_role(second.token, founder, "manager", demo_id()).status, 200);
  EXPECT_EQ(roles_in(demo_id(), owner)[founder], "manager");
  EXPECT_EQ(
      call("GET", "/api/auth/permission?enterprise_id=" + std::to_string(demo_id()), nullptr, owner)
          .body["role"],
      "manager");
  auto db = app->database().acquire();
  EXPECT_EQ(store::OrganisationRepository(*db).by_id(demo_id())->user_id, second.id);
}

TEST_F(MemberChangesTest, ADepartingMembersCardsGoToTheChosenMembersFirst) {
  const std::int64_t leaving = user_ids[member];
  const std::int64_t heir = user_ids[manager];
  // Counts links between this person and the organisation's cards; the refusals and the transfer
  // below are measured against it.
  const std::int64_t cards_before = count(
      "SELECT COUNT(*) FROM card_responsibles r JOIN cards c ON c.id = r.card_id "
      "WHERE c.enterprise_id = ? AND r.user_id = ?",
      demo_id(), leaving);
  // With no cards held, the removal below would have no reason to be refused and the transfer
  // nothing to move.
  ASSERT_GT(cards_before, 0) << "the demo member should hold cards";

  // Removal is refused while they hold cards, with the words the client recognises.
  const Reply early = remove(owner, leaving, demo_id());
  EXPECT_EQ(early.status, 422) << early.raw.body;
  EXPECT_NE(early.body.value("message", "").find("responsável por alguns leads"),
            std::string::npos);

  const std::string path = "/api/responsablecard/moveResponsability/" + std::to_string(leaving);
  // A real account that does not belong to the organisation, so the refusal is about membership
  // and not about an unknown id.
  const Account outsider_in_other_org = [&] {
    sign_up("Fora", "fora@example.com");
    const std::string token = sign_in("fora@example.com");
    return Account{user_ids[token], token};
  }();
  const std::string bystander = join(Role::kMember).token;
  struct Bad {
    const char* what;
    json body;
    std::string token;
    int status;
  };
  // The outsider row also lists the valid `heir`: one bad target must refuse the whole transfer,
  // not just be left out. In the last row the targets are fine and only the caller lacks the
  // right.
  const Bad bad[] = {
      {"no targets", {{"from", "member"}, {"to_users", json::array()}}, owner, 422},
      {"not a list", {{"from", "member"}, {"to_users", heir}}, owner, 422},
      {"to themselves", {{"from", "member"}, {"to_users", {leaving}}}, owner, 422},
      {"to an outsider",
       {{"from", "member"}, {"to_users", {heir, outsider_in_other_org.id}}},
       owner,
       422},
      {"by a member for someone else", {{"from", "member"}, {"to_users", {heir}}}, bystander, 403},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    const Reply r = call("POST", path, b.body, b.token, scope());
    EXPECT_EQ(r.status, b.status) << r.raw.body;
  }
  // Same query as the baseline, so a transfer that was refused halfway through would show as a
  // lower number.
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_responsibles r JOIN cards c ON c.id = r.card_id "
                  "WHERE c.enterprise_id = ? AND r.user_id = ?",
                  demo_id(), leaving),
            cards_before)
      << "a refused transfer changes nothing";

  const Reply moved =
      call("POST", path, {{"from", "member"}, {"to_users", {heir}}}, owner, scope());
  ASSERT_EQ(moved.status, 200) << moved.raw.body;
  EXPECT_EQ(moved.body["success"], true);
  EXPECT_EQ(moved.body["transferred"], cards_before);
  const Reply again =
      call("POST", path, {{"from", "member"}, {"to_users", {heir}}}, owner, scope());
  // Repeating a finished transfer is told apart by `success`, since no cards are left to move.
  EXPECT_EQ(again.body["success"], false) << "nothing is left to hand on";

  // The same call as the early one that got 422; only the transfer in between makes it pass.
  const Reply removed = remove(owner, leaving, demo_id());
  ASSERT_EQ(removed.status, 200) << removed.raw.body;
  // Looks across all organisations for a card whose responsible is not a member of the card's
  // organisation.
  EXPECT_EQ(responsibles_outside(), 0);
  // Leaving the organisation must also end the person's membership of its environments.
  EXPECT_EQ(count("SELECT COUNT(*) FROM environment_members em JOIN environments e "
                  "ON e.id = em.environment_id WHERE e.enterprise_id = ? AND em.user_id = ?",
                  demo_id(), leaving),
            0);
  // At least, not exactly: the heir may have had cards of their own before the transfer.
  EXPECT_GE(count("SELECT COUNT(*) FROM card_responsibles r JOIN cards c ON c.id = r.card_id "
                  "WHERE c.enterprise_id = ? AND r.user_id = ?",
                  demo_id(), heir),
            cards_before);
}

}  // namespace
}  // namespace vorn
