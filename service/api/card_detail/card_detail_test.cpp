// The card detail's requests through Application::handle: the whole card and its trail, the
// history, labels by right, the people a card can mention and the panel preferences.
#include <gtest/gtest.h>

#include <map>

#include "app/application_fixture.hpp"
#include "push/recording_subscriber.hpp"
#include "store/cards.hpp"
#include "store/environments.hpp"
#include "store/organisations.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// The demo owner; in the private environment "Alvo" a member with "edit" and one with "view"; a
// member of the organisation outside "Alvo"; and a user of another organisation.
class CardDetailTest : public testing::ApplicationFixture {
 protected:
  // The environment and its column are made through the API as the owner, while the memberships
  // are written straight to the store. The column needs the environment's id and the roles need
  // the user ids that come with signing in, so the order of the steps matters.
  void SetUp() override {
    ApplicationFixture::SetUp();
    if (HasFatalFailure()) return;
    tokens["owner"] = sign_in("demo@vorn.local");
    // A failed ASSERT inside the helper leaves only the helper; this wrapper ends SetUp as well,
    // before `demo["id"]` is read from an empty object.
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(tokens["owner"], demo));
    demo_id = demo["id"];
    const Reply made =
        as("owner", "POST", "/api/environment",
           {{"name", "Alvo"}, {"enterprise_id", demo_id}, {"permission", "private"}});
    ASSERT_EQ(made.status, 201) << made.raw.body;
    target = made.body["environment"];
    const Reply col = as("owner", "POST", "/api/pipeline",
                         {{"name", "A fazer"}, {"environment_id", target["id"]}});
    ASSERT_EQ(col.status, 201);
    column = col.body["pipeline"];
    auto db = app->database().acquire();
    // No role means a member of the organisation without a membership in "Alvo", which is how
    // "stranger" differs from the other two.
    for (const auto& [who, role] : std::map<std::string, std::optional<store::EnvironmentRole>>{
             {"editor", store::EnvironmentRole::kEdit},
             {"viewer", store::EnvironmentRole::kView},
             {"stranger", std::nullopt}}) {
      sign_up(who, who + "@example.com");
      tokens[who] = sign_in(who + "@example.com");
      // The three join the organisation as plain members, so what they may do in "Alvo" depends on
      // the environment role alone; a manager would hold every right there.
      store::OrganisationRepository(*db).set_member(demo_id, user_ids[tokens[who]],
                                                    store::Role::kMember);
      if (role)
        store::EnvironmentRepository(*db).set_member(target["id"], user_ids[tokens[who]], *role);
    }
    sign_up("Olga Outsider", "olga@example.com");
    tokens["outsider"] = sign_in("olga@example.com");
    // The outsider heads an organisation of their own, so the refusals below do not come from
    // belonging to none.
    ASSERT_EQ(call("POST", "/api/enterprise", {{"name", "Outra"}, {"is_new_enterprise", true}},
                   tokens["outsider"])
                  .status,
              201);
  }

  // Sends a request as the named caller, with the demo organisation selected by its uuid in
  // `x-enterprise-id`. The outsider goes without that header. Headers given by a test are kept and
  // the organisation is added after them.
  Reply as(const std::string& who, const std::string& method, const std::string& path,
           const json& body = nullptr, Headers headers = {}) {
    if (who != "outsider") headers.emplace_back("x-enterprise-id", demo["uuid"].get<std::string>());
    return call(method, path, body, tokens[who], std::move(headers));
  }
  // Creates the card as the owner. Without a parent it goes into the "A fazer" column of "Alvo";
  // with `parent_card_id` neither column nor environment is sent, and the card is shown where its
  // parent is. A helper that returns a value cannot use ASSERT, so a failure here is reported but
  // the test goes on.
  json make_card(const std::string& title, json extra = json::object()) {
    extra["title"] = title;
    if (!extra.contains("parent_card_id")) {
      extra["pipeline_id"] = column["id"];
      extra["environment_id"] = target["id"];
    }
    const Reply r = as("owner", "POST", "/api/card", extra);
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["card"];
  }
  // The label belongs to "Alvo", so it fits the cards `make_card` places there.
  json make_label(const std::string& name) {
    const Reply r =
        as("owner", "POST", "/api/label-card",
           {{"name", name}, {"color", "#d32f2f"}, {"environment_id", target["id"]}, {"sort", 0}});
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["tag"];
  }
  // Read as the owner and newest first, so entry 0 is the latest change.
  json history(const json& card) {
    return as("owner", "GET", "/api/card/" + card["uuid"].get<std::string>() + "/history")
        .body["history"];
  }
  // Reads the first column of the first row directly from the database, so a check does not rely
  // on the API it is testing. A query without rows gives -1, which cannot pass for an expected
  // count of 0 or 1. It also serves to fetch a single id.
  std::int64_t count(const std::string& sql) {
    auto db = app->database().acquire();
    auto q = db->query(sql);
    return q->step() ? q->int64(0) : -1;
  }

  // Indexing with a name that was never signed in inserts an empty token instead of failing, so a
  // misspelt caller shows up only as an unexpected status.
  std::map<std::string, std::string> tokens;
  json demo;
  std::int64_t demo_id = 0;
  json target, column;
};

