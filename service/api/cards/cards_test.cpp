// Card requests through Application::handle: creating, changing, ordering, deleting and moving
// cards, who may do each, and that a refused or invalid request changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "app/application_fixture.hpp"
#include "push/recording_subscriber.hpp"
#include "store/environments.hpp"
#include "store/organisations.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// The demo organisation's owner; members with "edit" and "view" in the environment "Alvo"; a
// member of another organisation.
class CardsTest : public testing::ApplicationFixture {
 protected:
  // Builds the shared setting in dependency order: the owner signs in, the organisation is read,
  // then come environments, columns and the other users. A fatal failure inside a called function
  // only leaves that function, so `HasFatalFailure` and `ASSERT_NO_FATAL_FAILURE` are needed to
  // stop here as well.
  void SetUp() override {
    ApplicationFixture::SetUp();
    if (HasFatalFailure()) return;
    tokens["owner"] = sign_in("demo@vorn.local");
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(tokens["owner"], demo));
    demo_id = demo["id"];
    target = make_environment("Alvo");
    other = make_environment("Outro");
    column = make_column(target, "A fazer");
    second_column = make_column(target, "Feito");
    other_column = make_column(other, "Entrada");
    auto db = app->database().acquire();
    // The map key serves as user name, mail name and key in `tokens`. Each of the two users gets
    // the same role in both environments, so a test that moves cards between them meets equal
    // rights at either end.
    for (const auto& [who, role] :
         std::map<std::string, store::EnvironmentRole>{{"editor", store::EnvironmentRole::kEdit},
                                                       {"viewer", store::EnvironmentRole::kView}}) {
      sign_up(who, who + "@example.com");
      tokens[who] = sign_in(who + "@example.com");
      // `user_ids` is looked up by token, so the sign-in has to come first. Memberships are
      // written through the repositories rather than by request, which keeps the setup independent
      // of the member routes.
      store::OrganisationRepository(*db).set_member(demo_id, user_ids[tokens[who]],
                                                    store::Role::kMember);
      store::EnvironmentRepository(*db).set_member(target["id"], user_ids[tokens[who]], role);
      store::EnvironmentRepository(*db).set_member(other["id"], user_ids[tokens[who]], role);
    }
    sign_up("Olga Outsider", "olga@example.com");
    tokens["outsider"] = sign_in("olga@example.com");
    // The outsider gets an organisation of their own. Refusals in the tests then come from
    // belonging elsewhere and not from belonging nowhere.
    ASSERT_EQ(call("POST", "/api/enterprise", {{"name", "Outra"}, {"is_new_enterprise", true}},
                   tokens["outsider"])
                  .status,
              201);
  }

  json make_environment(const std::string& name) {
    const Reply r = as("owner", "POST", "/api/environment",
                       {{"name", name}, {"enterprise_id", demo_id}, {"permission", "private"}});
    // `EXPECT` and not `ASSERT`, here and in the other helpers that return a value: a fatal
    // assertion returns without one and compiles only in void functions.
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["environment"];
  }
  json make_column(const json& environment, const std::string& name) {
    const Reply r = as("owner", "POST", "/api/pipeline",
                       {{"name", name}, {"environment_id", environment["id"]}});
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["pipeline"];
  }
  // A card created by the owner at the end of `in` (the first column by default).
  json make_card(const std::string& title, json extra = json::object(), json in = nullptr) {
    // The default is null because a default argument cannot name the member `column`; it is put in
    // here instead.
    if (in.is_null()) in = column;
    extra["title"] = title;
    extra["pipeline_id"] = in["id"];
    extra["environment_id"] = in["environment_id"];
    const Reply r = as("owner", "POST", "/api/card", extra);
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["card"];
  }
  // Reads the card as the owner without checking the status, so a refused read appears as null in
  // the caller's comparison.
  json card(std::int64_t id) {
    return as("owner", "GET", "/api/card/" + std::to_string(id)).body["card"];
  }
  // Titles of a column's first page, in order.
  std::vector<std::string> column_titles(const json& pipeline) {
    // Asks the database directly, so the order checked is the stored one and not what some board
    // request makes of it. `p.id` settles equal `sort_card` values, and cards in the trash are
    // left out.
    std::vector<std::string> titles;
    auto db = app->database().acquire();
    auto q = db->query(
        "SELECT c.title FROM card_pivots p JOIN cards c ON c.id = p.card_id WHERE p.pipeline_id = "
        "? "
        "AND c.deleted_at IS NULL ORDER BY p.sort_card, p.id",
        pipeline["id"].get<std::int64_t>());
    while (q->step()) titles.push_back(q->text(0));
    return titles;
  }

  // Sends the demo organisation's id for every caller, the outsider included, so the outsider
  // really does ask for this organisation's data. `headers` is taken by value because the id is
  // appended to it.
  Reply as(const std::string& who, const std::string& method, const std::string& path,
           const json& body = nullptr, Headers headers = {}) {
    headers.emplace_back("x-enterprise-id", demo["uuid"].get<std::string>());
    return call(method, path, body, tokens[who], std::move(headers));
  }

  // Keyed by "owner", "editor", "viewer" and "outsider". A name not in the map would insert an
  // empty token instead of failing, so the keys have to be spelled exactly.
  std::map<std::string, std::string> tokens;
  json demo;
  std::int64_t demo_id = 0;
  // `column` and `second_column` belong to `target`, and `other_column` belongs to `other`; the
  // tests for wrong columns and for moves rely on that split.
  json target, other, column, second_column, other_column;
};

