// Card requests through Application::handle: creating, changing, ordering, deleting and moving
// cards, who may do each, and that a refused or invalid request changes nothing.
#include <gtest/gtest.h>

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
  void SetUp() override {
    ApplicationFixture::SetUp();
    if (HasFatalFailure()) return;
    tokens["owner"] = sign_in("demo@vorn.local");
    const Reply list =
        call("GET", "/api/user/access/enterprise/" + std::to_string(user_ids[tokens["owner"]]),
             nullptr, tokens["owner"]);
    ASSERT_EQ(list.status, 200);
    demo = list.body["enterprise_pivot"][0]["enterprise"];
    demo_id = demo["id"];
    target = make_environment("Alvo");
    other = make_environment("Outro");
    column = make_column(target, "A fazer");
    second_column = make_column(target, "Feito");
    other_column = make_column(other, "Entrada");
    auto db = app->database().acquire();
    for (const auto& [who, role] :
         std::map<std::string, store::EnvironmentRole>{{"editor", store::EnvironmentRole::kEdit},
                                                       {"viewer", store::EnvironmentRole::kView}}) {
      sign_up(who, who + "@example.com");
      tokens[who] = sign_in(who + "@example.com");
      store::OrganisationRepository(*db).set_member(demo_id, user_ids[tokens[who]],
                                                    store::Role::kMember);
      store::EnvironmentRepository(*db).set_member(target["id"], user_ids[tokens[who]], role);
      store::EnvironmentRepository(*db).set_member(other["id"], user_ids[tokens[who]], role);
    }
    sign_up("Olga Outsider", "olga@example.com");
    tokens["outsider"] = sign_in("olga@example.com");
    ASSERT_EQ(call("POST", "/api/enterprise", {{"name", "Outra"}, {"is_new_enterprise", true}},
                   tokens["outsider"])
                  .status,
              201);
  }

  json make_environment(const std::string& name) {
    const Reply r = as("owner", "POST", "/api/environment",
                       {{"name", name}, {"enterprise_id", demo_id}, {"permission", "private"}});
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
    if (in.is_null()) in = column;
    extra["title"] = title;
    extra["pipeline_id"] = in["id"];
    extra["environment_id"] = in["environment_id"];
    const Reply r = as("owner", "POST", "/api/card", extra);
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["card"];
  }
  json card(std::int64_t id) {
    return as("owner", "GET", "/api/card/" + std::to_string(id)).body["card"];
  }
  // Titles of a column's first page, in order.
  std::vector<std::string> column_titles(const json& pipeline) {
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

  Reply as(const std::string& who, const std::string& method, const std::string& path,
           const json& body = nullptr, Headers headers = {}) {
    headers.emplace_back("x-enterprise-id", demo["uuid"].get<std::string>());
    return call(method, path, body, tokens[who], std::move(headers));
  }

  std::map<std::string, std::string> tokens;
  json demo;
  std::int64_t demo_id = 0;
  json target, other, column, second_column, other_column;
};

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
  ASSERT_EQ(r.status, 201) << r.raw.body;
  const json created = r.body["card"];
  EXPECT_EQ(r.body["card_id"], created["id"]);
  EXPECT_EQ(r.body["card_pivot_id"], created["card_pivot_id"]);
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
  EXPECT_EQ(parent["subtasks_count"], 1);
  EXPECT_EQ(parent["checklist_subtasks_count"], 1);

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
  EXPECT_EQ(as("owner", "GET", mine_path).status, 404);
}

TEST_F(CardsTest, CreationBroadcastsToOtherWindowsWithTheActor) {
  auto acting = std::make_shared<push::RecordingSubscriber>("1.1");
  auto watcher = std::make_shared<push::RecordingSubscriber>("2.2");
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
  std::map<std::string, json> seen;
  for (const auto& f : watcher->frames)
    seen[f["event"]] = json::parse(f["data"].get<std::string>());
  ASSERT_TRUE(seen.contains("card.created"));
  const json data = seen["card.created"];
  EXPECT_EQ(data["actor_id"], user_ids[tokens["owner"]]);
  EXPECT_EQ(data["pipeline_id"], column["id"]);
  EXPECT_EQ(data["environment_id"], target["id"]);
  EXPECT_EQ(data["top"], true);
  EXPECT_EQ(data["card"]["card"]["title"], "Ao vivo");
  EXPECT_TRUE(seen.contains("card.history_appended"));
}

TEST_F(CardsTest, InvalidCreationsAreRefusedAndAddNothing) {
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
    body.update(c.change);
    const Reply r = as("owner", "POST", "/api/card", body);
    EXPECT_EQ(r.status, 422) << c.what << " " << r.raw.body;
    EXPECT_TRUE(r.body["errors"].contains(c.field)) << c.what << " " << r.raw.body;
  }
  EXPECT_TRUE(column_titles(column).empty());
}

}  // namespace
}  // namespace vorn