TEST_F(CardDetailTest, DetailCarriesTheWholeCardItsFieldsAndItsTrail) {
  const json parent = make_card("Lançamento", {{"priority", "Alta"}});
  const json child = make_card("Revisar texto", {{"parent_card_id", parent["id"]}});
  // An untitled child marked as a checklist item, next to the ordinary subtask above; the two are
  // counted apart below.
  make_card("", {{"parent_card_id", parent["id"]}, {"checklist", 1}});
  const std::string uuid = parent["uuid"];

  const Reply r = as("viewer", "GET", "/api/card/v2/" + uuid);
  ASSERT_EQ(r.status, 200) << r.raw.body;
  const json card = r.body["card"];
  EXPECT_EQ(card["title"], "Lançamento");
  // `contains` is also true for a null value, so this loop fixes the shape of the record and not
  // its contents.
  for (const char* field :
       {"id", "uuid", "private", "user_id", "content", "email", "phone", "description", "priority",
        "date", "due_date", "date_conclusion", "progress", "created_at", "updated_at",
        "parent_card_id", "responsable", "label_cards_active"})
    EXPECT_TRUE(card.contains(field)) << field;
  // The parent has two children: "Revisar texto" counts as the subtask and the untitled one as the
  // checklist item, giving 1 and 1 rather than 2 in either.
  EXPECT_EQ(card["subtasks_count"], 1);
  EXPECT_EQ(card["checklist_subtasks_count"], 1);
  EXPECT_EQ(card["comments_count"], 0);
  EXPECT_EQ(card["notes_count"], 0);
  // The filtered list keeps the placements whose environment the caller sees; the card has a
  // single one, in "Alvo".
  ASSERT_EQ(card["card_pivots_filtered"].size(), 1u);
  EXPECT_EQ(card["card_pivots_filtered"][0]["environment_id"], target["id"]);
  EXPECT_EQ(card["card_pivots_filtered"][0]["column"]["id"], column["id"]);
  for (const char* list : {"environment_inputs", "content_inputs", "files"})
    EXPECT_TRUE(r.body[list].is_array()) << list;
  // The trail of a top-level card: only where it is shown.
  ASSERT_EQ(r.body["breadcrumb"].size(), 1u);
  EXPECT_EQ(r.body["breadcrumb"][0]["name"], "Alvo");

  // A subtask: its placement is its parent's, and its trail names the parent by uuid.
  const Reply sub = as("viewer", "GET", "/api/card/v2/" + child["uuid"].get<std::string>());
  ASSERT_EQ(sub.status, 200);
  EXPECT_EQ(sub.body["card"]["card_pivots_filtered"][0]["environment_id"], target["id"]);
  // Entry 0 is the environment and entry 1 the parent. The subtask itself is not part of its own
  // trail.
  ASSERT_EQ(sub.body["breadcrumb"].size(), 2u);
  EXPECT_EQ(sub.body["breadcrumb"][1]["uuid"], uuid);
  EXPECT_EQ(sub.body["breadcrumb"][1]["title"], "Lançamento");

  // Who may not see it, and what is not a card, get 404 alike.
  EXPECT_EQ(as("stranger", "GET", "/api/card/v2/" + uuid).status, 404);
  EXPECT_EQ(as("outsider", "GET", "/api/card/v2/" + uuid).status, 404);
  EXPECT_EQ(as("owner", "GET", "/api/card/v2/00000000-0000-0000-0000-000000000000").status, 404);
  // Text that is neither a number nor a uuid leaves the id at 0 in `card_of_path`, and goes
  // through the same `require_card` as any other card.
  EXPECT_EQ(as("owner", "GET", "/api/card/v2/not-a-card").status, 404);
}