// Goes through the ways a card comes into being: in a column with `top`, as a checklist item, as a
// subtask, and as a private card. "Primeira" is made first so that the effect of `top` shows:
// without another card in the column, head and end would be the same place.
TEST_F(CardsTest, CreatesCardsInAColumnUnderACardAndPrivately) {
  make_card("Primeira");
  const Reply r = as("editor", "POST", "/api/card",
                     {{"title", "  Topo  "},
                      {"pipeline_id", column["id"]},
                      {"environment_id", target["id"]},
                      {"top", true},
                      {"responsables", {user_ids[tokens["viewer"]]}},
                      {"isResponsable", true},
                      {"due_date", "2026-03-12 00:00:00"},
                      {"date", "2026-03-12"},
                      {"date_conclusion", "2026-03-12 00:00:00"},
                      {"refresh_pipeline", true},
                      {"list_per_page", 20}});
  // Fatal, because the lines below index into the body and would only add noise after a refused
  // request.
  ASSERT_EQ(r.status, 201) << r.raw.body;
  const json created = r.body["card"];
  EXPECT_EQ(r.body["card_id"], created["id"]);
  EXPECT_EQ(r.body["card_pivot_id"], created["card_pivot_id"]);
  // The item form carries the card twice, at the top level and under `card`; equal uuids show that
  // both are the same card.
  EXPECT_EQ(created["card"]["uuid"], created["uuid"]);
  EXPECT_EQ(created["title"], "Topo");
  EXPECT_EQ(created["date"], "2026-03-12");
  // A new card is pending whatever completion the client sends.
  EXPECT_TRUE(created["date_conclusion"].is_null());
  EXPECT_EQ(created["responsable"][0]["user_id"], user_ids[tokens["viewer"]]);
  // The first page of the column after the insertion, the new card at its head.
  const json page = r.body["pipeline_data"]["card_pivot"];
  EXPECT_EQ(page["total"], 2);
  EXPECT_EQ(page["data"][0]["card_id"], created["id"]);
  EXPECT_EQ(page["data"][1]["card"]["title"], "Primeira");

  // A checklist item may have an empty title, whereas a card in a column is refused for one, as
  // `InvalidCreationsAreRefusedAndAddNothing` checks. It also has no placement, hence the null
  // `card_pivot_id`.
  const Reply sub = as("editor", "POST", "/api/card",
                       {{"title", ""},
                        {"pipeline_id", nullptr},
                        {"parent_card_id", created["id"]},
                        {"checklist", 1}});
  ASSERT_EQ(sub.status, 201) << sub.raw.body;
  EXPECT_EQ(sub.body["card"]["checklist"], 1);
  EXPECT_TRUE(sub.body["card_pivot_id"].is_null());
  const Reply subtask =
      as("editor", "POST", "/api/card/" + created["id"].dump() + "/subtask", {{"title", "Sub"}});
  ASSERT_EQ(subtask.status, 201) << subtask.raw.body;
  EXPECT_EQ(subtask.body["subtask"]["parent"]["uuid"], created["uuid"]);
  const json parent = card(created["id"]);
  // The card now has two children, and each counter shows 1: the checklist item counts in one and
  // the plain subtask in the other, not both in `subtasks_count`.
  EXPECT_EQ(parent["subtasks_count"], 1);
  EXPECT_EQ(parent["checklist_subtasks_count"], 1);

  // The values sent are loose and come back in stored form: "media" becomes "Média", and the bare
  // `date` gives a `due_date` at midnight of that day.
  const Reply mine = as("viewer", "POST", "/api/card/create-private-card",
                        {{"title", "Só minha"},
                         {"sort", 0},
                         {"date", "2026-04-01"},
                         {"priority", "media"},
                         {"enterprise_id", demo_id}});
  ASSERT_EQ(mine.status, 201) << mine.raw.body;
  EXPECT_EQ(mine.body["card"]["private"], 1);
  EXPECT_EQ(mine.body["card"]["priority"], "Média");
  EXPECT_EQ(mine.body["card"]["due_date"], "2026-04-01 00:00:00");
  const std::string mine_path = "/api/card/" + mine.body["card_id"].dump();
  EXPECT_EQ(as("viewer", "GET", mine_path).status, 200);
  // Owning the organisation does not open another member's private card. The answer is 404 and not
  // 403, so it does not even tell that the card exists.
  EXPECT_EQ(as("owner", "GET", mine_path).status, 404);
}

