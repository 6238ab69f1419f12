// Custom fields through Application::handle: values of every type (valid, refused, cleared), the
// refusals across environments and organisations, file registration only of the caller's own
// uploads, and deleting a field without losing cards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/application_fixture.hpp"
#include "push/recording_subscriber.hpp"
#include "store/cards.hpp"
#include "store/environments.hpp"
#include "store/history.hpp"
#include "store/organisations.hpp"
#include "store/pipelines.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// The demo organisation with an environment "Campos" (members "edit" and "view"), a public
// environment "Vizinho" (the editor sees it), a private "Diretoria" of the owner alone, and a
// second organisation of another user ("olga") with a card of its own.
class InputsTest : public testing::ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function alone, so the failure has
    // to be looked for here before going on.
    if (HasFatalFailure()) return;
    tokens["owner"] = sign_in("demo@vorn.local");
    // Fills `demo`, from which the id below and the `x-enterprise-id` header of later requests are
    // taken.
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(tokens["owner"], demo));
    demo_id = demo["id"];
    environments["Campos"] = environment("owner", demo_id, "Campos", "private");
    environments["Vizinho"] = environment("owner", demo_id, "Vizinho", "public");
    environments["Diretoria"] = environment("owner", demo_id, "Diretoria", "private");
    auto db = app->database().acquire();
    for (const auto& [who, role] : std::map<std::string, store::EnvironmentRole>{
             {"view", store::EnvironmentRole::kView}, {"edit", store::EnvironmentRole::kEdit}}) {
      sign_up(who, who + "@example.com");
      tokens[who] = sign_in(who + "@example.com");
      // `user_ids` is keyed by sign-in token, hence the double lookup. Both users become plain
      // members of the organisation first and then get their role in "Campos", written straight to
      // the store.
      store::OrganisationRepository(*db).set_member(demo_id, user_ids[tokens[who]],
                                                    store::Role::kMember);
      store::EnvironmentRepository(*db).set_member(environments["Campos"], user_ids[tokens[who]],
                                                   role);
    }
    // Olga signs up and founds her own organisation through requests. She isn't made a member of
    // the demo one, which makes her the outsider in the tests below.
    sign_up("Olga", "olga@example.com");
    tokens["olga"] = sign_in("olga@example.com");
    const Reply other = call("POST", "/api/enterprise",
                             {{"name", "Loja da Olga"},
                              {"user_id", user_ids[tokens["olga"]]},
                              {"is_new_enterprise", true}},
                             tokens["olga"]);
    ASSERT_EQ(other.status, 201) << other.raw.body;
    olga_org = other.body["enterprise"];
    environments["Loja"] = environment("olga", olga_org["id"], "Loja", "public");
    // The cards cover the editor's reach: "Alvo" and "Segundo" can be changed, "Vizinha" can be
    // read in the public environment, and "Segredo" and "Da Olga" are out of sight.
    for (const auto& [title, where] : std::map<std::string, std::string>{{"Alvo", "Campos"},
                                                                         {"Segundo", "Campos"},
                                                                         {"Vizinha", "Vizinho"},
                                                                         {"Segredo", "Diretoria"},
                                                                         {"Da Olga", "Loja"}}) {
      card_ids[title] = card(*db, title, where);
    }
  }

  std::int64_t environment(const std::string& who, std::int64_t enterprise, const char* name,
                           const char* permission) {
    const Reply created = call(
        "POST", "/api/environment",
        {{"name", name}, {"enterprise_id", enterprise}, {"permission", permission}}, tokens[who]);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void; the same holds for
    // the other helpers that return a value.
    EXPECT_EQ(created.status, 201) << created.raw.body;
    return created.body["environment"]["id"];
  }

  // Creates the card through the repositories rather than by a request, so the tests don't depend
  // on the card routes for their setup.
  std::int64_t card(store::Connection& db, const std::string& title, const std::string& where) {
    const std::int64_t environment_id = environments[where];
    const auto env = store::EnvironmentRepository(db).by_id(environment_id);
    store::PipelineRepository pipelines(db);
    // The first column of the environment is reused if there is one. A column "A" is made just
    // when the environment has none.
    auto columns = pipelines.of_environment(environment_id);
    const std::int64_t column =
        columns.empty()
            ? pipelines.create({env->enterprise_id, environment_id, "A", "#112233", {}, false}).id
            : columns.front().id;
    return store::CardRepository(db)
        .create({.enterprise_id = env->enterprise_id,
                 .user_id = env->user_id.value_or(0),
                 .environment_id = environment_id,
                 .pipeline_id = column,
                 .title = title})
        .id;
  }

  Reply as(const std::string& who, const std::string& method, const std::string& path,
           const json& body = nullptr, Headers headers = {}) {
    // Olga acts under her own organisation and the others under the demo one, so a request across
    // organisations is still sent with the header of the caller's own.
    const json& org = who == "olga" ? olga_org : demo;
    headers.emplace_back("x-enterprise-id", org["uuid"].get<std::string>());
    return call(method, path, body, tokens[who], std::move(headers));
  }

  // A field of `type` in the environment, created by its owner.
  json field(const std::string& where, const std::string& name, const std::string& type,
             json extra = json::object()) {
    // `extra` carries what a type needs besides the common keys, such as `options` or
    // `relation_environment_id`. It is taken by value, so filling it in doesn't touch the caller's
    // object.
    extra["name"] = name;
    extra["type"] = type;
    extra["environment_id"] = environments[where];
    // The id is wrapped in `json` so that both branches of the conditional have the same type.
    extra["enterprise_id"] = where == "Loja" ? olga_org["id"] : json(demo_id);
    extra["sort"] = 0;
    extra["hide"] = 0;
    const Reply r = as(where == "Loja" ? "olga" : "owner", "POST", "/api/environment/input", extra);
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["input"];
  }

  Reply save(const std::string& who, std::int64_t card, std::int64_t input, json value) {
    // `value` brings just the type's own keys; the card and field ids are added here. `content_id`
    // is sent as 0 because `save_value` finds the value by card and field and doesn't read it.
    value["card_id"] = card;
    value["input_card_id"] = input;
    value["content_id"] = 0;
    return as(who, "PUT", "/api/inputs/add-content", value);
  }

  // POST /api/inputs/upload-file with one file part.
  Reply upload(const std::string& who, const std::string& name, const std::string& data) {
    const json& org = who == "olga" ? olga_org : demo;
    // The request is built by hand because `as` and `call` take a JSON body, while this route
    // needs multipart.
    http::Request r;
    r.method = "POST";
    r.target = "/api/inputs/upload-file";
    r.path = r.target;
    // The boundary "b1" must be the same here and in the content-type header, and the blank line
    // before `data` ends the headers of the part.
    r.body = "--b1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
             "\"\r\nContent-Type: application/pdf\r\n\r\n" + data + "\r\n--b1--\r\n";
    r.headers = {{"content-type", "multipart/form-data; boundary=b1"},
                 {"authorization", "Bearer " + tokens[who]},
                 {"x-enterprise-id", org["uuid"].get<std::string>()}};
    http::Response raw = app->handle(r);
    // With `false` as its last argument, `parse` gives a discarded value instead of throwing when
    // the answer isn't JSON, so a test can still look at the status.
    return {raw.status, json::parse(raw.body, nullptr, false), raw};
  }

  // Registering a file names the card by its uuid, whereas `card_ids` holds numeric ids. The card
  // must exist, as the result is dereferenced unchecked.
  std::string uuid_of(std::int64_t card) {
    auto db = app->database().acquire();
    return store::CardRepository(*db).by_id(card)->uuid;
  }

  // The same directory the handlers reach through `data_dir / "uploads"`, so a test can see
  // whether a stored file is still there.
  std::filesystem::path uploads() const { return dir / "data" / "uploads"; }

  json demo;
  json olga_org;
  std::int64_t demo_id = 0;
  // Sign-in tokens by the short names "owner", "edit", "view" and "olga", which the helpers take
  // as `who`.
  std::map<std::string, std::string> tokens;
  std::map<std::string, std::int64_t> environments;
  std::map<std::string, std::int64_t> card_ids;
};