// Reads the right the detail announces and then tries a rename as the same caller, so the two
// cannot drift apart: `permission_of` computes the first, and the write does its own check.
TEST_F(CardDetailTest, DetailTellsTheCallersRightOnTheCardAsTheWritesApplyIt) {
  const json card = make_card("Com direitos");
  const std::string path = "/api/card/v2/" + card["uuid"].get<std::string>();
  tokens["manager"] = sign_in("gerente@vorn.local");
  struct Case {
    std::string who;
    int status;
    const char* right;  // the detail's `permission.role_environment`
    int rename;         // what a rename by the same caller answers
  };
  // The manager was never added to "Alvo": the organisation's heads hold every right.
  for (const Case& c : {Case{"owner", 200, "owner", 200}, Case{"manager", 200, "owner", 200},
                        Case{"editor", 200, "edit", 200}, Case{"viewer", 200, "view", 403},
                        Case{"stranger", 404, "", 404}, Case{"outsider", 404, "", 404}}) {
    SCOPED_TRACE(c.who);
    const Reply r = as(c.who, "GET", path);
    ASSERT_EQ(r.status, c.status) << r.raw.body;
    if (c.status == 200) {
      // Compared only for callers who get the card; the empty `right` of the refused ones is never
      // looked at.
      EXPECT_EQ(r.body["permission"]["role_environment"], c.right);
      // With one placement there is one environment that can give the right, even to the manager,
      // who has no membership in it.
      EXPECT_EQ(r.body["permission"]["environment_id"], target["id"]);
    }
    // The rename goes by numeric id while the detail goes by uuid. Each successful rename changes
    // the title for the callers after it, which does no harm because only the permission is
    // compared.
    EXPECT_EQ(
        as(c.who, "PUT", "/api/card/" + card["id"].dump(), {{"title", "Por " + c.who}}).status,
        c.rename);
  }

  // Placed also where the viewer may edit: the better right counts, from that environment.
  const Reply other =
      as("owner", "POST", "/api/environment",
         {{"name", "Outro"}, {"enterprise_id", demo_id}, {"permission", "private"}});
  ASSERT_EQ(other.status, 201);
  const Reply col = as("owner", "POST", "/api/pipeline",
                       {{"name", "Fila"}, {"environment_id", other.body["environment"]["id"]}});
  ASSERT_EQ(col.status, 201);
  {
    // The memberships and the second placement are written to the store directly. The block gives
    // the connection back before the next request.
    auto db = app->database().acquire();
    store::EnvironmentRepository(*db).set_member(
        other.body["environment"]["id"], user_ids[tokens["viewer"]], store::EnvironmentRole::kEdit);
    store::CardRepository(*db).place(card["id"], other.body["environment"]["id"],
                                     col.body["pipeline"]["id"], 0, target["id"]);
  }
  const Reply both = as("viewer", "GET", path);
  ASSERT_EQ(both.status, 200);
  // `permission_of` starts from the first environment and replaces it only by a strictly higher
  // right. The viewer has "view" in "Alvo" and "edit" in "Outro", so "edit" wins whichever
  // placement comes first, and the id is that of "Outro".
  EXPECT_EQ(both.body["permission"]["role_environment"], "edit");
  EXPECT_EQ(both.body["permission"]["environment_id"], other.body["environment"]["id"]);
  // The same caller got 403 for this rename in the table above; the second placement is what
  // changes the answer.
  EXPECT_EQ(as("viewer", "PUT", "/api/card/" + card["id"].dump(), {{"title", "Pelo outro"}}).status,
            200);

  // A private card: its owner's, in no environment.
  const Reply mine = as("editor", "POST", "/api/card/create-private-card",
                        {{"title", "Só minha"}, {"enterprise_id", demo_id}});
  ASSERT_EQ(mine.status, 201) << mine.raw.body;
  const Reply own =
      as("editor", "GET", "/api/card/v2/" + mine.body["card"]["uuid"].get<std::string>());
  ASSERT_EQ(own.status, 200);
  // For the owner of a private card `permission_of` answers before looking at environments, so the
  // right is "owner" and the environment null.
  EXPECT_EQ(own.body["permission"]["role_environment"], "owner");
  EXPECT_TRUE(own.body["permission"]["environment_id"].is_null());
}