// Two windows listen on the same channel, and the request names the first through `x-socket-id`.
// The split between them is then down to that header alone, since both subscribe in the same way.
TEST_F(CardsTest, CreationBroadcastsToOtherWindowsWithTheActor) {
  auto acting = std::make_shared<push::RecordingSubscriber>("1.1");
  auto watcher = std::make_shared<push::RecordingSubscriber>("2.2");
  // Has to match the name the service builds, character for character; `dump` of a numeric id
  // gives its bare digits.
  const std::string channel =
      "private-enterprise." + std::to_string(demo_id) + ".environment." + target["id"].dump();
  app->hub().registry().subscribe(channel, acting);
  app->hub().registry().subscribe(channel, watcher);
  ASSERT_EQ(as("owner", "POST", "/api/card",
               {{"title", "Ao vivo"},
                {"pipeline_id", column["id"]},
                {"environment_id", target["id"]},
                {"top", true}},
               {{"x-socket-id", "1.1"}})
                .status,
            201);
  // The acting window gets only its history line; the others the card too.
  for (const auto& f : acting->frames) EXPECT_EQ(f["event"], "card.history_appended");
  // Frames are kept by event name, a later one replacing an earlier one of the same name. The
  // `data` of a frame is itself JSON held in a string, so it needs a second parse.
  std::map<std::string, json> seen;
  for (const auto& f : watcher->frames)
    seen[f["event"]] = json::parse(f["data"].get<std::string>());
  ASSERT_TRUE(seen.contains("card.created"));
  const json data = seen["card.created"];
  EXPECT_EQ(data["actor_id"], user_ids[tokens["owner"]]);
  EXPECT_EQ(data["pipeline_id"], column["id"]);
  EXPECT_EQ(data["environment_id"], target["id"]);
  // `top` travels with the event, so that another window can tell at which end of the column the
  // card was put.
  EXPECT_EQ(data["top"], true);
  // The event carries the item form, so the title is read from the inner `card`.
  EXPECT_EQ(data["card"]["card"]["title"], "Ao vivo");
  EXPECT_TRUE(seen.contains("card.history_appended"));
}

TEST_F(CardsTest, InvalidCreationsAreRefusedAndAddNothing) {
  // Valid as it stands. Each case changes one field of it, so a 422 can only come from that field.
  const json base = {
      {"title", "Ok"}, {"pipeline_id", column["id"]}, {"environment_id", target["id"]}};
  struct Case {
    const char* what;
    json change;
    const char* field;
  };
  const std::vector<Case> cases = {
      {"title of only spaces", {{"title", "   "}}, "title"},
      {"no title", {{"title", nullptr}}, "title"},
      {"unknown column", {{"pipeline_id", 999999}}, "pipeline_id"},
      {"column of another environment", {{"pipeline_id", other_column["id"]}}, "pipeline_id"},
      {"unparsable due date", {{"due_date", "2026-13-40"}}, "due_date"},
      {"responsible outside the organisation",
       {{"responsables", {user_ids[tokens["outsider"]]}}},
       "responsables"},
      {"unknown priority", {{"priority", "Crítica"}}, "priority"},
  };
  for (const auto& c : cases) {
    json body = base;
    // `update` overwrites the keys that the case names and keeps the rest. The "no title" case
    // therefore sends an explicit null and does not leave the key out.
    body.update(c.change);
    const Reply r = as("owner", "POST", "/api/card", body);
    EXPECT_EQ(r.status, 422) << c.what << " " << r.raw.body;
    // The status alone would not show which rule refused the request; the error must be filed
    // under the field that was spoiled.
    EXPECT_TRUE(r.body["errors"].contains(c.field)) << c.what << " " << r.raw.body;
  }
  // Checked once after all cases: a single card let in by any of them would leave a title here.
  EXPECT_TRUE(column_titles(column).empty());
}