TEST_F(InputsTest, ValuesAreCheckedByTypeAndClearedAsTheTypeSays) {
  std::map<std::string, json> fields;
  // The fields are keyed by their type, so a case finds its field by the type it names.
  for (const char* type : {"text", "number", "link", "date", "datetime-local", "file"})
    fields[type] = field("Campos", std::string("Campo ") + type, type);
  fields["select"] =
      field("Campos", "Estado", "select",
            {{"options", json::array({{{"content", "Novo"}, {"color", "#16a34a"}},
                                      {{"content", "Feito"}, {"color", "#2563eb"}}})}});
  // The key "other select" isn't the type of a case. This field exists to supply an option that
  // belongs to a different select field.
  fields["other select"] =
      field("Campos", "Outro", "select", {{"options", json::array({{{"content", "X"}}})}});
  fields["relation"] = field("Campos", "Ligado a", "relation",
                             {{"relation_environment_id", environments["Vizinho"]}});
  const json novo = fields["select"]["option_selects"][0];
  const json foreign_option = fields["other select"]["option_selects"][0];
  struct Case {
    const char* label;
    const char* type;
    json value;
    int status;
    json stored_content;  // `content` of the stored value (200 only)
  };
  // The cases share one card and have one field per type, so an accepted case overwrites the one
  // before it and their order decides what is read back. "31/02/2026" is refused because February
  // 2026 has 28 days, and "25:00:00" because hours must be below 24.
  const std::vector<Case> cases = {
      {"text", "text", {{"content", "  Olá, mundo "}}, 200, "Olá, mundo"},
      {"text cleared", "text", {{"content", "   "}}, 200, "null"},
      {"text null", "text", {{"content", "null"}}, 200, "null"},
      {"number", "number", {{"content", "42.5"}}, 200, "42.5"},
      {"number as JSON number", "number", {{"content", 7}}, 200, "7"},
      {"not a number", "number", {{"content", "quarenta"}}, 422, nullptr},
      {"number cleared", "number", {{"content", "undefined"}}, 200, "null"},
      {"link", "link", {{"content", "https://vorn.app/ajuda"}}, 200, "https://vorn.app/ajuda"},
      {"script link", "link", {{"content", "javascript:alert(1)"}}, 422, nullptr},
      {"date", "date", {{"content", "15/12/2026"}}, 200, "15/12/2026"},
      {"no such day", "date", {{"content", "31/02/2026"}}, 422, nullptr},
      {"date cleared", "date", {{"content", ""}}, 200, "null"},
      {"date and time",
       "datetime-local",
       {{"content", "15/12/2026 09:30:00"}},
       200,
       "15/12/2026 09:30:00"},
      {"bad time", "datetime-local", {{"content", "15/12/2026 25:00:00"}}, 422, nullptr},
      {"option", "select", {{"content", "null"}, {"option_select_id", novo["id"]}}, 200, "null"},
      {"option of another field",
       "select",
       {{"content", "null"}, {"option_select_id", foreign_option["id"]}},
       422,
       nullptr},
      {"option cleared",
       "select",
       {{"content", "null"}, {"option_select_id", nullptr}},
       200,
       "null"},
      {"relation",
       "relation",
       {{"content", "null"},
        {"relation_card_id", card_ids["Vizinha"]},
        {"relation_environment_id", environments["Vizinho"]}},
       200,
       "null"},
      {"relation cleared",
       "relation",
       {{"content", "null"}, {"relation_card_id", nullptr}},
       200,
       "null"},
      {"file field takes no text", "file", {{"content", "x.pdf"}}, 422, nullptr},
  };
  for (const auto& c : cases) {
    const Reply r = save("edit", card_ids["Alvo"], fields[c.type]["id"], c.value);
    // A case with the wrong status ends the test, since the values read back below depend on the
    // whole sequence.
    ASSERT_EQ(r.status, c.status) << c.label << ": " << r.raw.body;
    if (c.status == 422) {
      EXPECT_TRUE(r.body["errors"].is_object()) << c.label;
      continue;
    }
    // Select and relation values answer with the content "null" even when an option or card is
    // set; their ids hold the choice.
    EXPECT_EQ(r.body["content_input"]["content"], c.stored_content) << c.label;
  }
  // What the card holds afterwards, read back.
  const Reply held =
      as("view", "GET", "/api/inputs/find-by-card-id/" + std::to_string(card_ids["Alvo"]));
  // The viewer reads the values: seeing the card is enough, no right to change it is needed.
  ASSERT_EQ(held.status, 200) << held.raw.body;
  std::map<std::int64_t, json> by_field;
  for (const auto& v : held.body["content"]) by_field[v["input_card_id"]] = v;
  // The last number case accepted was "undefined", which replaced the earlier "42.5" and "7" by a
  // cleared value.
  EXPECT_EQ(by_field[fields["number"]["id"]]["content"], "null");
  // The refused "25:00:00" came after this value was stored, so finding it unchanged shows that a
  // refusal leaves the old value in place.
  EXPECT_EQ(by_field[fields["datetime-local"]["id"]]["content"], "15/12/2026 09:30:00");
  EXPECT_TRUE(by_field[fields["select"]["id"]]["option_select_id"].is_null());
  EXPECT_TRUE(by_field[fields["relation"]["id"]]["relation_card_id"].is_null());
  // Choosing an option again: the card face shows its text in its colour.
  ASSERT_EQ(save("edit", card_ids["Alvo"], fields["select"]["id"],
                 {{"content", "null"}, {"option_select_id", novo["id"]}})
                .status,
            200);
  const Reply board =
      as("view", "GET", "/api/environment/" + std::to_string(environments["Campos"]) + "/board");
  ASSERT_EQ(board.status, 200) << board.raw.body;
  // Stays null if the card or the field isn't found on the board, and then both comparisons below
  // fail.
  json shown;
  for (const auto& column : board.body["pipelines"])
    for (const auto& item : column["cards"]["data"])
      if (item["card_id"] == card_ids["Alvo"])
        for (const auto& v : item["card"]["inputs"])
          if (v["input_card_id"] == fields["select"]["id"]) shown = v;
  // On the board the value is the option's text, not its id or the stored content "null".
  EXPECT_EQ(shown["value"], "Novo");
  EXPECT_EQ(shown["color"], "#16a34a");
}

