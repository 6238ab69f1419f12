// Invitations through Application::handle: who may invite, the mail with its link, the lists on
// both sides, every way of accepting, and that an invitation is usable once, only by the address
// it was sent to, and never after it was revoked or expired.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/application_fixture.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// Sends requests to the invitation endpoints and checks each answer together with what other
// endpoints report afterwards. SetUp signs in three accounts and reads one organisation into
// `demo`, which the helpers then work against. An invitation's uuid is cut out of the newest mail
// to its address, so a test follows the invitee's route: invite, read the mail, accept, then look
// the status up in the owner's list. `expire` is the one helper that writes to the database
// directly, because time cannot be moved through a request.
class InvitationsTest : public testing::ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    // A fatal failure inside the base SetUp only returns from that function, so without this check
    // the sign-ins would run against a half-built fixture.
    if (HasFatalFailure()) return;
    owner = sign_in("demo@vorn.local");
    manager = sign_in("gerente@vorn.local");
    member = sign_in("membro@vorn.local");
    // Needs the owner's token from above, and fills `demo`, whose id goes into nearly every
    // request below.
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(owner, demo));
  }
  std::string demo_id() const { return std::to_string(demo["id"].get<std::int64_t>()); }

  // `body` carries `email` or `emails` and optionally `role`; the organisation is added to a copy.
  // An empty token makes the request a signed-out one.
  Reply invite(const std::string& token, const json& body) {
    json b = body;
    b["enterprise_id"] = demo_id();
    return call("POST", "/api/enterprise/invite-user", b, token);
  }
  // Invites `email` as the owner and answers the invitation's uuid, read from the mailed link.
  std::string invited(const std::string& email) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return nothing and so cannot stand
    // in a function that answers a value. After a failure the helper still goes on to read the
    // mail.
    const Reply r = invite(owner, {{"email", email}});
    EXPECT_EQ(r.status, 200) << r.raw.body;
    return uuid_in_mail(email);
  }
  // Looks at the newest mail only, so it must be called before anything else is mailed to the
  // address.
  std::string uuid_in_mail(const std::string& email) {
    return text_after(newest_mail_to(email), "http://127.0.0.1:9999/invite/");
  }
  // Looks the invitation up as the owner, whoever sent it.
  json invitation(const std::string& uuid) {
    const Reply list = call("GET", "/api/enterprise/invitations/" + demo_id(), nullptr, owner);
    EXPECT_EQ(list.status, 200) << list.raw.body;
    for (const auto& i : list.body["invites"])
      if (i["uuid"] == uuid) return i;
    // Indexing this temporary null with a key yields another null, so a check such as
    // `invitation(uuid)["status"]` against "revoked" fails instead of throwing.
    return nullptr;
  }
  // Membership is read off the permission request: 200 means in, and every other status counts as
  // not in, including one caused by a bad token.
  bool is_member(const std::string& token) {
    return call("GET", "/api/auth/permission?enterprise_id=" + demo_id(), nullptr, token).status ==
           200;
  }
  // Answers the session token, not the id; tests get the id from `user_ids` under that token.
  std::string account(const std::string& email) {
    sign_up("Convidada", email);
    return sign_in(email);
  }
  // Moves the expiry to 1, far before the current time, and touches no other column. The "expired"
  // status the tests then see therefore follows from comparing times, not from a stored word.
  void expire(const std::string& uuid) {
    auto db = app->database().acquire();
    db->run("UPDATE invitations SET expires_at = 1 WHERE uuid = ?", uuid);
  }

  // These are session tokens, not names or ids.
  std::string owner, manager, member;
  json demo;
};

TEST_F(InvitationsTest, ManagersAndOwnersInviteSeveralAddressesEachMailedItsLink) {
  const Reply r = invite(manager, {{"emails", {"Ana@Example.com", "bruno@example.com"}}});
  ASSERT_EQ(r.status, 200) << r.raw.body;
  std::set<std::string> listed;
  for (const std::string email : {"ana@example.com", "bruno@example.com"}) {
    SCOPED_TRACE(email);
    const std::string uuid = uuid_in_mail(email);
    // A uuid in text form is 32 hex digits and 4 hyphens, 36 characters. Stopping here on a
    // missing link keeps the later requests from running with a meaningless uuid.
    ASSERT_EQ(uuid.size(), 36u) << newest_mail_to(email);
    const json i = invitation(uuid);
    // `i` is const, and reading a key from a const null json throws, so an unlisted invitation has
    // to end the test here.
    ASSERT_TRUE(i.is_object());
    EXPECT_EQ(i["email"], email);
    EXPECT_EQ(i["status"], "pending");
    // The request named no role, so this is the default.
    EXPECT_EQ(i["role"], "member");
    EXPECT_EQ(i["sender_name"], "Gabriela Gerente") << i;
    EXPECT_EQ(i["can_resend"], true);
    // Sent without a token: whoever opens the link may not have an account yet.
    EXPECT_EQ(call("GET", "/api/enterprise/enjoy-by-mail/" + uuid).body["email"], email);
  }
}