TEST_F(CardDetailTest, HistoryIsNewestFirstWithWhatItsWordingNeeds) {
  const json card = make_card("Contrato");
  ASSERT_EQ(
      as("owner", "PUT", "/api/card/" + card["id"].dump(), {{"title", "Contrato assinado"}}).status,
      200);
  const std::string uuid = card["uuid"];
  // The path's uuid may come URL-encoded.
  std::string encoded = uuid;
  // Every "-" becomes "%2D", so "ab-cd" turns into "ab%2Dcd". The search resumes where the
  // replacement begins, and since that text holds no hyphen the loop moves on and ends.
  // `card_of_path` decodes the text before testing whether it is a uuid.
  for (std::size_t at = encoded.find('-'); at != std::string::npos; at = encoded.find('-', at))
    encoded.replace(at, 1, "%2D");
  const Reply r = as("viewer", "GET", "/api/card/" + encoded + "/history");
  ASSERT_EQ(r.status, 200) << r.raw.body;
  const json lines = r.body["history"];
  // Creation and rename give at least two lines. More may lie between them, so the test looks at
  // the first, the second and the last instead of fixing the number.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]["type"], "alter");
  EXPECT_EQ(lines[0]["field"], "title");
  EXPECT_EQ(lines[0]["old_value"], "Contrato");
  EXPECT_EQ(lines[0]["new_value"], "Contrato assinado");
  // The reader is the viewer, but the line names the owner, who made the rename.
  EXPECT_EQ(lines[0]["user"]["name"], "Demo Vorn");
  EXPECT_EQ(lines.back()["type"], "created");
  // The handler reverses the store's order, so ids must not grow from one line to the next.
  EXPECT_GE(lines[0]["id"].get<std::int64_t>(), lines[1]["id"].get<std::int64_t>());
  EXPECT_EQ(as("outsider", "GET", "/api/card/" + uuid + "/history").status, 404);
  EXPECT_EQ(as("stranger", "GET", "/api/card/" + uuid + "/history").status, 404);
}