TEST_F(InputsTest, ValuesNeverReachBeyondTheCardsEnvironmentOrTheCallersReach) {
  // One field for each distance from "Alvo": its own environment, a neighbouring one in the same
  // organisation, and another organisation.
  const json campos = field("Campos", "Cliente", "text");
  const json vizinho = field("Vizinho", "Do vizinho", "text");
  const json loja = field("Loja", "Da loja", "text");
  const json relation = field("Campos", "Relacionado", "relation",
                              {{"relation_environment_id", environments["Vizinho"]}});
  const json select = field("Campos", "Fase", "select",
                            {{"options", json::array({{{"content", "A"}, {"color", "#000"}}})}});
  struct Case {
    const char* label;
    const char* who;
    std::int64_t card;
    std::int64_t input;
    json value;
    int status;
    const char* error_field;
  };
  // The statuses follow the order of the checks. A card out of the caller's sight gives 404 and
  // one that can just be viewed gives 403, both before the field is looked at. With the card
  // settled, an unknown field is a 404, and a field, card or option that doesn't belong here is a
  // 422.
  const std::vector<Case> cases = {
      {"a field of another environment",
       "owner",
       card_ids["Alvo"],
       vizinho["id"],
       {{"content", "x"}},
       422,
       "input_card_id"},
      {"a field of another organisation",
       "owner",
       card_ids["Alvo"],
       loja["id"],
       {{"content", "x"}},
       422,
       "input_card_id"},
      {"the other organisation's card",
       "owner",
       card_ids["Da Olga"],
       loja["id"],
       {{"content", "x"}},
       404,
       nullptr},
      {"a card of this organisation from outside",
       "olga",
       card_ids["Alvo"],
       campos["id"],
       {{"content", "x"}},
       404,
       nullptr},
      {"only the right to view",
       "view",
       card_ids["Alvo"],
       campos["id"],
       {{"content", "x"}},
       403,
       nullptr},
      {"an unknown field", "edit", card_ids["Alvo"], 999999, {{"content", "x"}}, 404, nullptr},
      {"a relation to a card the caller may not read",
       "edit",
       card_ids["Alvo"],
       relation["id"],
       {{"content", "null"}, {"relation_card_id", card_ids["Segredo"]}},
       422,
       "relation_card_id"},
      {"a relation to another organisation's card",
       "edit",
       card_ids["Alvo"],
       relation["id"],
       {{"content", "null"}, {"relation_card_id", card_ids["Da Olga"]}},
       422,
       "relation_card_id"},
      {"an unknown option",
       "edit",
       card_ids["Alvo"],
       select["id"],
       {{"content", "null"}, {"option_select_id", 999999}},
       422,
       "option_select_id"},
  };
  for (const auto& c : cases) {
    const Reply r = save(c.who, c.card, c.input, c.value);
    EXPECT_EQ(r.status, c.status) << c.label << ": " << r.raw.body;
    // The cases that end in 403 or 404, before validation, carry a null `error_field`, so the
    // errors are looked into just for the 422 ones.
    if (c.error_field) EXPECT_TRUE(r.body["errors"].contains(c.error_field)) << c.label;
  }
  // Nothing was written by any of them.
  const Reply held =
      as("owner", "GET", "/api/inputs/find-by-card-id/" + std::to_string(card_ids["Alvo"]));
  // A single entry here would mean that one of the refused requests had still left a row.
  EXPECT_EQ(held.body["content"], json::array());

  // Clearing and reading a value also need the card.
  const Reply saved = save("edit", card_ids["Alvo"], campos["id"], {{"content", "ACME"}});
  ASSERT_EQ(saved.status, 200) << saved.raw.body;
  const std::string value_path =
      "/api/inputs/delete-content/" + std::to_string(saved.body["content_id"].get<std::int64_t>());
  // The refusals are tried while the value still exists, so this 404 comes from Olga not seeing
  // the card and not from a missing value.
  EXPECT_EQ(as("olga", "DELETE", value_path).status, 404);
  EXPECT_EQ(as("view", "DELETE", value_path).status, 403);
  EXPECT_EQ(
      as("olga", "GET", "/api/inputs/find-by-card-id/" + std::to_string(card_ids["Alvo"])).status,
      404);
  EXPECT_EQ(as("edit", "DELETE", value_path).status, 200);
  // The first delete removed the row, so the same id is no longer found.
  EXPECT_EQ(as("edit", "DELETE", value_path).status, 404);
  // Relation search covers what the caller sees, never the owner's private environment.
  std::set<std::string> titles;
  // Walks the pages until the last one is reached. The bound of 49 pages ends the loop even if the
  // answers never report that.
  for (int page = 1; page < 50; ++page) {
    const Reply found =
        as("edit", "GET", "/api/relation-input/cards?searchTerm=&page=" + std::to_string(page));
    ASSERT_EQ(found.status, 200) << found.raw.body;
    for (const auto& c : found.body["data"]) titles.insert(c["title"]);
    if (found.body["current_page"] == found.body["last_page"]) break;
  }
  // "Vizinha" is found although the editor was given no role in its environment, because that
  // environment is public.
  for (const char* seen : {"Alvo", "Segundo", "Vizinha"}) EXPECT_TRUE(titles.contains(seen));
  for (const char* unseen : {"Segredo", "Da Olga"}) EXPECT_FALSE(titles.contains(unseen));
  // Naming the private environment outright is refused, rather than answered with an empty list.
  EXPECT_EQ(
      as("edit", "GET",
         "/api/relation-input/cards?environment_id=" + std::to_string(environments["Diretoria"]))
          .status,
      403);
}