// The list is captured before the refused requests and compared as a whole afterwards, so an
// invitation that was added, dropped or altered on the way shows up.
TEST_F(InvitationsTest, BadInvitationsAreRefusedAndSendNothing) {
  struct Case {
    const char* what;
    std::string token;
    json body;
    int status;
  };
  // Two rows put a good address beside a bad one (x3 with "x@y", x4 with an existing member): the
  // whole request must fail, with no invitation for the good half. Each row uses its own x-number,
  // so a stray entry in the list points to the row that made it.
  const Case cases[] = {
      {"by a member", member, {{"email", "x1@example.com"}}, 403},
      {"signed out", "", {{"email", "x2@example.com"}}, 401},
      {"a malformed address", owner, {{"email", "not an address"}}, 422},
      {"one bad address among good ones", owner, {{"emails", {"x3@example.com", "x@y"}}}, 422},
      {"an address already in", owner, {{"emails", {"x4@example.com", "membro@vorn.local"}}}, 422},
      {"a manager inviting an owner",
       manager,
       {{"email", "x5@example.com"}, {"role", "owner"}},
       403},
      {"an unknown role", owner, {{"email", "x6@example.com"}, {"role", "boss"}}, 422},
  };
  const json before =
      call("GET", "/api/enterprise/invitations/" + demo_id(), nullptr, owner).body["invites"];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(invite(c.token, c.body).status, c.status);
  }
  EXPECT_EQ(call("GET", "/api/enterprise/invitations/" + demo_id(), nullptr, owner).body["invites"],
            before);
  // An ordinary member may not read the list either.
  EXPECT_EQ(call("GET", "/api/enterprise/invitations/" + demo_id(), nullptr, member).status, 403);
}