// Every write request, by caller: the editor may, the viewer (403) and the other organisation
// (404) may not, and nobody but its owner reaches a private card (404).
TEST_F(CardsTest, EveryWriteRequestChecksTheCallersRight) {
  const json shared = make_card("Compartilhada");
  // The private card belongs to the editor, and the organisation's owner is the one who tries to
  // change it. That is the strongest caller who must still be turned away.
  const Reply mine = as("editor", "POST", "/api/card/create-private-card",
                        {{"title", "Particular"}, {"enterprise_id", demo_id}});
  ASSERT_EQ(mine.status, 201);
  const std::int64_t viewer = user_ids[tokens["viewer"]];
  struct Request {
    const char* what;
    std::string method;
    std::string path;  // {id}: the card's id
    json body;         // "{id}" values: the card's id
  };
  const std::vector<Request> requests = {
      {"edit", "PUT", "/api/card/{id}", {{"title", "Novo"}}},
      {"annotation", "PUT", "/api/card/annotation", {{"card_id", "{id}"}, {"annotation", "a"}}},
      {"content", "PUT", "/api/card/content", {{"card_id", "{id}"}, {"content", "[]"}}},
      {"finish",
       "PUT",
       "/api/card/finish",
       {{"card_id", "{id}"}, {"date_conclusion", "2026-01-02 10:00:00"}, {"progress", nullptr}}},
      {"priority", "PUT", "/api/card/priority", {{"card_id", "{id}"}, {"priority", "Alta"}}},
      {"dates", "PUT", "/api/card/{id}/subtask/update-dates", {{"due_date", "2026-01-02"}}},
      {"add responsible",
       "POST",
       "/api/responsablecard",
       {{"card_id", "{id}"}, {"user_id", viewer}}},
      {"hand over",
       "POST",
       "/api/responsablecard/moveResponsability/{id}",
       {{"to_users", {viewer}}}},
      {"subtask", "POST", "/api/card/{id}/subtask", {{"title", "s"}}},
      {"child", "POST", "/api/card", {{"title", "c"}, {"parent_card_id", "{id}"}}},
      {"move",
       "PUT",
       "/api/card/move-environment",
       {{"card_id", "{id}"}, {"destination_environment_id", other["id"]}}},
      {"delete", "DELETE", "/api/card/{id}", nullptr},
  };
  // Replaces the first `{id}`, four characters long, and returns a path without one unchanged, as
  // for requests that name the card in their body.
  auto fill = [](std::string text, std::int64_t id) {
    const auto at = text.find("{id}");
    if (at != std::string::npos) text.replace(at, 4, std::to_string(id));
    return text;
  };
  // Works on a copy of the body, so the same template serves every caller. Only top-level values
  // are replaced, and the null body of the delete request is passed on as it is.
  auto send = [&](const std::string& who, const Request& r, std::int64_t id) {
    json body = r.body;
    if (body.is_object())
      for (auto& [key, value] : body.items())
        if (value == "{id}") value = id;
    return as(who, r.method, fill(r.path, id), body);
  };
  // Every request gets a fresh card, since moving or deleting it would spoil the next round. The
  // refused callers go first and the editor last: the editor's success proves that the request was
  // well formed and that the refusals were about rights.
  for (const auto& r : requests) {
    const std::int64_t id = make_card(std::string("Alvo de ") + r.what)["id"];
    const json before = card(id);
    EXPECT_EQ(send("viewer", r, id).status, 403) << r.what;
    EXPECT_EQ(send("outsider", r, id).status, 404) << r.what;
    EXPECT_EQ(send("owner", r, mine.body["card_id"]).status, 404) << r.what << " (private)";
    // Has to stand before the editor's turn, which does change the card. It compares the whole
    // card as read by the owner, so a change in any field it shows is noticed.
    EXPECT_EQ(card(id), before) << r.what;
    const Reply done = send("editor", r, id);
    // Creating requests answer 201 and others 200, so the check accepts every status below 300.
    EXPECT_LT(done.status, 300) << r.what << " " << done.raw.body;
  }
  // The private card is its owner's to change.
  EXPECT_EQ(as("editor", "PUT", "/api/card/priority",
               {{"card_id", mine.body["card_id"]}, {"priority", "Baixa"}})
                .status,
            200);
  (void)shared;
}