TEST_F(CardDetailTest, LabelRequestsFollowTheCallersRight) {
  const json card = make_card("Etiquetada");
  struct Case {
    std::string who;
    // 403 tells callers inside the organisation that they lack the right, while 404 hides the
    // environment from the outsider.
    int read, write;  // expected status of a read, of a change (success: 2xx)
  };
  const std::vector<Case> cases = {{"owner", 200, 200},
                                   {"editor", 200, 200},
                                   {"viewer", 200, 403},
                                   {"stranger", 403, 403},
                                   {"outsider", 404, 404}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    // A new label for each caller, named after them, so that one caller's deletion does not affect
    // the next and the counts below can pick out their attempts.
    const json label = make_label("L-" + c.who);
    const std::string id = label["id"].dump();
    // An expected 200 accepts 201 as well, because creating and switching on answer 201 while
    // reading, renaming and deleting answer 200. Refusals must match exactly.
    const auto ok = [&](const Reply& r, int expected) {
      if (expected == 200)
        EXPECT_TRUE(r.status == 200 || r.status == 201) << r.status << " " << r.raw.body;
      else
        EXPECT_EQ(r.status, expected) << r.raw.body;
    };
    ok(as(c.who, "GET", "/api/labels-card/" + target["id"].dump()), c.read);
    ok(as(c.who, "POST", "/api/label-card",
          {{"name", "Nova " + c.who}, {"color", "#1976d2"}, {"environment_id", target["id"]}}),
       c.write);
    ok(as(c.who, "PUT", "/api/label-card/" + id,
          {{"name", "Renomeada " + c.who}, {"color", "#388e3c"}, {"environment_id", target["id"]}}),
       c.write);
    const Reply on = as(c.who, "POST", "/api/label-card-active",
                        {{"label_card_id", label["id"]}, {"card_id", card["id"]}, {"active", 1}});
    // The card is unknown to who may not see it.
    ok(on, c.write == 404 || c.read != 200 ? 404 : c.write);
    // Refused callers change nothing: the label keeps its name and is not on the card.
    if (c.write != 200) {
      // The label still has its first name, so the refused rename left it alone.
      EXPECT_EQ(count("SELECT COUNT(*) FROM labels WHERE name = 'L-" + c.who + "'"), 1);
      // Both refused attempts would leave a name ending in the caller, such as "Nova viewer" or
      // "Renomeada viewer". The pattern finds either one, and the second condition sets aside the
      // label "L-viewer" itself.
      EXPECT_EQ(count("SELECT COUNT(*) FROM labels WHERE name LIKE '%" + c.who +
                      "' AND name <> 'L-" + c.who + "'"),
                0);
      EXPECT_EQ(count("SELECT COUNT(*) FROM card_labels WHERE label_id = " + id), 0);
      // The refused caller could not put the label on the card, so the owner does it; otherwise
      // the removal below would have no association to be refused on. Leaving out `active` counts
      // as switching on.
      ASSERT_EQ(as("owner", "POST", "/api/label-card-active",
                   {{"label_card_id", label["id"]}, {"card_id", card["id"]}})
                    .status,
                201);
    }
    // The label is on one card at most, so this finds the single association, made either by the
    // caller or by the owner just above.
    const std::int64_t association = count("SELECT id FROM card_labels WHERE label_id = " + id);
    // The condition gives 404 to those who may not see the card and the write status to the rest:
    // the viewer (200, 403) gets 403, the stranger (403, 403) gets 404 and the editor (200, 200)
    // succeeds.
    ok(as(c.who, "DELETE", "/api/label-card-active/" + std::to_string(association)),
       c.write == 404 || c.read != 200 ? 404 : c.write);
    ok(as(c.who, "DELETE", "/api/label-card/" + id), c.write);
    // Counted by id, so a rename cannot hide the label: it is gone after an allowed deletion and
    // still there after a refused one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM labels WHERE id = " + id), c.write == 200 ? 0 : 1);
  }
}

