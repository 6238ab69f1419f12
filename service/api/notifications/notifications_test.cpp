// Notifications through Application::handle and the scheduler's rounds: who may read and change
// which notification, which causes notify whom, the quiet-hour and summary rules, the deadline
// watch across a restart and the e-mails the preferences ask for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "api/notifications/card_notices.hpp"
#include "api/notifications/notify.hpp"
#include "api/notifications/quiet_hours.hpp"
#include "app/application_fixture.hpp"
#include "push/recording_subscriber.hpp"
#include "store/deadlines.hpp"

// Drafts are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn {
namespace {

using nlohmann::json;

// 2026-12-14 was a Monday; moments below are UTC, the zone the tests run in.
constexpr std::int64_t kMonday = 1797206400;  // 2026-12-14 00:00:00 UTC
constexpr std::int64_t kHour = 3600;

// Signs in three demo people before each test and keys their tokens and user ids by role word, so
// a test can say "owner" or "member" and leave the rest to `as`, `list` and `count_of`. Requests
// made through `as` carry the shared organisation in the scope header, so the lists hold its
// notifications and those of no organisation.
class NotificationsTest : public testing::ApplicationFixture {
 protected:
  void configure(Settings& s) override {
    // The tests run the rounds themselves at chosen moments; a round at the real time in between
    // would move the watermark and send mail they count.
    s.notification_tick_seconds = 0;
    // Copied after the change above, so the restart test can build its second application on the
    // same settings.
    settings = s;
  }

  // The time zone is set before the application starts, because quiet hours and summary times are
  // read in local time: in UTC, kMonday + 9 * kHour is 09:00.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ApplicationFixture::SetUp();
    // A fatal failure in the base leaves just that function; without this check the sign-ins would
    // go on after a failed start.
    if (HasFatalFailure()) return;
    for (const auto& [who, email] : {std::pair{"owner", "demo@vorn.local"},
                                     {"manager", "gerente@vorn.local"},
                                     {"member", "membro@vorn.local"}}) {
      tokens[who] = sign_in(email);
      // The fixture keys user ids by token, so the sign-in has to come first.
      ids[who] = user_ids[tokens[who]];
    }
    const Reply list = call("GET", "/api/user/access/enterprise/" + std::to_string(ids["owner"]),
                            nullptr, tokens["owner"]);
    // The first entry is taken as the organisation of every test, so there must be exactly one.
    ASSERT_EQ(list.body["enterprise_pivot"].size(), 1u) << list.raw.body;
    enterprise_id = list.body["enterprise_pivot"][0]["enterprise"]["id"];
    enterprise_uuid = list.body["enterprise_pivot"][0]["enterprise"]["uuid"];
  }

  // A POST without a body sends {}, which suits actions such as /verify; other methods pass the
  // null on.
  Reply as(const std::string& who, const std::string& method, const std::string& target,
           const json& body = nullptr) {
    return call(method, target, body.is_null() && method == "POST" ? json::object() : body,
                tokens[who], {{"x-enterprise-id", enterprise_uuid}});
  }

  // Gives the page object, not the items: `total` and `last_page` sit beside an inner `data`,
  // which is why tests write list(...)["data"][0] for the newest.
  json list(const std::string& who, const std::string& query = "") {
    const Reply r = as(who, "GET", "/api/notifications?page=1" + query);
    EXPECT_EQ(r.status, 200) << r.raw.body;
    return r.body["data"];
  }

  // The types of a user's notifications, newest first.
  std::vector<std::string> types_of(const std::string& who) {
    std::vector<std::string> out;
    // One page of 100 is read, so the counts built on this hold while a person has no more than
    // 100 notifications.
    const json page = list(who, "&per_page=100");
    for (const auto& n : page["data"]) out.push_back(n["context"]["type"]);
    return out;
  }

  // Tests compare this count before and after an action, so the demo's own notifications of the
  // same type do not disturb them.
  std::int64_t count_of(const std::string& who, const std::string& type) {
    const auto all = types_of(who);
    return std::count(all.begin(), all.end(), type);
  }

  // Finds a conversation by name. "direct:member" is a key of this helper, not a stored name: it
  // matches the direct conversation whose JSON contains the member's display name.
  std::int64_t chat_named(const std::string& who, const std::string& name) {
    const Reply r = as(who, "GET", "/api/chats");
    for (const auto& group : r.body["data"]) {
      for (const auto& chat : group) {
        if (chat["name"] == name || (name == "direct:member" && chat["kind"] == "direct" &&
                                     chat.dump().find("Marcos Membro") != std::string::npos)) {
          return chat["id"];
        }
      }
    }
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // and 0 returned.
    ADD_FAILURE() << "no conversation " << name;
    return 0;
  }

  // Counts the outbox files that have this address after "To: ". A folder that does not exist yet
  // counts as no mail.
  std::size_t mails_to(const std::string& address) {
    std::size_t n = 0;
    const auto outbox = dir / "data" / "outbox";
    if (!std::filesystem::exists(outbox)) return 0;
    for (const auto& f : std::filesystem::directory_iterator(outbox)) {
      std::ifstream in(f.path());
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      if (text.find("To: " + address) != std::string::npos) ++n;
    }
    return n;
  }

  Settings settings;
  std::map<std::string, std::string> tokens;
  std::map<std::string, std::int64_t> ids;
  std::int64_t enterprise_id = 0;
  std::string enterprise_uuid;
};