// Makes one card and takes it through a title change, three status changes and a date change, then
// compares the complete history. An extra line fails the test just as a missing one does.
TEST_F(CardsTest, ChangesWriteHistoryWithOldAndNewValues) {
  const std::int64_t id = make_card("Antes")["id"];
  ASSERT_EQ(as("owner", "PUT", "/api/card/" + std::to_string(id), {{"title", "Depois"}}).status,
            200);
  struct Status {
    json date_conclusion, progress;
    const char* status;
  };
  // The rows build on one another: each starts from the status the previous one left, which gives
  // pending, in progress, completed and pending again. Reordering them changes the history
  // expected below.
  for (const auto& s : std::vector<Status>{{nullptr, "2026-01-02 09:00:00", "in_progress"},
                                           {"2026-01-02T10:00:00.000Z", nullptr, "completed"},
                                           {nullptr, nullptr, "pending"}}) {
    ASSERT_EQ(
        as("owner", "PUT", "/api/card/finish",
           {{"card_id", id}, {"date_conclusion", s.date_conclusion}, {"progress", s.progress}})
            .status,
        200);
    const json c = card(id);
    // The instants must come back exactly as sent, whether written with a space or in the form
    // with `T` and `Z`.
    EXPECT_EQ(c["date_conclusion"], s.date_conclusion) << s.status;
    EXPECT_EQ(c["progress"], s.progress) << s.status;
  }
  ASSERT_EQ(as("owner", "PUT", "/api/card/" + std::to_string(id) + "/subtask/update-dates",
               {{"start_date", nullptr},
                {"end_date", nullptr},
                {"date", nullptr},
                {"due_date", "05-06-2026"}})
                .status,
            200);
  // "05-06-2026" is read with the day first, so it becomes 5 June and not 6 May. `date` was sent
  // as null but follows the due date.
  EXPECT_EQ(card(id)["date"], "2026-06-05");
  auto db = app->database().acquire();
  // Insertion order by `id` is used because several lines may be written within the same second.
  auto q = db->query(
      "SELECT type, field, old_value, new_value FROM card_history WHERE card_id = ? "
      "ORDER BY id",
      id);
  std::vector<std::string> lines;
  while (q->step())
    lines.push_back(q->text(0) + " " + q->text(1) + " " + q->optional_text(2).value_or("-") +
                    " > " + q->optional_text(3).value_or("-"));
  // Six lines for six effective changes. The date request sends four fields yet leaves one line,
  // for `due_date`; the fields sent as null and the derived `date` add none. A dash stands for a
  // null value.
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "created card - > Antes", "alter title Antes > Depois",
                "alter status pending > in_progress", "alter status in_progress > completed",
                "alter status completed > pending", "alter due_date - > 2026-06-05 00:00:00"}));
}

TEST_F(CardsTest, InvalidChangesAreRefusedAndChangeNothing) {
  // Starts with priority "Alta" so that a half-applied request would show: the first case sends a
  // valid "Baixa" next to a blank title, and the priority must stay as it was.
  const std::int64_t id = make_card("Intacta", {{"priority", "Alta"}})["id"];
  const std::int64_t child =
      as("owner", "POST", "/api/card/" + std::to_string(id) + "/subtask", {{"title", "Filha"}})
          .body["subtask"]["id"];
  // Three levels are needed for the cycle cases: placing the card under its grandchild can only be
  // caught by looking further than the direct children.
  const std::int64_t grandchild =
      as("owner", "POST", "/api/card/" + std::to_string(child) + "/subtask", {{"title", "Neta"}})
          .body["subtask"]["id"];
  const std::string path = "/api/card/" + std::to_string(id);
  struct Case {
    const char* what;
    std::string method, path;
    json body;
  };
  // Several cases put a valid change beside the invalid one, to show that nothing is written
  // before everything is checked. Dates such as "31/02/2026" and "2026-02-30" are well formed but
  // name days that do not exist.
  const std::vector<Case> cases = {
      {"title of only spaces", "PUT", path, {{"title", "  "}, {"priority", "Baixa"}}},
      {"unparsable due date", "PUT", path, {{"title", "Outro"}, {"due_date", "31/02/2026"}}},
      {"unparsable completion",
       "PUT",
       "/api/card/finish",
       {{"card_id", id}, {"date_conclusion", "ontem"}}},
      {"unknown priority", "PUT", "/api/card/priority", {{"card_id", id}, {"priority", "Máxima"}}},
      {"unparsable dates", "PUT", path + "/subtask/update-dates", {{"due_date", "2026-02-30"}}},
      {"under itself",
       "PUT",
       "/api/task/move-subtask/" + std::to_string(id),
       {{"parent_card_id", id}}},
      {"under its own subtask",
       "PUT",
       "/api/task/move-subtask/" + std::to_string(id),
       {{"parent_card_id", grandchild}}},
      {"unknown column",
       "PUT",
       "/api/card/move-environment",
       {{"card_id", id}, {"destination_environment_id", other["id"]}, {"pipeline_id", 999999}}},
      {"column of another environment",
       "PUT",
       "/api/card/move-environment",
       {{"card_id", id},
        {"destination_environment_id", other["id"]},
        {"pipeline_id", column["id"]}}},
      {"responsible from another organisation",
       "POST",
       "/api/responsablecard",
       {{"card_id", id}, {"user_id", user_ids[tokens["outsider"]]}}},
  };
  // Taken after both children were made, so that the counters in the record are already settled.
  const json before = card(id);
  for (const auto& c : cases) {
    const Reply r = as("owner", c.method, c.path, c.body);
    EXPECT_EQ(r.status, 422) << c.what << " " << r.raw.body;
    EXPECT_TRUE(r.body["errors"].is_object()) << c.what;
    // Compared inside the loop, so a failure names the case that changed the card and not merely
    // the last one.
    EXPECT_EQ(card(id), before) << c.what;
  }
  // The card's own record does not show its grandchild's parent, so the lower end of the refused
  // cycle is checked separately.
  EXPECT_EQ(card(grandchild)["parent_card_id"], child);
}