TEST_F(InputsTest, ChangesAreRecordedAndAnnounced) {
  const std::string channel = "private-enterprise." + std::to_string(demo_id) + ".environment." +
                              std::to_string(environments["Campos"]);
  auto other = std::make_shared<push::RecordingSubscriber>("2.2");
  // Subscribed before the field is created, which is why "input-card.created" heads the expected
  // events.
  app->hub().registry().subscribe(channel, other);
  const json select =
      field("Campos", "Prioridade do cliente", "select",
            {{"options",
              json::array({{{"content", "Alta"}, {"color", "#e11d48"}}, {{"content", "Baixa"}}})}});
  // The first save goes from no value to "Alta", the second from "Alta" to "Baixa". Both change
  // what is shown, so both must give a history line and a card event.
  ASSERT_EQ(save("edit", card_ids["Alvo"], select["id"],
                 {{"content", "null"}, {"option_select_id", select["option_selects"][0]["id"]}})
                .status,
            200);
  ASSERT_EQ(save("edit", card_ids["Alvo"], select["id"],
                 {{"content", "null"}, {"option_select_id", select["option_selects"][1]["id"]}})
                .status,
            200);
  // Takes the subscriber off the channel before its frames are read; `other` still owns it, so
  // they stay available.
  app->hub().registry().unsubscribe(channel, other.get());
  std::vector<std::string> events;
  json last_card;
  for (const auto& frame : other->frames) {
    events.push_back(frame["event"]);
    // The payload inside a frame is itself JSON text and needs a second parse. `last_card` is
    // overwritten by later frames and ends as the card of the second save.
    if (frame["event"] == "card.updated")
      last_card = json::parse(frame["data"].get<std::string>())["card"];
  }
  // The card passed on carries its values as faces draw them.
  ASSERT_TRUE(last_card["inputs"].is_array()) << last_card.dump();
  ASSERT_EQ(last_card["inputs"].size(), 1u);
  EXPECT_EQ(last_card["inputs"][0]["type"], "select");
  // The card is described after the write, so the event carries the new option and not the one it
  // replaced.
  EXPECT_EQ(last_card["inputs"][0]["value"], "Baixa");
  // For one save the history line comes before the card event, the order in which `value_changed`
  // adds them.
  EXPECT_EQ(events,
            (std::vector<std::string>{"input-card.created", "card.history_appended", "card.updated",
                                      "card.history_appended", "card.updated"}));
  auto db = app->database().acquire();
  const auto history = store::HistoryRepository(*db).of_card(card_ids["Alvo"]);
  ASSERT_GE(history.size(), 2u);
  // The last entry belongs to the second save, so it names both options.
  const auto& last = history.back();
  EXPECT_EQ(last.type, "field_changed");
  EXPECT_EQ(last.field_label, "Prioridade do cliente");
  // The history keeps the options' texts, not their ids.
  EXPECT_EQ(last.old_value, "Alta");
  EXPECT_EQ(last.new_value, "Baixa");
}