TEST_F(CardDetailTest, LabelChangesWriteHistoryAndReachOtherWindows) {
  const json card = make_card("Campanha");
  const json label = make_label("Urgente");
  // Stands in for another open window. It is subscribed directly in the hub's registry, before the
  // first change, so that it receives the frames the change sends without going through channel
  // authorisation.
  auto watcher = std::make_shared<push::RecordingSubscriber>("2.2");
  app->hub().registry().subscribe(
      "private-enterprise." + std::to_string(demo_id) + ".environment." + target["id"].dump(),
      watcher);

  // The same body is sent three times: the first switches the label on, the second finds it on
  // already, and the last comes after its removal.
  const json on = {{"label_card_id", label["id"]}, {"card_id", card["id"]}, {"active", 1}};
  const Reply first = as("editor", "POST", "/api/label-card-active", on);
  ASSERT_EQ(first.status, 201) << first.raw.body;
  // Switching it on again keeps one association and writes nothing more.
  EXPECT_EQ(as("editor", "POST", "/api/label-card-active", on).status, 200);
  const json labels = first.body["card"]["label_cards_active"];
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]["label_card"]["name"], "Urgente");
  json lines = history(card);
  EXPECT_EQ(lines[0]["type"], "add");
  EXPECT_EQ(lines[0]["field"], "label");
  EXPECT_EQ(lines[0]["new_value"], "Urgente");
  EXPECT_TRUE(lines[0]["old_value"].is_null());
  // The line under the newest one is not about a label, which shows that the second switch-on
  // wrote nothing.
  EXPECT_NE(lines[1]["field"], "label");

  // Keeps the last frame of each event name. The `data` of a frame is JSON held in a string, so it
  // has to be parsed separately.
  std::map<std::string, json> seen;
  for (const auto& f : watcher->frames)
    seen[f["event"]] = json::parse(f["data"].get<std::string>());
  ASSERT_TRUE(seen.contains("card.updated"));
  // The event carries the user who made the change, here the editor and not the card's creator.
  EXPECT_EQ(seen["card.updated"]["actor_id"], user_ids[tokens["editor"]]);
  EXPECT_EQ(seen["card.updated"]["card"]["label_cards_active"][0]["label_card_id"], label["id"]);
  ASSERT_TRUE(seen.contains("card.history_appended"));
  EXPECT_EQ(seen["card.history_appended"]["entry"]["field"], "label");

  // Switching it off removes the association only; the label stays in the environment.
  const Reply off = as("editor", "DELETE", "/api/label-card-active/" + labels[0]["id"].dump());
  ASSERT_EQ(off.status, 200) << off.raw.body;
  EXPECT_TRUE(off.body["card"]["label_cards_active"].empty());
  // The environment's list still has its one label, though no card carries it now.
  EXPECT_EQ(as("editor", "GET", "/api/labels-card/" + target["id"].dump()).body["tags"].size(), 1u);
  lines = history(card);
  EXPECT_EQ(lines[0]["type"], "remove");
  EXPECT_EQ(lines[0]["old_value"], "Urgente");
  EXPECT_TRUE(lines[0]["new_value"].is_null());
  // The association is already gone, so removing it again answers 404 and not a repeated success.
  EXPECT_EQ(as("editor", "DELETE", "/api/label-card-active/" + labels[0]["id"].dump()).status, 404);

  // Deleting a label takes it off every card, each with its history line.
  ASSERT_EQ(as("editor", "POST", "/api/label-card-active", on).status, 201);
  ASSERT_EQ(as("editor", "DELETE", "/api/label-card/" + label["id"].dump()).status, 200);
  lines = history(card);
  // Before the deletion the newest line was the "add" of the switch-on just above, so a "remove"
  // on top can only come from deleting the label.
  EXPECT_EQ(lines[0]["type"], "remove");
  EXPECT_EQ(lines[0]["field"], "label");
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_labels WHERE card_id = " + card["id"].dump()), 0);
}