// Subtask order: the neighbours the client names win over its index; without them the index
// counts in the list that was shown (pending or completed ones).
TEST_F(CardsTest, SubtasksTakeThePlaceTheirNeighboursName) {
  const std::int64_t parent = make_card("Pai")["id"];
  std::map<std::string, std::int64_t> ids;
  // Each subtask is added at the end, so the starting order is the order of the titles.
  for (const char* title : {"a", "b", "c", "d", "e"})
    ids[title] =
        as("owner", "POST", "/api/card/" + std::to_string(parent) + "/subtask", {{"title", title}})
            .body["subtask"]["id"];
  // "d" is completed: the pending list shows a, b, c, e.
  ASSERT_EQ(as("owner", "PUT", "/api/card/finish",
               {{"card_id", ids["d"]}, {"date_conclusion", "2026-01-01 10:00:00"}})
                .status,
            200);
  // `step=all` lists the completed "d" with the pending ones. Titles of one letter let a whole
  // order be written as a word such as "abcde".
  auto order = [&]() {
    std::string titles;
    const Reply r = as("owner", "GET", "/api/card/" + std::to_string(parent) + "/subtask?step=all");
    for (const auto& s : r.body["subtasks"]["data"]) titles += s["title"].get<std::string>();
    return titles;
  };
  struct Case {
    const char* what;
    const char* moving;
    json body;
    const char* expected;
  };
  // In the third case "a" goes to index 2 of the pending list. Without "a" that list is b, c, e,
  // so index 2 means just before "e"; in the full list the hidden "d" stays ahead of it, giving
  // "bcdae". Index 9 lies past the end and means last. Where neighbours are named, the index sent
  // points elsewhere on purpose, so that the result shows which of the two was followed.
  const std::vector<Case> cases = {
      {"to the head by index", "c", {{"to_position", 0}, {"screen", "pending"}}, "cabde"},
      {"to the end by index", "c", {{"to_position", 9}, {"screen", "pending"}}, "abdec"},
      {"index of the shown list skips the hidden one",
       "a",
       {{"to_position", 2}, {"screen", "pending"}},
       "bcdae"},
      {"previous neighbour wins over the index",
       "e",
       {{"to_position", 0},
        {"screen", "pending"},
        {"previous_card_id", ids["a"]},
        {"next_card_id", ids["b"]}},
       "aebcd"},
      {"next neighbour when there is no previous",
       "a",
       {{"to_position", 4},
        {"screen", "pending"},
        {"previous_card_id", nullptr},
        {"next_card_id", ids["d"]}},
       "bcade"},
      {"an unknown neighbour falls back to the index",
       "b",
       {{"to_position", 0}, {"screen", "pending"}, {"previous_card_id", 999999}},
       "bacde"},
  };
  // The reset sends each subtask in turn to position 9 of the full list, which is past its end.
  // Five such moves in title order restore "abcde" from any order, so the cases do not depend on
  // one another.
  for (const auto& c : cases) {
    // Back to a, b, c, d, e.
    for (const char* title : {"a", "b", "c", "d", "e"})
      as("owner", "PUT", "/api/card/" + std::to_string(ids[title]) + "/subtask/order",
         {{"to_position", 9}, {"screen", "all"}});
    // Fatal, because the expected orders below only hold from this starting point.
    ASSERT_EQ(order(), "abcde");
    const Reply r =
        as("owner", "PUT", "/api/card/" + std::to_string(ids[c.moving]) + "/subtask/order", c.body);
    EXPECT_EQ(r.status, 200) << c.what << " " << r.raw.body;
    EXPECT_EQ(order(), c.expected) << c.what;
  }
}