TEST_F(InputsTest, OnlyTheCallersOwnUploadsAreRegistered) {
  const json files = field("Campos", "Contrato", "file");
  const json text = field("Campos", "Nota", "text");
  const Reply mine = upload("edit", "contrato final.pdf", "%PDF-1.4 contrato");
  ASSERT_EQ(mine.status, 200) << mine.raw.body;
  const std::string path = mine.body["file"]["path"];
  EXPECT_EQ(mine.body["file"]["extension"], "pdf");
  // The owner is another user of the same organisation and Olga a user of a different one, so the
  // user and the organisation of an upload are tested apart.
  const Reply owners = upload("owner", "outro.pdf", "%PDF-1.4 outro");
  const Reply olgas = upload("olga", "loja.pdf", "%PDF-1.4 loja");
  ASSERT_EQ(olgas.status, 200) << olgas.raw.body;
  // Builds the body for "Alvo" with the path and field left open, so the refused and the accepted
  // registrations differ in nothing else.
  const auto registration = [&](const json& chosen_path, std::int64_t input) {
    return json{{"path", chosen_path},    {"name", "contrato final.pdf"},
                {"extension", "pdf"},     {"input_card_id", input},
                {"content_inputs_id", 0}, {"uuid_card", uuid_of(card_ids["Alvo"])},
                {"file_size_bytes", 17}};
  };
  struct Case {
    const char* label;
    json path;
    std::int64_t input;
    int status;
  };
  // The first four paths match no upload issued to the editor in this organisation. The last case
  // uses the good path with a text field; it is refused before the upload is taken, so the same
  // path can still be registered below.
  const std::vector<Case> refused = {
      {"a path never issued", "0123456789abcdef0123456789abcdef.pdf", files["id"], 422},
      {"a path outside the uploads", "../vorn.sqlite3", files["id"], 422},
      {"another user's upload", owners.body["file"]["path"], files["id"], 422},
      {"an upload of another organisation", olgas.body["file"]["path"], files["id"], 422},
      {"a field that takes no files", path, text["id"], 422},
  };
  for (const auto& c : refused) {
    const Reply r =
        as("edit", "POST", "/api/input/upload-data-file", registration(c.path, c.input));
    EXPECT_EQ(r.status, c.status) << c.label << ": " << r.raw.body;
  }
  const Reply stored =
      as("edit", "POST", "/api/input/upload-data-file", registration(path, files["id"]));
  ASSERT_EQ(stored.status, 201) << stored.raw.body;
  const std::int64_t file_id = stored.body["upload_files_id"];
  EXPECT_EQ(stored.body["file"]["name"], "contrato final.pdf");
  // 17 is the length of "%PDF-1.4 contrato": 8 characters, a space and 8 more. The handler takes
  // it from the upload record.
  EXPECT_EQ(stored.body["file"]["file_size_bytes"], 17);
  // An issued path is used once.
  EXPECT_EQ(
      as("edit", "POST", "/api/input/upload-data-file", registration(path, files["id"])).status,
      422);
  // The viewer may open the file although changing the card is closed to them.
  const Reply download = as("view", "GET", "/api/inputs/files/" + path);
  EXPECT_EQ(download.status, 200);
  EXPECT_EQ(download.raw.body, "%PDF-1.4 contrato");
  const std::string file_path = "/api/inputs/delete-data-file/" + std::to_string(file_id);
  // Tried before the editor's delete, so the file is still there and the refusal is about the
  // missing right.
  EXPECT_EQ(as("view", "DELETE", file_path).status, 403);
  EXPECT_EQ(as("edit", "DELETE", file_path).status, 200);
  // No other row used this path, so deleting the record also removed the file from the disk.
  EXPECT_FALSE(std::filesystem::exists(uploads() / path));
  const Reply held =
      as("edit", "GET", "/api/inputs/find-by-card-id/" + std::to_string(card_ids["Alvo"]));
  EXPECT_EQ(held.body["files"], json::array());
}