// Checks the demo data itself: seven in the inbox and one archived make the eight of the full
// list.
TEST_F(NotificationsTest, TheDemoPeopleHaveNotificationsOnTheirShelves) {
  const json inbox = list("owner", "&status=inbox");
  const json archived = list("owner", "&status=archived");
  const json all = list("owner");
  EXPECT_EQ(inbox["total"], 7);
  EXPECT_EQ(archived["total"], 1);
  EXPECT_EQ(all["total"], 8);
  // Newest first, with the context the client shows and the card it opens.
  const json& newest = inbox["data"][0];
  EXPECT_EQ(newest["context"]["type"], "responsable_card");
  EXPECT_EQ(newest["notification_type"], "card");
  EXPECT_EQ(newest["verified"], false);
  EXPECT_EQ(newest["context"]["name"], "Gabriela Gerente");
  EXPECT_EQ(newest["context"]["title"], "Responsável atribuído");
  EXPECT_NE(newest["card"]["uuid"].get<std::string>(), "");
  // rfind with position 0 can match at the start alone, so this tests that the route begins with
  // the organisation's path.
  EXPECT_EQ(newest["context"]["route"].get<std::string>().rfind("/c/" + enterprise_uuid + "/e/", 0),
            0u);
  EXPECT_TRUE(archived["data"][0]["archived"].get<bool>());
  // The invitation waiting for the owner, of no organisation, naming the one invited to.
  const json& invite = inbox["data"][1];
  EXPECT_EQ(invite["context"]["type"], "enterprise_invite");
  EXPECT_TRUE(invite["is_invite"].get<bool>());
  // Listed although the request names an organisation, since the scope takes in notifications of
  // none as well.
  EXPECT_TRUE(invite["enterprise_id"].is_null());
  EXPECT_EQ(invite["context"]["route"], "/manage-enterprises");
  EXPECT_FALSE(invite["context"]["sender_name"].get<std::string>().empty()) << invite;
  EXPECT_NE(invite["context"]["name"].get<std::string>(), "Vorn Demo");
  // Paged.
  const json first = list("owner", "&per_page=4");
  EXPECT_EQ(first["data"].size(), 4u);
  // Eight notifications at four a page fill exactly two pages.
  EXPECT_EQ(first["last_page"], 2);
  EXPECT_EQ(as("owner", "GET", "/api/notifications?status=read").status, 422);
}

// Takes the owner's newest inbox item through verify, archive and unarchive. Each step is first
// refused to the other two people, then made by the owner and looked up in the owner's list. The
// order matters: the last step puts the item back in the inbox, where the later count of 7 expects
// it.
TEST_F(NotificationsTest, OnlyTheOwnerReadsMarksAndArchivesTheirNotifications) {
  const json own = list("owner", "&status=inbox")["data"];
  const std::int64_t id = own[0]["id"];
  const std::string base = "/api/notifications/" + std::to_string(id);
  struct Case {
    const char* path;
    const char* field;
    bool value;
  };
  for (const Case& c : {Case{"/verify", "verified", true}, Case{"/archive", "archived", true},
                        Case{"/unarchive", "archived", false}}) {
    SCOPED_TRACE(c.path);
    for (const char* other : {"manager", "member"}) {
      EXPECT_EQ(as(other, "POST", base + c.path).status, 404);
    }
    const Reply mine = as("owner", "POST", base + c.path);
    ASSERT_EQ(mine.status, 200) << mine.raw.body;
    // Stays null if the item is not in the list, and the comparison below then fails.
    json found;
    const json page = list("owner");
    for (const auto& n : page["data"]) {
      if (n["id"] == id) found = n;
    }
    EXPECT_EQ(found[c.field], c.value);
  }
  EXPECT_EQ(as("owner", "POST", "/api/notifications/999999/verify").status, 404);
  // An id that is no number gets the same 404 as an unknown one.
  EXPECT_EQ(as("owner", "POST", "/api/notifications/abc/archive").status, 404);
  // Nobody sees another's notifications, and the bulk changes touch the caller's own only.
  const json members = list("member");
  for (const auto& n : members["data"]) EXPECT_NE(n["id"], id);
  const auto unread = [&](const std::string& who) {
    int n = 0;
    const json page = list(who, "&per_page=100");
    for (const auto& item : page["data"]) n += item["verified"] ? 0 : 1;
    return n;
  };
  // Taken after the verify above, and required to be above zero, since an unchanged count of
  // nothing would prove nothing.
  const int owner_unread = unread("owner");
  ASSERT_GT(owner_unread, 0);
  ASSERT_EQ(as("member", "POST", "/api/notifications/verify-all").status, 200);
  ASSERT_EQ(as("member", "POST", "/api/notifications/archive-all").status, 200);
  EXPECT_EQ(unread("member"), 0);
  EXPECT_EQ(list("member", "&status=inbox")["total"], 0);
  EXPECT_EQ(unread("owner"), owner_unread);
  EXPECT_EQ(list("owner", "&status=inbox")["total"], 7);
  // Moves the member's items back; the owner's single archived one has to stay where it is.
  ASSERT_EQ(as("member", "POST", "/api/notifications/unarchive-all").status, 200);
  EXPECT_EQ(list("member", "&status=archived")["total"], 0);
  EXPECT_EQ(list("owner", "&status=archived")["total"], 1);
  // Without a session nothing at all.
  EXPECT_EQ(call("GET", "/api/notifications").status, 401);
  EXPECT_EQ(call("POST", "/api/notifications/verify-all", json::object()).status, 401);
}