// Covers both meanings of `destroy`: with true the children go to the trash along with the card,
// with false they stay and are given a new place. The last part repeats the second meaning one
// level down, where the new place is a parent and not a column.
TEST_F(CardsTest, DeletingPutsCardsInTheTrashAndLosesNothing) {
  // Makes a card with one subtask and one checklist item, the two kinds of children that deletion
  // treats differently. The ids come back in that order: card, subtask, item.
  auto build = [&](const std::string& title) {
    const std::int64_t id = make_card(title)["id"];
    const std::int64_t sub = as("owner", "POST", "/api/card/" + std::to_string(id) + "/subtask",
                                {{"title", title + " sub"}})
                                 .body["subtask"]["id"];
    const std::int64_t item =
        as("owner", "POST", "/api/card",
           {{"title", title + " item"}, {"parent_card_id", id}, {"checklist", 1}})
            .body["card_id"];
    return std::array<std::int64_t, 3>{id, sub, item};
  };
  // Reads the column directly because it must tell a null apart from a time and compare times
  // between cards. An empty optional means the card is not in the trash.
  auto deleted_at = [&](std::int64_t id) {
    auto db = app->database().acquire();
    auto q = db->query("SELECT deleted_at FROM cards WHERE id = ?", id);
    EXPECT_TRUE(q->step());
    return q->optional_int64(0);
  };
  const auto gone = build("Destruir");
  ASSERT_EQ(as("owner", "DELETE", "/api/card/" + std::to_string(gone[0]) + "?destroy=true").status,
            200);
  // In the trash with their deletion time, the children with the card's own.
  ASSERT_TRUE(deleted_at(gone[0]));
  // Equality matters, not just being set: sharing the card's instant marks the children as deleted
  // together with it.
  EXPECT_EQ(deleted_at(gone[1]), deleted_at(gone[0]));
  EXPECT_EQ(deleted_at(gone[2]), deleted_at(gone[0]));
  // Opened from the trash, they show their deletion time; they are off every list.
  EXPECT_FALSE(card(gone[1])["deleted_at"].is_null());
  // The trashed card itself can still be opened, but asking for its list of subtasks answers 404.
  EXPECT_EQ(as("owner", "GET", "/api/card/" + std::to_string(gone[1]) + "/subtask").status, 404);
  const Reply trashed = as("owner", "GET", "/api/card/" + std::to_string(gone[0]));
  EXPECT_FALSE(trashed.body["card"]["deleted_at"].is_null());
  // The column is empty again, so the titles checked after the next deletion can only come from
  // the "Manter" cards.
  EXPECT_EQ(column_titles(column), std::vector<std::string>{});

  const auto kept = build("Manter");
  ASSERT_EQ(as("owner", "DELETE", "/api/card/" + std::to_string(kept[0]) + "?destroy=false").status,
            200);
  EXPECT_TRUE(deleted_at(kept[0]));
  // The subtask takes the card's place on the board; the checklist item stays with the card.
  EXPECT_FALSE(deleted_at(kept[1]));
  // Only the subtask appears in the column. It has become a top-level card, which is why its
  // `parent_card_id` is null below.
  EXPECT_EQ(column_titles(column), std::vector<std::string>{"Manter sub"});
  EXPECT_TRUE(card(kept[1])["parent_card_id"].is_null());
  EXPECT_FALSE(deleted_at(kept[2]));
  // The item still points to a card that is now in the trash, without being in the trash itself.
  EXPECT_EQ(card(kept[2])["parent_card_id"], kept[0]);

  // A subtask deleted without its children hands them to its parent.
  const std::int64_t parent = make_card("Avô")["id"];
  const std::int64_t middle =
      as("owner", "POST", "/api/card/" + std::to_string(parent) + "/subtask", {{"title", "Pai"}})
          .body["subtask"]["id"];
  const std::int64_t leaf =
      as("owner", "POST", "/api/card/" + std::to_string(middle) + "/subtask", {{"title", "Filho"}})
          .body["subtask"]["id"];
  ASSERT_EQ(as("owner", "DELETE", "/api/card/" + std::to_string(middle) + "?destroy=false").status,
            200);
  // The leaf moves up exactly one level, to the parent of the deleted card, and does not land on
  // the board.
  EXPECT_EQ(card(leaf)["parent_card_id"], parent);
}