// One account, olga, serves every row, so each row has to leave her outside the organisation for
// the next one. The rows differ in how the invitation became unusable for her; the checks in the
// loop are the same.
TEST_F(InvitationsTest, AnInvitationIsUsableOnceOnlyByItsAddressAndNeverAfterRevokeOrExpiry) {
  const std::string olga = account("olga@example.com");
  struct Case {
    const char* what;
    std::function<std::string()> prepare;  // answers the uuid to accept
    int status;
    // 200 only in the first row, where the invitation is still pending and merely belongs to
    // someone else; in the others the address is no longer given out.
    int address_status = 404;  // of the sign-up page's address request
  };
  // The lambdas run inside the loop, one row at a time, not while the table is built, so each
  // invitation is created just before it is tested.
  const Case cases[] = {
      {"sent to another address", [&] { return invited("someone.else@example.com"); }, 403, 200},
      {"used twice",
       [&] {
         const std::string uuid = invited("olga@example.com");
         EXPECT_EQ(call("POST", "/api/users/accept-invite/" + uuid, json::object(), olga).status,
                   200);
         // Takes olga out again after the first, valid use. Otherwise the membership check in the
         // loop would fail, and the second use would not be tried by someone outside.
         EXPECT_EQ(call("DELETE",
                        "/api/enterprise/members-enterprise/" + std::to_string(user_ids[olga]) +
                            "?enterprise_id=" + demo_id(),
                        nullptr, owner)
                       .status,
                   200);
         return uuid;
       },
       422},
      {"revoked",
       [&] {
         const std::string uuid = invited("olga@example.com");
         EXPECT_EQ(call("DELETE", "/api/enterprise/invitation/" + uuid + "/cancel", nullptr, owner)
                       .status,
                   200);
         EXPECT_EQ(invitation(uuid)["status"], "revoked");
         EXPECT_EQ(invitation(uuid)["can_resend"], false);
         return uuid;
       },
       422},
      {"expired",
       [&] {
         const std::string uuid = invited("olga@example.com");
         expire(uuid);
         EXPECT_EQ(invitation(uuid)["status"], "expired");
         return uuid;
       },
       422},
      {"superseded by a newer one",
       [&] {
         const std::string uuid = invited("olga@example.com");
         // The newer uuid is dropped on purpose: the row tests the older link, which the second
         // invitation has just cancelled.
         invited("olga@example.com");
         EXPECT_EQ(invitation(uuid)["status"], "cancelled");
         return uuid;
       },
       422},
      {"unknown", [] { return std::string("00000000-0000-4000-8000-000000000000"); }, 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string uuid = c.prepare();
    // Every path that takes an invitation refuses it alike.
    for (const std::string& path :
         {"/api/users/accept-invite/" + uuid, "/api/enterprise/accept-invite-by-uuid/" + uuid}) {
      // Both paths can be tried on one invitation because a refusal must leave it as it was.
      const Reply r = call("POST", path, {{"uuid", uuid}}, olga);
      EXPECT_EQ(r.status, c.status) << path << " " << r.raw.body;
      EXPECT_FALSE(r.body.value("message", "").empty());
    }
    EXPECT_FALSE(is_member(olga));
    EXPECT_EQ(call("GET", "/api/enterprise/enjoy-by-mail/" + uuid).status, c.address_status);
    // Signing up from it is refused too, and creates no account.
    const Reply signup = call("POST", "/api/user",
                              {{"name", "Nova"},
                               {"email", "nova@example.com"},
                               {"password", kDemoPassword},
                               {"token", uuid}});
    // 422 in every row, even where accepting answers 403 or 404.
    EXPECT_EQ(signup.status, 422) << signup.raw.body;
    // A failed sign-in shows that no account was made. The address is reused by every row, which
    // works only while that holds.
    EXPECT_EQ(
        call("POST", "/api/auth", {{"email", "nova@example.com"}, {"password", kDemoPassword}})
            .status,
        401);
  }
}

TEST_F(InvitationsTest, EveryAcceptancePathJoinsTheInvitedAddress) {
  struct Path {
    const char* what;
    // Does everything from sign-up on and answers the reply of the request that accepts.
    std::function<Reply(const std::string& uuid, const std::string& email)> accept;
  };
  const Path paths[] = {
      {"the link, signed in",
       [&](const std::string& uuid, const std::string& email) {
         return call("POST", "/api/enterprise/accept-invite-by-uuid/" + uuid, {{"uuid", uuid}},
                     account(email), {{"x-enterprise-id", ""}, {"x-environment-id", ""}});
       }},
      {"the query parameter",
       [&](const std::string& uuid, const std::string& email) {
         return call("POST", "/api/users/accept-invite/" + uuid, json::object(), account(email));
       }},
      {"the notifications page",
       [&](const std::string&, const std::string& email) {
         const std::string token = account(email);
         const Reply mine =
             call("GET",
                  "/api/enterprise/invite-notification?user_id=" + std::to_string(user_ids[token]),
                  nullptr, token);
         // Exactly one, because the address is new and was invited once.
         EXPECT_EQ(mine.body["invites"].size(), 1u) << mine.raw.body;
         EXPECT_EQ(mine.body["invites"][0]["enterprise_name"], demo["name"]);
         // This request names the organisation and the user but no uuid, so the pending invitation
         // has to be found from those two.
         return call("POST", "/api/enterprise/accept-invite",
                     {{"enterprise_id", demo["id"]}, {"user_id", user_ids[token]}}, token);
       }},
      {"the workspace manager",
       [&](const std::string& uuid, const std::string& email) {
         const std::string token = account(email);
         const Reply listing = call("GET", "/api/users/all-enterprises?page=1", nullptr, token);
         const json& invites = listing.body["data"]["pending_invites"]["data"];
         EXPECT_EQ(invites.size(), 1u) << listing.raw.body;
         EXPECT_EQ(invites[0]["uuid"], uuid);
         return call("POST", "/api/enterprise/accept-invite-by-uuid/" + uuid, {{"uuid", uuid}},
                     token);
       }},
      {"signing in from the invitation",
       [&](const std::string& uuid, const std::string& email) {
         // Signs up without signing in, since the sign-in request itself carries the uuid and does
         // the joining.
         sign_up("Convidada", email);
         return call("POST", "/api/auth",
                     {{"email", email}, {"password", kDemoPassword}, {"invite", uuid}});
       }},
  };
  int n = 0;
  for (const auto& p : paths) {
    SCOPED_TRACE(p.what);
    const std::string email = "path" + std::to_string(++n) + "@example.com";
    const std::string uuid = invited(email);
    const Reply r = p.accept(uuid, email);
    ASSERT_EQ(r.status, 200) << r.raw.body;
    // Checked only where the reply carries these fields; for all paths the list entry and the role
    // below are the proof.
    if (r.body.contains("invite_accepted")) {
      EXPECT_EQ(r.body["invite_accepted"], true);
      EXPECT_EQ(r.body["invited_enterprise"]["uuid"], demo["uuid"]);
    }
    EXPECT_EQ(invitation(uuid)["status"], "accepted");
    // Signs in afresh because `accept` hands back a reply, not the token it used.
    const Reply permission =
        call("GET", "/api/auth/permission?enterprise_id=" + demo_id(), nullptr, sign_in(email));
    EXPECT_EQ(permission.body["role"], "member") << permission.raw.body;
  }
}

// The wrong address is tried first with the same uuid that then succeeds, so a refused sign-up
// must not use the invitation up.
TEST_F(InvitationsTest, SigningUpFromTheLinkJoinsWithAVerifiedAddress) {
  const std::string uuid = invited("nova@example.com");
  const Reply other = call("POST", "/api/user",
                           {{"name", "Nova"},
                            {"email", "outra@example.com"},
                            {"password", kDemoPassword},
                            {"token", uuid}});
  EXPECT_EQ(other.status, 422) << "only the invited address signs up from it";
  const Reply r = call("POST", "/api/user",
                       {{"name", "Nova"},
                        {"email", "nova@example.com"},
                        {"password", kDemoPassword},
                        {"token", uuid}});
  ASSERT_EQ(r.status, 201) << r.raw.body;
  const Reply signed_in =
      call("POST", "/api/auth", {{"email", "nova@example.com"}, {"password", kDemoPassword}});
  ASSERT_EQ(signed_in.status, 200);
  // Nothing in the test confirms the address separately: having the uuid from the mail sent there
  // counts as confirmation.
  EXPECT_FALSE(signed_in.body["user"]["email_verified_at"].is_null()) << signed_in.raw.body;
  EXPECT_TRUE(is_member(signed_in.body["token"]));
  const Reply last = call("GET", "/api/users/last-enterprise", nullptr, signed_in.body["token"]);
  // Joining also makes the organisation the newcomer's current one.
  EXPECT_EQ(last.body["last_enterprise_uuid"], demo["uuid"]);
}

// The account is created before the invitation, since only an invitee who already has one gets the
// notification checked first.
TEST_F(InvitationsTest, ResendRenewsAPendingOrExpiredOneAndTellsAnInviteeWithAnAccount) {
  const std::string olga = account("olga@example.com");
  const std::string uuid = invited("olga@example.com");
  const Reply notes = call("GET", "/api/notifications", nullptr, olga);
  ASSERT_EQ(notes.status, 200) << notes.raw.body;
  ASSERT_FALSE(notes.body["data"]["data"].empty()) << notes.raw.body;
  const json& note = notes.body["data"]["data"][0];
  EXPECT_EQ(note["notification_type"], "enterprise_invite");
  EXPECT_EQ(note["is_invite"], true);
  EXPECT_NE(note["context"]["message"].get<std::string>().find(demo["name"].get<std::string>()),
            std::string::npos)
      << note;

  // Expired first, so the later "pending" can only come from the resend moving the expiry forward.
  expire(uuid);
  EXPECT_EQ(
      call("POST", "/api/enterprise/invitation/" + uuid + "/resend", json::object(), member).status,
      403)
      << "members do not manage invitations";
  const Reply resent =
      call("POST", "/api/enterprise/invitation/" + uuid + "/resend", json::object(), manager);
  ASSERT_EQ(resent.status, 200) << resent.raw.body;
  EXPECT_EQ(invitation(uuid)["status"], "pending");
  // Resending keeps the uuid, so a link from the earlier mail goes on working.
  EXPECT_EQ(uuid_in_mail("olga@example.com"), uuid);
  EXPECT_EQ(call("POST", "/api/users/accept-invite/" + uuid, json::object(), olga).status, 200);
  EXPECT_EQ(
      call("POST", "/api/enterprise/invitation/" + uuid + "/resend", json::object(), owner).status,
      422)
      << "an accepted one is history";
}

}  // namespace
}  // namespace vorn