// Sends every message as the owner and compares counts before and after for all three people and
// both types, so a notice too many fails as well as a missing one. A recorder on the member's
// private channel runs along, and its frames are examined after the last case.
TEST_F(NotificationsTest, ChatMessagesNotifyTheirReadersButNeverTheirAuthor) {
  const std::int64_t direct = chat_named("owner", "direct:member");
  const std::int64_t general = chat_named("owner", "geral");
  auto recorder = std::make_shared<push::RecordingSubscriber>("1.1");
  app->hub().registry().subscribe("private-enterprise." + std::to_string(enterprise_id) + ".user." +
                                      std::to_string(ids["member"]),
                                  recorder);
  struct Case {
    const char* name;
    std::int64_t chat;
    // An entry is a user id or the text "all".
    json mentions;
    std::map<std::string, std::map<std::string, int>> added;  // who → type → count
  };
  const Case cases[] = {
      {"direct message", direct, json::array(), {{"member", {{"message_received", 1}}}}},
      {"channel without mention", general, json::array(), {}},
      {"channel mention",
       general,
       json::array({ids["member"]}),
       {{"member", {{"chat_mention", 1}}}}},
      {"mention of all",
       general,
       json::array({"all"}),
       {{"member", {{"chat_mention", 1}}}, {"manager", {{"chat_mention", 1}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::map<std::string, std::int64_t>> before;
    for (const char* who : {"owner", "manager", "member"}) {
      for (const char* type : {"message_received", "chat_mention"}) {
        before[who][type] = count_of(who, type);
      }
    }
    const Reply sent = as("owner", "POST", "/api/chats/" + std::to_string(c.chat) + "/messages",
                          {{"content", {{"text", "Olá"}, {"mentions", c.mentions}}}});
    ASSERT_EQ(sent.status, 201) << sent.raw.body;
    for (const char* who : {"owner", "manager", "member"}) {
      for (const char* type : {"message_received", "chat_mention"}) {
        // Whatever a case does not list is expected to be 0; that is how the owner, as author, and
        // the manager in a direct chat are checked.
        const auto want =
            c.added.contains(who) && c.added.at(who).contains(type) ? c.added.at(who).at(type) : 0;
        EXPECT_EQ(count_of(who, type) - before[who][type], want) << who << " " << type;
      }
    }
  }
  // Mentions are pushed; the direct message is not (the chat event alerts the window).
  int pushed = 0;
  for (const auto& f : recorder->frames) {
    // The channel can carry other live events too, so those are passed over.
    if (f["event"] != "notification.received") continue;
    // The frame carries its data as JSON text, which needs a parse of its own.
    const json data = json::parse(f["data"].get<std::string>());
    EXPECT_EQ(data["data"]["context"]["type"], "chat_mention");
    EXPECT_EQ(data["actor_id"], ids["owner"]);
    ++pushed;
  }
  // One frame for the mention by id and one for "all". The manager's notice goes to a different
  // channel, and the direct message adds none.
  EXPECT_EQ(pushed, 2);
}

// Calls notify() directly to see its refusals through the returned value: the actor as recipient,
// a user outside the organisation and, at the end, a recipient whose master switch is off.
TEST_F(NotificationsTest, NotifySkipsTheActorOutsidersAndASwitchedOffMaster) {
  auto db = app->database().acquire();
  const http::Request none;
  auto recorder = std::make_shared<push::RecordingSubscriber>("1.1");
  app->hub().registry().subscribe("private-enterprise." + std::to_string(enterprise_id) + ".user." +
                                      std::to_string(ids["member"]),
                                  recorder);
  api::LiveEvents live(app->hub().registry(), none);
  // The draft names no card or environment, so the text has to take {local} from the organisation.
  const auto draft = [&](std::int64_t to, std::int64_t by) {
    return api::NotificationDraft{
        .user_id = to, .actor_id = by, .enterprise_id = enterprise_id, .type = "card_updated"};
  };
  EXPECT_FALSE(api::notify(*db, live, draft(ids["member"], ids["member"])));
  EXPECT_FALSE(api::notify(*db, live, draft(987654, ids["owner"])));
  EXPECT_TRUE(api::notify(*db, live, draft(ids["member"], ids["owner"])));
  live.publish();
  // Three drafts were tried and one accepted, so one frame is all that publish() may have sent.
  ASSERT_EQ(recorder->frames.size(), 1u);
  const json pushed = json::parse(recorder->frames[0]["data"].get<std::string>());
  // {name} became the actor's name and {local} the organisation's.
  EXPECT_EQ(pushed["data"]["context"]["message"], "Demo Vorn fez alterações no card Vorn Demo");
  ASSERT_EQ(as("member", "POST", "/api/notification-preferences",
               {{"master_notifications_enabled", false}})
                .status,
            200);
  // The same draft was accepted before the switch was turned off, so the preference is what
  // refuses it here.
  EXPECT_FALSE(api::notify(*db, live, draft(ids["member"], ids["owner"])));
}

// The owner assigns the member and then themself to one card. The second assignment must add
// nothing for either of them, even though the member is already a responsible by then.
TEST_F(NotificationsTest, AssigningACardTellsTheNewResponsibleButNotTheActor) {
  std::int64_t card_id = 0;
  {
    auto db = app->database().acquire();
    // Takes a placed card that has neither of the two as a responsible, so that both assignments
    // are real changes.
    auto q = db->query(
        "SELECT c.id FROM cards c JOIN card_pivots p ON p.card_id = c.id WHERE c.id NOT IN "
        "(SELECT card_id FROM card_responsibles WHERE user_id IN (?, ?)) ORDER BY c.id LIMIT 1",
        ids["member"], ids["owner"]);
    ASSERT_TRUE(q->step());
    card_id = q->int64(0);
  }
  struct Case {
    const char* who;
    std::int64_t member_added;
    std::int64_t owner_added;
  };
  for (const Case& c : {Case{"member", 1, 0}, Case{"owner", 0, 0}}) {
    SCOPED_TRACE(c.who);
    const auto member_before = count_of("member", "responsable_card");
    const auto owner_before = count_of("owner", "responsable_card");
    const Reply r = as("owner", "POST", "/api/responsablecard",
                       {{"card_id", card_id}, {"user_id", ids[c.who]}});
    ASSERT_EQ(r.status, 200) << r.raw.body;
    EXPECT_EQ(count_of("member", "responsable_card"), member_before + c.member_added);
    EXPECT_EQ(count_of("owner", "responsable_card"), owner_before + c.owner_added);
  }
  // Still the notice of the first case, because the second one told nobody.
  const json newest = list("member")["data"][0];
  EXPECT_EQ(newest["card_id"], card_id);
  EXPECT_NE(
      newest["context"]["route"].get<std::string>().find(newest["card"]["uuid"].get<std::string>()),
      std::string::npos);
}

// Sets the member's right in one environment through a series of roles and counts the "promoted"
// notices after each. Every step starts from the right the one before it left, so the order of the
// cases is part of the test.
TEST_F(NotificationsTest, ARaisedEnvironmentRightTellsTheMemberButALoweredOneDoesNot) {
  std::int64_t environment_id = 0;
  std::string environment_uuid;
  {
    auto db = app->database().acquire();
    // Any live environment the member already belongs to will do, since the first request below
    // sets the right to a known start.
    auto q = db->query(
        "SELECT e.id, e.uuid FROM environments e JOIN environment_members m "
        "ON m.environment_id = e.id WHERE m.user_id = ? AND e.deleted_at IS NULL LIMIT 1");
    q->bind(1, ids["member"]);
    ASSERT_TRUE(q->step());
    environment_id = q->int64(0);
    environment_uuid = q->text(1);
  }
  struct Case {
    const char* role;
    std::int64_t told;
  };
  // Starting from view: raised twice, lowered, raised again.
  as("owner", "POST",
     "/api/environment/" + std::to_string(environment_id) + "/add-permission-environment",
     {{"user_id", ids["member"]}, {"role_environment", "view"}});
  // From view up to comment and to edit each tell once, down to view tells nothing, and the jump
  // from view to edit is one notice, not two. Setting edit again is no raise, so it adds none.
  for (const Case& c :
       {Case{"comment", 1}, Case{"edit", 1}, Case{"view", 0}, Case{"edit", 1}, Case{"edit", 0}}) {
    SCOPED_TRACE(c.role);
    const auto before = count_of("member", "promoted");
    const Reply r =
        as("owner", "POST",
           "/api/environment/" + std::to_string(environment_id) + "/add-permission-environment",
           {{"user_id", ids["member"]}, {"role_environment", c.role}});
    ASSERT_EQ(r.status, 200) << r.raw.body;
    EXPECT_EQ(count_of("member", "promoted"), before + c.told);
  }
  // This is the notice of the fourth case; the repeated edit after it made none.
  const json newest = list("member")["data"][0];
  EXPECT_EQ(newest["context"]["type"], "promoted");
  EXPECT_EQ(newest["notification_type"], "environment");
  EXPECT_EQ(newest["environment"]["uuid"], environment_uuid);
  EXPECT_EQ(newest["context"]["route"], "/c/" + enterprise_uuid + "/e/" + environment_uuid + "/k");
  EXPECT_NE(newest["context"]["message"].get<std::string>().find("Demo Vorn"), std::string::npos)
      << newest;
}

// Runs the same list of ids through each of the three places and checks that the place decides the
// type, while the choice of recipients stays the same.
TEST_F(NotificationsTest, CardMentionsTellEachMentionedMemberOnceButNotTheAuthor) {
  std::int64_t card_id = 0;
  std::int64_t environment_id = 0;
  {
    auto db = app->database().acquire();
    auto q = db->query("SELECT card_id, environment_id FROM card_pivots ORDER BY id LIMIT 1");
    ASSERT_TRUE(q->step());
    card_id = q->int64(0);
    environment_id = q->int64(1);
  }
  struct Case {
    api::MentionPlace place;
    const char* type;
  };
  for (const Case& c : {Case{api::MentionPlace::kComment, "comment_mention"},
                        Case{api::MentionPlace::kDescription, "card_mention"},
                        Case{api::MentionPlace::kNote, "note_mention"}}) {
    SCOPED_TRACE(c.type);
    const auto member_before = count_of("member", c.type);
    const auto owner_before = count_of("owner", c.type);
    {
      // The inner block gives the connection back before the requests below take theirs. Nothing
      // is published, as just the stored notifications are checked.
      auto db = app->database().acquire();
      const http::Request none;
      api::LiveEvents live(app->hub().registry(), none);
      // The list has the member twice, the author once and an id that is no member: one notice may
      // come of it.
      api::notify_card_mentions(*db, live, enterprise_id, card_id, environment_id, ids["owner"],
                                {ids["member"], ids["owner"], ids["member"], 424242}, c.place);
    }
    EXPECT_EQ(count_of("member", c.type), member_before + 1);
    EXPECT_EQ(count_of("owner", c.type), owner_before);
    const json newest = list("member")["data"][0];
    EXPECT_EQ(newest["card_id"], card_id);
    EXPECT_EQ(newest["notification_type"], "card");
    EXPECT_EQ(newest["context"]["name"], "Demo Vorn");
  }
}

// With three responsibles on the card, the owner writes and mentions the member. In a comment the
// manager alone gets "card_comment": the owner is the author and the member has the mention
// instead.
TEST_F(NotificationsTest, ACommentTellsTheResponsiblesItDidNotMentionButNotItsAuthor) {
  std::int64_t card_id = 0;
  std::int64_t environment_id = 0;
  {
    auto db = app->database().acquire();
    auto q = db->query(
        "SELECT p.card_id, p.environment_id FROM card_pivots p JOIN environments e "
        "ON e.id = p.environment_id WHERE e.enterprise_id = ? ORDER BY p.id DESC LIMIT 1");
    q->bind(1, enterprise_id);
    ASSERT_TRUE(q->step());
    card_id = q->int64(0);
    environment_id = q->int64(1);
  }
  // All three become responsibles, so the cases differ by who wrote and who was mentioned and by
  // nothing else.
  for (const char* who : {"owner", "manager", "member"}) {
    const Reply r =
        as("owner", "POST", "/api/responsablecard", {{"card_id", card_id}, {"user_id", ids[who]}});
    ASSERT_EQ(r.status, 200) << r.raw.body;
  }
  struct Case {
    api::MentionPlace place;
    std::map<std::string, std::int64_t> comment_notices;  // "card_comment" added per person
  };
  // The owner writes, mentioning the member each time.
  for (const Case& c :
       {Case{api::MentionPlace::kComment, {{"owner", 0}, {"manager", 1}, {"member", 0}}},
        Case{api::MentionPlace::kDescription, {{"owner", 0}, {"manager", 0}, {"member", 0}}},
        Case{api::MentionPlace::kNote, {{"owner", 0}, {"manager", 0}, {"member", 0}}}}) {
    SCOPED_TRACE(static_cast<int>(c.place));
    std::map<std::string, std::int64_t> before;
    for (const auto& [who, n] : c.comment_notices) before[who] = count_of(who, "card_comment");
    {
      auto db = app->database().acquire();
      const http::Request none;
      api::LiveEvents live(app->hub().registry(), none);
      api::notify_card_mentions(*db, live, enterprise_id, card_id, environment_id, ids["owner"],
                                {ids["member"]}, c.place);
    }
    for (const auto& [who, n] : c.comment_notices) {
      EXPECT_EQ(count_of(who, "card_comment"), before[who] + n) << who;
    }
  }
  // The comment of the first case is still the manager's newest, as the other two places told the
  // manager nothing.
  const json newest = list("manager")["data"][0];
  EXPECT_EQ(newest["context"]["type"], "card_comment");
  EXPECT_EQ(newest["card_id"], card_id);
  EXPECT_NE(newest["context"]["route"].get<std::string>().find(
                "/t/" + newest["card"]["uuid"].get<std::string>() + "/k"),
            std::string::npos)
      << newest;
}

// The steps build on one another: whether a person's last notice is still unread decides if the
// next change tells them again. Owner and member are both responsibles, so each step shows the
// actor being skipped and the other one being told or held back.
TEST_F(NotificationsTest, ACardChangedBySomeoneElseTellsItsResponsiblesOnceUntilRead) {
  std::int64_t card_id = 0;
  {
    auto db = app->database().acquire();
    auto q = db->query(
        "SELECT p.card_id FROM card_pivots p JOIN environments e ON e.id = p.environment_id "
        "WHERE e.enterprise_id = ? ORDER BY p.id DESC LIMIT 1 OFFSET 1");
    q->bind(1, enterprise_id);
    ASSERT_TRUE(q->step());
    card_id = q->int64(0);
  }
  for (const char* who : {"owner", "member"}) {
    const Reply r =
        as("owner", "POST", "/api/responsablecard", {{"card_id", card_id}, {"user_id", ids[who]}});
    ASSERT_EQ(r.status, 200) << r.raw.body;
  }
  const std::string path = "/api/card/" + std::to_string(card_id);
  // Checks the status itself, so a refused rename shows up here and not as a missing notice later.
  const auto rename = [&](const char* who, const char* title) {
    EXPECT_EQ(as(who, "PUT", path, {{"title", title}}).status, 200) << who;
  };
  struct Case {
    const char* step;
    std::function<void()> act;
    std::int64_t member_told;
    std::int64_t owner_told;
  };
  const Case cases[] = {
      {"the owner renames it",
       [&] {
         as("owner", "PUT", path, {{"title", "Primeiro nome"}});
       },
       1, 0},
      {"and renames it again before it is read",
       [&] {
         as("owner", "PUT", path, {{"title", "Segundo nome"}});
       },
       0, 0},
      {"the member reads it, the owner renames again",
       [&] {
         // Marking all as read lifts the block that kept the second rename silent.
         as("member", "POST", "/api/notifications/verify-all");
         rename("owner", "Terceiro nome");
       },
       1, 0},
      // The member's earlier notice is still unread: only the owner hears of it.
      {"the manager changes it", [&] { rename("manager", "Quarto nome"); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const auto member_before = count_of("member", "card_updated");
    const auto owner_before = count_of("owner", "card_updated");
    // Runs between the two counts, so each case sees its own additions and not those of earlier
    // steps.
    c.act();
    EXPECT_EQ(count_of("member", "card_updated"), member_before + c.member_told);
    EXPECT_EQ(count_of("owner", "card_updated"), owner_before + c.owner_told);
  }
  // The manager's change is the last step, so the owner's newest notice must name the manager as
  // the actor.
  const json newest = list("owner")["data"][0];
  EXPECT_EQ(newest["context"]["type"], "card_updated");
  EXPECT_EQ(newest["context"]["name"], "Gabriela Gerente");
  EXPECT_EQ(newest["card_id"], card_id);
}

// Checks the same periods twice, once through in_period() on plain minutes and once through
// is_quiet() on preferences, so both must agree about the ends and about midnight.
TEST(QuietHours, PeriodsIncludingOvernightOnesContainTheirEnds) {
  struct Case {
    const char* start;
    const char* end;
    const char* at;
    bool inside;
  };
  // A start later than the end runs over midnight: 18:00 to 09:00 holds 23:00, 00:00 and 07:00 but
  // not 12:00. Both ends belong to the period, so 09:00 is inside and 09:01 outside. With start
  // and end equal it lasts that single minute, not the whole day.
  const Case cases[] = {
      {"18:00", "09:00", "23:00", true},  {"18:00", "09:00", "07:00", true},
      {"18:00", "09:00", "12:00", false}, {"18:00", "09:00", "18:00", true},
      {"18:00", "09:00", "09:00", true},  {"18:00", "09:00", "09:01", false},
      {"18:00", "09:00", "00:00", true},  {"09:00", "18:00", "12:00", true},
      {"09:00", "18:00", "08:59", false}, {"09:00", "18:00", "18:01", false},
      {"22:00", "22:00", "22:00", true},  {"22:00", "22:00", "22:01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "-" + c.end + " at " + c.at);
    // Dereferenced without a test, as every time in the table is well formed.
    const int at = *api::minutes_of_day(c.at);
    EXPECT_EQ(api::in_period(*api::minutes_of_day(c.start), *api::minutes_of_day(c.end), at),
              c.inside);
    const json prefs = {{"dnd_enabled", true}, {"dnd_start", c.start}, {"dnd_end", c.end}};
    // The 3 is the weekday of the moment; these preferences name no days, so it has no effect on
    // the result.
    EXPECT_EQ(api::is_quiet(prefs, {3, at}), c.inside);
    // The same period with the switch off is not quiet at any of these times.
    EXPECT_FALSE(api::is_quiet({{"dnd_enabled", false}, {"dnd_start", c.start}, {"dnd_end", c.end}},
                               {3, at}));
  }
  // Whole days, with or without a period.
  const json sundays = {{"dnd_enabled", true}, {"dnd_days", {"0"}}};
  // No start or end is given, so the day alone makes noon quiet. Days are texts in the preferences
  // and numbers in the moment, and "0" has to match 0.
  EXPECT_TRUE(api::is_quiet(sundays, {0, 12 * 60}));
  EXPECT_FALSE(api::is_quiet(sundays, {1, 12 * 60}));
  // Two digits on each side of a colon are required, with hours up to 23 and minutes up to 59.
  for (const char* bad : {"7:00", "24:00", "12:60", "12-00", "", "12:000"}) {
    EXPECT_FALSE(api::minutes_of_day(bad)) << bad;
  }
}

// Gives summary_due() the time of the last summary and the present, with no database involved.
TEST(SummarySchedule, SummariesAreDueAtTheirIntervalAndTimes) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  struct Case {
    const char* name;
    json prefs;
    std::int64_t last;
    std::int64_t now;
    bool due;
  };
  const std::int64_t nine = kMonday + 9 * kHour;
  // An interval counts as passed at exactly 30 minutes. A fixed or custom time makes a summary due
  // when it lies after the last one and not after now: a morning summary last sent at 05:00 is due
  // at 06:00, but one sent at 06:00 is not due at 11:00. The span may cross midnight, so 23:30 is
  // still found at 09:00 the next day.
  const Case cases[] = {
      {"interval not yet", {{"summary_interval", 30}}, nine, nine + 29 * 60, false},
      {"interval passed", {{"summary_interval", 30}}, nine, nine + 30 * 60, true},
      {"morning crossed",
       {{"summary_morning", true}},
       kMonday + 5 * kHour,
       kMonday + 6 * kHour,
       true},
      {"morning already sent",
       {{"summary_morning", true}},
       kMonday + 6 * kHour,
       kMonday + 11 * kHour,
       false},
      {"evening not yet", {{"summary_evening", true}}, nine, kMonday + 17 * kHour + 59 * 60, false},
      {"custom time crossed", {{"summary_times", {"09:30"}}}, nine, nine + 31 * 60, true},
      {"custom time yesterday",
       {{"summary_times", {"23:30"}}},
       kMonday - kHour,
       kMonday + 9 * kHour,
       true},
      {"nothing chosen", json::object(), nine, nine + 24 * kHour, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(api::summary_due(c.prefs, c.last, c.now), c.due) << c.name;
  }
}

// Moves one card's deadline into a known span and runs rounds at chosen offsets from the start:
// before it, past it, past it again, and then on a second application over the same data.
TEST_F(NotificationsTest, TheDeadlineWatchAnnouncesEachDeadlineOnceAcrossARestart) {
  std::int64_t card_id = 0;
  std::int64_t responsible = 0;
  // The real time is just the base; every round below is given its moment explicitly.
  const std::int64_t start = ::time(nullptr);
  {
    auto db = app->database().acquire();
    // The member must be a responsible of the card to be told of its deadline, and the card must
    // be placed somewhere.
    auto q = db->query(
        "SELECT c.id, r.user_id FROM cards c JOIN card_responsibles r ON r.card_id = c.id "
        "JOIN card_pivots p ON p.card_id = c.id WHERE r.user_id = ? ORDER BY c.id LIMIT 1",
        ids["member"]);
    ASSERT_TRUE(q->step());
    card_id = q->int64(0);
    responsible = q->int64(1);
    // The finished read is let go before the update runs on the same connection.
    q.reset();
    // Due ten minutes after the start, and with its conclusion cleared so that it counts as open.
    db->run("UPDATE cards SET due_date = ?, date_conclusion = NULL WHERE id = ?",
            store::due_date_text(start + 600), card_id);
  }
  ASSERT_EQ(responsible, ids["member"]);
  // Deadlines of this card only: other demo cards may fall due in the same span.
  const auto deadlines = [&] {
    const json page = list("member", "&per_page=100");
    return std::count_if(page["data"].begin(), page["data"].end(), [&](const json& n) {
      return n["context"]["type"] == "deadline_reached" && n["card_id"] == card_id;
    });
  };
  const std::int64_t before = deadlines();
  app->notification_scheduler().tick(start);  // the watch starts looking
  // The deadline is at 600, so a round that looks up to 300 must not announce it.
  app->notification_scheduler().tick(start + 300);
  EXPECT_EQ(deadlines(), before);
  // The span from 300 to 900 contains 600: one notice. The next span, 900 to 1200, has nothing
  // new.
  app->notification_scheduler().tick(start + 900);
  EXPECT_EQ(deadlines(), before + 1);
  app->notification_scheduler().tick(start + 1200);
  EXPECT_EQ(deadlines(), before + 1);

  // A restart, with a round that looks again at an earlier moment, and a later one.
  app.reset();
  // Built on the saved settings, so it opens the data the first application left, watermark
  // included.
  app = std::make_unique<Application>(settings);
  tokens["member"] = sign_in("membro@vorn.local");
  // 800 is before the stored 1200, so this round does nothing. The one at 2000 looks from 1200 on,
  // which leaves out the deadline at 600.
  app->notification_scheduler().tick(start + 800);
  app->notification_scheduler().tick(start + 2000);
  EXPECT_EQ(deadlines(), before + 1);
  // The watch's memory is what held: clearing the announced deadlines alone makes none again
  // (the moment looked at has passed), and a new due date is a new deadline.
  {
    auto db = app->database().acquire();
    db->run("UPDATE cards SET due_date = ? WHERE id = ?", store::due_date_text(start + 2500),
            card_id);
  }
  // The new date, 2500, lies between 2000 and 3000 and has no notice recorded, so the same card
  // and person are told a second time.
  app->notification_scheduler().tick(start + 3000);
  EXPECT_EQ(deadlines(), before + 2);
  const json newest = list("member", "&status=inbox")["data"][0];
  EXPECT_EQ(newest["context"]["type"], "deadline_reached");
  EXPECT_EQ(newest["card_id"], card_id);
  EXPECT_NE(newest["context"]["route"].get<std::string>().find("/t/"), std::string::npos);
}

// Saves the preferences in groups, reads the whole record back, and then sends bodies with one bad
// field each to see them refused without a trace.
TEST_F(NotificationsTest, PreferencesAreSavedByGroupAndCheckedField) {
  const Reply fresh =
      as("member", "GET", "/api/notification-preferences?enterprise_uuid=" + enterprise_uuid);
  ASSERT_EQ(fresh.status, 200) << fresh.raw.body;
  // Nothing was saved yet, so these are the defaults, with the account's own address for the mail.
  EXPECT_EQ(fresh.body["master_notifications_enabled"], true);
  EXPECT_EQ(fresh.body["email_task_limit"], 5);
  EXPECT_EQ(fresh.body["preferred_notification_email"], "membro@vorn.local");
  EXPECT_TRUE(fresh.body["summary_times"].is_null());

  // Each body holds some of the fields. The read after the last one must show them all, so a save
  // may not reset what it does not mention.
  const json groups[] = {
      {{"preferred_notification_email", " outro@exemplo.com "}, {"email_task_limit", 25}},
      {{"summary_interval", 60},
       {"summary_morning", true},
       {"summary_times", {"09:30", "09:30"}},
       {"summary_daily", true},
       {"summary_weekly", false},
       {"summary_overdue", true},
       {"summary_afternoon", false},
       {"summary_evening", false}},
      {{"dnd_enabled", true},
       {"dnd_start", "22:00"},
       {"dnd_end", "07:00"},
       {"dnd_days", {"0", "6"}}},
      {{"work_assigned_to_me", true},
       {"work_shared_with_me", false},
       {"work_deadline_reached", true},
       {"work_deadline_changed", false},
       {"work_completed", false}},
  };
  for (const auto& g : groups) {
    const Reply saved = as("member", "POST", "/api/notification-preferences", g);
    ASSERT_EQ(saved.status, 200) << saved.raw.body;
  }
  const json p = as("member", "GET", "/api/notification-preferences").body;
  // The blanks around the address are gone, and the repeated 09:30 below is kept once.
  EXPECT_EQ(p["preferred_notification_email"], "outro@exemplo.com");
  EXPECT_EQ(p["email_task_limit"], 25);
  EXPECT_EQ(p["summary_interval"], 60);
  EXPECT_EQ(p["summary_times"], json({"09:30"}));
  EXPECT_EQ(p["dnd_days"], json({"0", "6"}));
  EXPECT_EQ(p["work_assigned_to_me"], true);
  // This field was in none of the bodies and reads as false.
  EXPECT_EQ(p["collab_completed"], false);
  // Another organisation member's record is their own.
  EXPECT_EQ(as("manager", "GET", "/api/notification-preferences").body["email_task_limit"], 5);

  struct Bad {
    json body;
    const char* field;
  };
  // Each value breaks one rule: 7 is not an offered limit, "a@b" is no full address, 45 is no
  // accepted interval, "7:00" lacks a digit, 25:00 and day "7" are out of range, and "yes" is text
  // where a boolean is needed.
  for (const Bad& bad :
       {Bad{{{"email_task_limit", 7}}, "email_task_limit"},
        Bad{{{"preferred_notification_email", "a@b"}}, "preferred_notification_email"},
        Bad{{{"summary_interval", 45}}, "summary_interval"},
        Bad{{{"summary_times", {"7:00"}}}, "summary_times"},
        Bad{{{"dnd_start", "25:00"}}, "dnd_start"}, Bad{{{"dnd_days", {"7"}}}, "dnd_days"},
        Bad{{{"dnd_enabled", "yes"}}, "dnd_enabled"}}) {
    const Reply r = as("member", "POST", "/api/notification-preferences", bad.body);
    EXPECT_EQ(r.status, 422) << bad.body.dump();
    EXPECT_TRUE(r.body["errors"].contains(bad.field)) << r.raw.body;
  }
  // Nothing of a refused save was kept.
  EXPECT_EQ(as("member", "GET", "/api/notification-preferences").body, p);
  // An organisation that is not one of the caller's is answered as unknown.
  EXPECT_EQ(call("GET", "/api/notification-preferences", nullptr, tokens["member"],
                 {{"x-enterprise-id", "00000000-0000-0000-0000-000000000000"}})
                .status,
            404);
}

// Calls send_owed_mail() directly at four kinds of moments: inside the quiet period, just after
// it, in the round that sends the rest, and when nothing is owed.
TEST_F(NotificationsTest, OwedMailKeepsTheItemLimitAndWaitsOutQuietHours) {
  // Mail is wanted for changed details, which covers "card_updated", and not for assignments.
  ASSERT_EQ(as("member", "POST", "/api/notification-preferences",
               {{"work_assigned_to_me", false}, {"collab_details_changed", true}})
                .status,
            200);
  ASSERT_EQ(as("member", "POST", "/api/notification-preferences",
               {{"dnd_enabled", true}, {"dnd_start", "22:00"}, {"dnd_end", "07:00"}})
                .status,
            200);
  {
    auto db = app->database().acquire();
    const http::Request none;
    api::LiveEvents live(app->hub().registry(), none);
    // Seven are more than the default limit of 5, so the mail has to be split into 5 and 2.
    for (int i = 0; i < 7; ++i) {
      api::notify(*db, live,
                  {.user_id = ids["member"],
                   .actor_id = ids["owner"],
                   .enterprise_id = enterprise_id,
                   .type = "card_updated"});
    }
    // Not a kind the member asked mail for.
    api::notify(*db, live,
                {.user_id = ids["member"],
                 .actor_id = ids["owner"],
                 .enterprise_id = enterprise_id,
                 .type = "responsable_card"});
  }
  const std::string to = "membro@vorn.local";
  const std::int64_t night = kMonday + 23 * kHour;
  // Tuesday 07:01. The period contains its end, so 07:00 would still be quiet and this is the
  // first minute outside it.
  const std::int64_t morning = kMonday + 24 * kHour + 7 * kHour + 60;
  app->notification_scheduler().send_owed_mail(night);
  app->notification_scheduler().send_owed_mail(kMonday + 24 * kHour + 6 * kHour);
  // Both rounds, at 23:00 and at 06:00, fell in the quiet period and must have left everything
  // owed.
  EXPECT_EQ(mails_to(to), 0u);
  app->notification_scheduler().send_owed_mail(morning);
  ASSERT_EQ(mails_to(to), 1u);
  const std::string first = newest_mail_to(to);
  std::size_t items = 0;
  // The line break and dash before the title match item lines alone; searching on from `at + 1`
  // keeps one from being counted twice.
  for (auto at = first.find("\n- Card atualizado"); at != std::string::npos;
       at = first.find("\n- Card atualizado", at + 1)) {
    ++items;
  }
  EXPECT_EQ(items, 5u);
  // The two items over the limit go out in this round, and the one after it finds nothing left to
  // send.
  app->notification_scheduler().send_owed_mail(morning + 30);
  EXPECT_EQ(mails_to(to), 2u);
  app->notification_scheduler().send_owed_mail(morning + 60);
  EXPECT_EQ(mails_to(to), 2u);
  // The assignment was stored as a notification but must not appear in the mail.
  EXPECT_EQ(newest_mail_to(to).find("Responsável atribuído"), std::string::npos);
}

// Runs summary rounds at minutes counted from the start. The first one sends nothing and just sets
// the clock, so the first mail is expected 30 minutes later.
TEST_F(NotificationsTest, SummariesGoOutAtTheIntervalOutsideQuietHours) {
  ASSERT_EQ(as("owner", "POST", "/api/notification-preferences",
               {{"summary_interval", 30}, {"summary_overdue", true}})
                .status,
            200);
  const std::string to = "demo@vorn.local";
  auto& scheduler = app->notification_scheduler();
  const std::int64_t t0 = ::time(nullptr);
  scheduler.send_summaries(t0);  // the clock starts
  scheduler.send_summaries(t0 + 29 * 60);
  EXPECT_EQ(mails_to(to), 0u);
  // 29 minutes were too few; 30 are exactly the interval.
  scheduler.send_summaries(t0 + 30 * 60);
  ASSERT_EQ(mails_to(to), 1u);
  const std::string mail = newest_mail_to(to);
  EXPECT_NE(mail.find("Subject: Vorn: seu resumo de Vorn Demo"), std::string::npos) << mail;
  // This heading is written when a card is overdue, so the owner must have one in the demo data.
  EXPECT_NE(mail.find("Atrasados"), std::string::npos) << mail;
  // 15 minutes after the last summary, so nothing is due.
  scheduler.send_summaries(t0 + 45 * 60);
  EXPECT_EQ(mails_to(to), 1u);
  // A quiet period holds the next one back until it ends.
  const auto quiet_now = api::local_moment(t0 + 60 * 60).minute;
  // The hour wraps at 24, so a period close to midnight stays valid: minute 1445 becomes 00:05.
  const auto hhmm = [](int m) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", (m / 60) % 24, m % 60);
    return std::string(text);
  };
  ASSERT_EQ(
      as("owner", "POST", "/api/notification-preferences",
         {{"dnd_enabled", true}, {"dnd_start", hhmm(quiet_now)}, {"dnd_end", hhmm(quiet_now + 10)}})
          .status,
      200);
  // The interval has passed but the quiet period has just begun, so the summary waits.
  scheduler.send_summaries(t0 + 60 * 60);
  EXPECT_EQ(mails_to(to), 1u);
  // Twelve minutes in, past the ten-minute period. The held summary goes out now, as one mail.
  scheduler.send_summaries(t0 + 72 * 60);
  EXPECT_EQ(mails_to(to), 2u);
}

}  // namespace
}  // namespace vorn