// Moves a prepared card once for each combination of copy options and counts what arrived in the
// destination. Labels, values and files are inserted by SQL, so the test needs neither an upload
// nor the routes that would create them.
TEST_F(CardsTest, MovingToAnotherEnvironmentCarriesDataAndFilesOnlyWhenAsked) {
  auto db = app->database().acquire();
  // An arbitrary fixed instant for the rows inserted by hand; no expectation below reads it.
  const std::int64_t now = 1700000000;
  // A label and a file field in each environment, of the same names.
  auto field_of = [&](const json& environment) {
    db->run(
        "INSERT INTO inputs (enterprise_id, environment_id, name, type, created_at, updated_at) "
        "VALUES (?, ?, 'Contrato', 'file', ?, ?)",
        demo_id, environment["id"].get<std::int64_t>(), now, now);
    return db->last_insert_id();
  };
  // Only the source field's id is kept, since the values are written against it. The destination's
  // field is found later by its environment, so its id is not needed.
  const std::int64_t source_field = field_of(target);
  field_of(other);
  db->run(
      "INSERT INTO labels (environment_id, name, color, created_at) VALUES (?, 'Urgente', "
      "'#ff0000', ?)",
      target["id"].get<std::int64_t>(), now);
  // Read straight after the insert, because `last_insert_id` speaks of the latest row and the next
  // insert would replace it. This label belongs to `target`, so a label found in `other` later
  // must have been matched or made by the move.
  const std::int64_t label = db->last_insert_id();
  // Each case needs its own card, since a move uses it up. The rows hang together: the file row
  // refers to the value row, and the value row to the field in `target`, so they are inserted in
  // that order and the value's id is fetched in between.
  auto prepare = [&](const std::string& title) {
    const std::int64_t id = make_card(title)["id"];
    as("owner", "POST", "/api/card/" + std::to_string(id) + "/subtask", {{"title", "Sub"}});
    db->run("INSERT INTO card_labels (card_id, label_id, created_at) VALUES (?, ?, ?)", id, label,
            now);
    db->run(
        "INSERT INTO content_inputs (card_id, input_card_id, content, created_at, updated_at) "
        "VALUES (?, ?, 'contrato.pdf', ?, ?)",
        id, source_field, now, now);
    const std::int64_t value = db->last_insert_id();
    db->run(
        "INSERT INTO input_files (card_id, input_card_id, content_inputs_id, path, name, "
        "created_at) VALUES (?, ?, ?, '/f/contrato.pdf', 'contrato.pdf', ?)",
        id, source_field, value, now);
    return id;
  };
  // Gives -1 when the query yields no row, a number no case expects, so a broken query cannot pass
  // for a count of 0.
  auto count = [&](const std::string& sql, std::int64_t id) {
    auto q = db->query(sql, id);
    return q->step() ? q->int64(0) : -1;
  };
  struct Case {
    bool copy_data, copy_files;
    std::int64_t labels, values, files;
  };
  // The middle case separates the two options: the value "contrato.pdf" arrives while its file row
  // does not. Without `copy_data` the label stays behind as well.
  for (const auto& c :
       std::vector<Case>{{true, true, 1, 1, 1}, {true, false, 1, 1, 0}, {false, false, 0, 0, 0}}) {
    const std::string what = std::string("data ") + (c.copy_data ? "yes" : "no") + ", files " +
                             (c.copy_files ? "yes" : "no");
    const std::int64_t id = prepare("Mover " + what);
    const Reply r = as("owner", "PUT", "/api/card/move-environment",
                       {{"card_id", id},
                        {"pipeline_id", other_column["id"]},
                        {"destination_environment_id", other["id"]},
                        {"options", {{"copy_data", c.copy_data}, {"copy_files", c.copy_files}}}});
    ASSERT_EQ(r.status, 200) << what << " " << r.raw.body;
    const json moved = card(id);
    // Exactly one placement shows that the card was moved and is not left in both environments. It
    // is fatal because the next lines read the first element.
    ASSERT_EQ(moved["card_pivots"].size(), 1u) << what;
    EXPECT_EQ(moved["card_pivots"][0]["environment_id"], other["id"]) << what;
    EXPECT_EQ(moved["card_pivots"][0]["pipeline_id"], other_column["id"]) << what;
    // The subtask comes along whatever the copy options say.
    EXPECT_EQ(moved["subtasks_count"], 1) << what;
    // The join counts only labels that belong to the destination. A link still pointing to the old
    // environment's label would not be counted and would fail the cases that expect 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM card_labels a JOIN labels l ON l.id = a.label_id "
                    "WHERE a.card_id = ? AND l.environment_id = " +
                        other["id"].dump(),
                    id),
              c.labels)
        << what;
    EXPECT_EQ(count("SELECT COUNT(*) FROM content_inputs v JOIN inputs i ON i.id = v.input_card_id "
                    "WHERE v.card_id = ? AND i.environment_id = " +
                        other["id"].dump(),
                    id),
              c.values)
        << what;
    EXPECT_EQ(count("SELECT COUNT(*) FROM input_files f JOIN inputs i ON i.id = f.input_card_id "
                    "WHERE f.card_id = ? AND i.environment_id = " +
                        other["id"].dump(),
                    id),
              c.files)
        << what;
    // The old label's link must be gone in every case, so this expects 0 whether or not the data
    // was copied.
    EXPECT_EQ(count("SELECT COUNT(*) FROM card_labels WHERE card_id = ? AND label_id = " +
                        std::to_string(label),
                    id),
              0)
        << what;
  }
  // A subtask moved to another environment leaves its parent for the column.
  const std::int64_t parent = make_card("Com filha")["id"];
  const std::int64_t child = as("owner", "POST", "/api/card/" + std::to_string(parent) + "/subtask",
                                {{"title", "Vai embora"}})
                                 .body["subtask"]["id"];
  // No `pipeline_id` is sent, so the service picks the column itself; the last check expects
  // `other_column`, the one the fixture made in `other`.
  ASSERT_EQ(as("owner", "PUT", "/api/subtask/move-environment",
               {{"card_id", child}, {"destination_environment_id", other["id"]}})
                .status,
            200);
  EXPECT_TRUE(card(child)["parent_card_id"].is_null());
  // The parent's counter must drop too, or the card would go on announcing a subtask it no longer
  // has.
  EXPECT_EQ(card(parent)["subtasks_count"], 0);
  EXPECT_EQ(card(child)["card_pivots"][0]["pipeline_id"], other_column["id"]);
}

}  // namespace
}  // namespace vorn