TEST_F(InputsTest, SubtaskColumnsAreTheEnvironmentsOwnFieldsAndNeverFiles) {
  const json estimate = field("Campos", "Estimativa", "number");
  const json files = field("Campos", "Anexos", "file");
  const json elsewhere = field("Vizinho", "Do vizinho", "text");
  const std::string campos = std::to_string(environments["Campos"]);
  // Asks for a field as a subtask column. Just the `id` of `input` is read, which is why the
  // unknown field below can be a bare object.
  const auto add = [&](const std::string& who, std::int64_t environment, const json& input) {
    return as(who, "POST", "/api/show-input-task",
              {{"environment_id", environment}, {"input_card_id", input["id"]}});
  };
  struct Case {
    const char* label;
    const char* who;
    std::int64_t environment;
    json input;
    int status;
  };
  // The file field and the field of another environment fail validation with 422, while a missing
  // right, an outsider and an unknown field give 403 and 404, as they do when values are saved.
  const std::vector<Case> refused = {
      {"a file field", "edit", environments["Campos"], files, 422},
      {"a field of another environment", "owner", environments["Campos"], elsewhere, 422},
      {"only the right to view", "view", environments["Campos"], estimate, 403},
      {"from another organisation", "olga", environments["Campos"], estimate, 404},
      {"an unknown field", "edit", environments["Campos"], json{{"id", 999999}}, 404},
  };
  for (const auto& c : refused)
    EXPECT_EQ(add(c.who, c.environment, c.input).status, c.status) << c.label;
  ASSERT_EQ(add("edit", environments["Campos"], estimate).status, 201);
  // Twice is still one column.
  ASSERT_EQ(add("edit", environments["Campos"], estimate).status, 201);
  // Returns the ids as a list and not a set, so a column stored twice would show up as two
  // entries.
  const auto listed = [&](const std::string& who) {
    const Reply r = as(who, "GET", "/api/show-input-task?environment_id=" + campos);
    EXPECT_EQ(r.status, 200) << r.raw.body;
    std::vector<std::int64_t> ids;
    for (const auto& entry : r.body["showInputSubtask"]) {
      // The entry names its field twice, by id and as a nested object, and the two must agree.
      EXPECT_EQ(entry["input_card_id"], entry["input_card"]["id"]);
      ids.push_back(entry["input_card_id"]);
    }
    return ids;
  };
  // The viewer may read the columns; the list holds the estimate once although it was added twice.
  EXPECT_EQ(listed("view"), std::vector<std::int64_t>{estimate["id"]});
  EXPECT_EQ(as("olga", "GET", "/api/show-input-task?environment_id=" + campos).status, 404);

  // A chosen field later turned into a file field is no longer offered as a column.
  ASSERT_EQ(as("edit", "PUT", "/api/environment/input/" + to_string(estimate["id"]),
               {{"name", "Estimativa"}, {"type", "file"}, {"enterprise_id", demo_id}})
                .status,
            200);
  // The field was changed to a file field but not removed from the columns, so the listing itself
  // has to leave it out.
  EXPECT_TRUE(listed("edit").empty());

  // Removing takes the query; the viewer may not, the editor may.
  const std::string remove = "/api/show-input-task/delete?environment_id=" + campos +
                             "&input_card_id=" + to_string(estimate["id"]);
  EXPECT_EQ(as("view", "DELETE", remove).status, 403);
  // Removal still works for a column that the listing no longer shows.
  EXPECT_EQ(as("edit", "DELETE", remove).status, 200);
}