TEST_F(CardDetailTest, BadLabelInputIsRefusedAndChangesNothing) {
  const json card = make_card("Intacta");
  const json label = make_label("Base");
  Reply other_env = as("owner", "POST", "/api/environment",
                       {{"name", "Outro"}, {"enterprise_id", demo_id}, {"permission", "public"}});
  ASSERT_EQ(other_env.status, 201);
  // Sent without a colour and accepted, so in the table below "no environment" and "rename blank"
  // fail for their named reason and not for the missing colour.
  const Reply foreign =
      as("owner", "POST", "/api/label-card",
         {{"name", "Alheia"}, {"environment_id", other_env.body["environment"]["id"]}});
  ASSERT_EQ(foreign.status, 201);
  struct Case {
    const char* what;
    std::string method, path;
    json body;
    int status;
  };
  // An unknown id in the path answers 404, but an unknown label in the body answers 422, just like
  // a label of another environment. An unknown card in the body is 404, the same answer as for a
  // card the caller may not see.
  const std::vector<Case> cases = {
      {"blank name",
       "POST",
       "/api/label-card",
       {{"name", "  "}, {"environment_id", target["id"]}},
       422},
      {"long name",
       "POST",
       "/api/label-card",
       {{"name", std::string(256, 'a')}, {"environment_id", target["id"]}},
       422},
      {"bad colour",
       "POST",
       "/api/label-card",
       {{"name", "x"}, {"color", "red"}, {"environment_id", target["id"]}},
       422},
      {"no environment", "POST", "/api/label-card", {{"name", "x"}}, 422},
      {"rename blank", "PUT", "/api/label-card/" + label["id"].dump(), {{"name", ""}}, 422},
      {"rename elsewhere",
       "PUT",
       "/api/label-card/" + label["id"].dump(),
       {{"name", "y"}, {"environment_id", other_env.body["environment"]["id"]}},
       422},
      {"unknown label", "PUT", "/api/label-card/999999", {{"name", "y"}}, 404},
      {"label of another environment",
       "POST",
       "/api/label-card-active",
       {{"label_card_id", foreign.body["tag"]["id"]}, {"card_id", card["id"]}},
       422},
      {"unknown label on",
       "POST",
       "/api/label-card-active",
       {{"label_card_id", 999999}, {"card_id", card["id"]}},
       422},
      {"unknown card",
       "POST",
       "/api/label-card-active",
       {{"label_card_id", label["id"]}, {"card_id", 999999}},
       404},
  };
  for (const auto& c : cases) {
    const Reply r = as("owner", c.method, c.path, c.body);
    EXPECT_EQ(r.status, c.status) << c.what << " " << r.raw.body;
  }
  // Together the two label counts rule out both kinds of change: "Alvo" still has one label, so
  // nothing was created, and it is still called "Base", so nothing was renamed. "Alheia" belongs
  // to "Outro" and is not counted here.
  EXPECT_EQ(count("SELECT COUNT(*) FROM labels WHERE environment_id = " + target["id"].dump()), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM labels WHERE name = 'Base'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_labels WHERE card_id = " + card["id"].dump()), 0);
}

TEST_F(CardDetailTest, MentionableUsersAreThoseWhoSeeTheEnvironment) {
  const Reply r =
      as("viewer", "GET", "/api/environment/" + target["id"].dump() + "/mentionable-users");
  ASSERT_EQ(r.status, 200) << r.raw.body;
  std::set<std::string> names;
  // Compares display names. `SetUp` signs the members up under their short names, which is why
  // "editor" and "viewer" appear as such.
  for (const auto& u : r.body["users"]) names.insert(u["name"].get<std::string>());
  // The owner and the manager see every environment; "stranger" is outside this private one.
  EXPECT_TRUE(names.contains("Demo Vorn"));
  EXPECT_TRUE(names.contains("editor"));
  EXPECT_TRUE(names.contains("viewer"));
  EXPECT_FALSE(names.contains("stranger"));
  EXPECT_FALSE(names.contains("Olga Outsider"));
  EXPECT_EQ(as("outsider", "GET", "/api/environment/" + target["id"].dump() + "/mentionable-users")
                .status,
            404);
}

TEST_F(CardDetailTest, PanelPreferencesTakeTheWrappedAndTheBareBody) {
  // The environment can be named by uuid in this header or by `environment_id` in the body; both
  // ways are used below.
  const Headers scope = {{"x-environment-id", target["uuid"].get<std::string>()}};
  EXPECT_EQ(as("viewer", "PUT", "/api/environment/preferences",
               {{"body", {{"card_painel_size", "modal"}}}}, scope)
                .status,
            200);
  // Reads the size back through the environment itself, as the given user, so it shows what that
  // user's panel gets and not just what the change answered.
  auto size_seen = [&](const std::string& who) {
    return as(who, "GET", "/api/environment/" + target["uuid"].get<std::string>() + "/uuid")
        .body["environment"]["card_painel_size"];
  };
  EXPECT_EQ(size_seen("viewer"), "modal");
  // The bare form: the fields sit at the top level and the environment comes by id, with no scope
  // header.
  EXPECT_EQ(as("viewer", "PUT", "/api/environment/preferences",
               {{"card_painel_size", "full"}, {"environment_id", target["id"]}})
                .status,
            200);
  EXPECT_EQ(size_seen("viewer"), "full");
  EXPECT_NE(size_seen("editor"), "full");  // each user's own
  EXPECT_EQ(as("viewer", "PUT", "/api/environment/preferences",
               {{"body", {{"card_painel_size", "huge"}}}}, scope)
                .status,
            422);
  // The refused "huge" leaves the last accepted size in place.
  EXPECT_EQ(size_seen("viewer"), "full");
  EXPECT_EQ(as("stranger", "PUT", "/api/environment/preferences",
               {{"body", {{"card_painel_size", "modal"}}}}, scope)
                .status,
            403);
  EXPECT_EQ(as("outsider", "PUT", "/api/environment/preferences",
               {{"body", {{"card_painel_size", "modal"}}}}, scope)
                .status,
            404);

  // The editor has saved nothing for the organisation yet, so the four areas show the default,
  // "sidebar".
  const Reply fresh = as("editor", "GET", "/api/enterprise/preferences");
  ASSERT_EQ(fresh.status, 200) << fresh.raw.body;
  for (const char* area : {"my_calendar_style", "my_tasks_style", "my_notes_style", "chats_style"})
    EXPECT_EQ(fresh.body[area]["card_painel_size"], "sidebar") << area;
  // The whole map, wrapped; then one area bare: the others are kept.
  json map = fresh.body["preferences"];
  // Starts from the map just read and changes one area, so the other areas are sent back as they
  // were.
  map["chats_style"]["card_painel_size"] = "modal";
  ASSERT_EQ(as("editor", "PUT", "/api/enterprise/preferences", {{"body", map}}).status, 200);
  ASSERT_EQ(as("editor", "PUT", "/api/enterprise/preferences",
               {{"my_notes_style", {{"card_painel_size", "full"}}}})
                .status,
            200);
  const Reply after = as("editor", "GET", "/api/enterprise/preferences");
  // Each area shows a different source: "modal" from the whole map, "full" from the single area
  // sent after it, and the default for the one nobody changed.
  EXPECT_EQ(after.body["chats_style"]["card_painel_size"], "modal");
  EXPECT_EQ(after.body["my_notes_style"]["card_painel_size"], "full");
  EXPECT_EQ(after.body["my_tasks_style"]["card_painel_size"], "sidebar");
  // A bad size refuses the whole request.
  EXPECT_EQ(as("editor", "PUT", "/api/enterprise/preferences",
               {{"body",
                 {{"chats_style", {{"card_painel_size", "sidebar"}}},
                  {"my_tasks_style", {{"card_painel_size", "tiny"}}}}}})
                .status,
            422);
  // "sidebar" for this area was valid, but it came with the bad "tiny"; the value from before
  // shows that the good half was not saved.
  EXPECT_EQ(
      as("editor", "GET", "/api/enterprise/preferences").body["chats_style"]["card_painel_size"],
      "modal");
  // Each user's own.
  EXPECT_EQ(
      as("viewer", "GET", "/api/enterprise/preferences").body["chats_style"]["card_painel_size"],
      "sidebar");
}

}  // namespace
}  // namespace vorn