TEST_F(InputsTest, DeletingAFieldRemovesItsValuesAndFilesButKeepsTheCards) {
  const json doomed = field("Campos", "Temporário", "text");
  const json files = field("Campos", "Anexos", "file");
  const json kept = field("Campos", "Fica", "text");
  // Both cards hold a value in the field to be deleted and one in a field that stays, so the test
  // can tell losing one from losing both.
  for (const char* title : {"Alvo", "Segundo"}) {
    ASSERT_EQ(save("edit", card_ids[title], doomed["id"], {{"content", "some"}}).status, 200);
    ASSERT_EQ(save("edit", card_ids[title], kept["id"], {{"content", "fica"}}).status, 200);
  }
  // A file field is deleted too, to follow a registered file down to the disk.
  const Reply up = upload("edit", "a.pdf", "%PDF a");
  const std::string path = up.body["file"]["path"];
  // `extension`, `file_size_bytes` and `content_inputs_id` are left out here, and the registration
  // still succeeds.
  ASSERT_EQ(as("edit", "POST", "/api/input/upload-data-file",
               {{"path", path},
                {"name", "a.pdf"},
                {"input_card_id", files["id"]},
                {"uuid_card", uuid_of(card_ids["Alvo"])}})
                .status,
            201);
  // The doomed field is also chosen as a subtask column, so that the deletion has a column to
  // clear away as well.
  ASSERT_EQ(as("edit", "POST", "/api/show-input-task",
               {{"environment_id", environments["Campos"]}, {"input_card_id", doomed["id"]}})
                .status,
            201);
  // The viewer's attempt comes first, while the field still exists. `to_string` is the JSON
  // library's own and writes the id as digits.
  EXPECT_EQ(as("view", "DELETE", "/api/environment/input/" + to_string(doomed["id"])).status, 403);
  for (const json& input : {doomed, files})
    ASSERT_EQ(as("edit", "DELETE", "/api/environment/input/" + to_string(input["id"])).status, 200);
  // Deleting the field removed the stored file as well, not just its record.
  EXPECT_FALSE(std::filesystem::exists(uploads() / path));
  for (const char* title : {"Alvo", "Segundo"}) {
    // This connection is still held when the request below takes its own, so the pool must be able
    // to give out two at once.
    auto db = app->database().acquire();
    const auto card = store::CardRepository(*db).by_id(card_ids[title]);
    ASSERT_TRUE(card.has_value()) << title;
    // The card must be neither gone nor marked as deleted.
    EXPECT_FALSE(card->deleted_at.has_value()) << title;
    const Reply held =
        as("edit", "GET", "/api/inputs/find-by-card-id/" + std::to_string(card_ids[title]));
    // One value is left out of two; the next line checks that it is the one of the field that was
    // kept.
    ASSERT_EQ(held.body["content"].size(), 1u) << held.raw.body;
    EXPECT_EQ(held.body["content"][0]["input_card_id"], kept["id"]);
    EXPECT_EQ(held.body["files"], json::array());
  }
  const Reply columns =
      as("edit", "GET",
         "/api/show-input-task?environment_id=" + std::to_string(environments["Campos"]));
  // The column went with its field, though no request removed it from the list.
  EXPECT_EQ(columns.body["showInputSubtask"], json::array());
}

}  // namespace
}  // namespace vorn
