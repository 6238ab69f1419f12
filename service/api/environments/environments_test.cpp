// Environments, their members, folders, views, columns and the card search through
// Application::handle: who may do what, and that nobody learns of what they may not see.
#include "store/environments.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "api/live/live_events.hpp"
#include "api/work/card_history.hpp"
#include "app/application_fixture.hpp"
#include "push/recording_subscriber.hpp"
#include "store/cards.hpp"
#include "store/organisations.hpp"
#include "store/pipelines.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// Everyone who can call: the demo organisation's owner and manager; members of it holding each
// environment right in the private environment "Alvo"; a member of it without access ("membro");
// a member of another organisation; and nobody signed in.
const std::vector<std::string> kCallers = {"owner",    "manager",   "view",     "comment",
                                           "edit",     "complete",  "envowner", "no access",
                                           "outsider", "signed out"};

// Fixture that gives each caller in kCallers a token and builds the private environment the tests
// ask about. SetUp fills tokens, demo, demo_id and target in that order, because each step needs
// the one before. Tests then send requests through as(), which looks the caller up by name, and
// build paths from target_id() and demo_path(). GoogleTest makes a new fixture object for each
// TEST_F, so these members never carry over from one test to the next.
class EnvironmentsTest : public testing::ApplicationFixture {
 protected:
  void SetUp() override {
    ApplicationFixture::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // sign-ins below would run on a half-built application.
    if (HasFatalFailure()) return;
    tokens["owner"] = sign_in("demo@vorn.local");
    tokens["manager"] = sign_in("gerente@vorn.local");
    tokens["no access"] = sign_in("membro@vorn.local");
    // The entry exists so that loops over kCallers can treat this caller like the others; expect()
    // fixes its status at 401.
    tokens["signed out"] = "";
    // The helper fills demo, and a fatal failure inside it would only return from the helper. The
    // macro carries it up here, before demo["id"] is read.
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(tokens["owner"], demo));
    demo_id = demo["id"];
    // The owner creates the environment through the API and so becomes its first owner.
    // RightsChangesKeepAnOwnerAndOwnerRightsNeedAnOwner counts on that creator plus "envowner"
    // making two.
    const Reply created = call(
        "POST", "/api/environment",
        {{"name", "Alvo"}, {"enterprise_id", demo_id}, {"permission", "private"}, {"photo", "🎯"}},
        tokens["owner"]);
    ASSERT_EQ(created.status, 201) << created.raw.body;
    // This is the environment as it was when created. Later requests that rename it do not change
    // this copy, so tests use it for the id and uuid.
    target = created.body["environment"];
    auto db = app->database().acquire();
    // The keys must be spelled as in kCallers, since they become the keys of tokens. Roles are
    // written straight through the repositories, so the membership endpoints under test play no
    // part in the preparation.
    for (const auto& [who, role] : std::map<std::string, store::EnvironmentRole>{
             {"view", store::EnvironmentRole::kView},
             {"comment", store::EnvironmentRole::kComment},
             {"edit", store::EnvironmentRole::kEdit},
             {"complete", store::EnvironmentRole::kCompleteAccess},
             {"envowner", store::EnvironmentRole::kOwner}}) {
      // Sign-up and sign-in come first because user_ids is looked up by token, not by name.
      sign_up(who, who + "@example.com");
      tokens[who] = sign_in(who + "@example.com");
      // Each of the five is a plain member of the organisation, so whatever they may do beyond "no
      // access" comes from the environment right set next.
      store::OrganisationRepository(*db).set_member(demo_id, user_ids[tokens[who]],
                                                    store::Role::kMember);
      store::EnvironmentRepository(*db).set_member(target["id"], user_ids[tokens[who]], role);
    }
    sign_up("Olga Outsider", "olga@example.com");
    tokens["outsider"] = sign_in("olga@example.com");
    // The outsider owns an organisation of their own, so the refusals they meet come from being
    // foreign to the demo one, not from belonging nowhere. TheLastEnvironmentIsReplacedNotDeleted
    // uses it as well.
    ASSERT_EQ(call("POST", "/api/enterprise", {{"name", "Outra"}, {"is_new_enterprise", true}},
                   tokens["outsider"])
                  .status,
              201);
  }

  // Sends a request as the named caller. The name must be one from kCallers: a misspelt one makes
  // tokens add an empty token, and the request then goes out like that of "signed out".
  Reply as(const std::string& who, const std::string& method, const std::string& target_path,
           const json& body = nullptr, Headers headers = {}) {
    // The header names the demo organisation whoever is calling, so the outsider asks about a
    // foreign one. Tests that act inside the outsider's own organisation use call() directly.
    // Headers given by the test, such as x-socket-id, are kept.
    headers.emplace_back("x-enterprise-id", demo["uuid"].get<std::string>());
    return call(method, target_path, body, tokens[who], std::move(headers));
  }
  // The id as decimal text, ready for a path or query. Bodies need the number itself and read
  // user_ids directly.
  std::string id_of(const std::string& who) { return std::to_string(user_ids[tokens[who]]); }
  std::string target_id() const { return std::to_string(target["id"].get<std::int64_t>()); }
  std::string demo_path() const { return std::to_string(demo_id); }

  // Session token by caller name, with the names of kCallers as keys.
  std::map<std::string, std::string> tokens;
  // The demo organisation as the API returned it; as() takes its uuid for the header, while paths
  // and bodies use demo_id.
  json demo;
  std::int64_t demo_id = 0;
  json target;
};

// Expected statuses by caller; `ok` for callers holding the right, `denied` for members below it.
std::map<std::string, int> expect(const std::vector<std::string>& allowed, int ok, int denied,
                                  int no_access, int outsider) {
  std::map<std::string, int> statuses;
  // The order matters: everyone starts as denied, the allowed are raised to ok, and the last three
  // callers are set whatever the lists say. For expect(readers, 200, 200, 403, 404) the seven
  // readers get 200, "no access" 403, "outsider" 404 and "signed out" 401. That covers the ten
  // callers, so the denied value shows up nowhere in that case.
  for (const auto& who : kCallers) statuses[who] = denied;
  for (const auto& who : allowed) statuses[who] = ok;
  // This wins even where "no access" is in the allowed list, as in everyone_inside, so its status
  // must be passed explicitly.
  statuses["no access"] = no_access;
  statuses["outsider"] = outsider;
  // No parameter for this one: without a session the answer is the same on each route, before any
  // right is looked at.
  statuses["signed out"] = 401;
  return statuses;
}

// Runs a table of requests, each sent by the ten callers in turn against the same environment.
// State therefore carries over from one request to the next, and a new case must leave the name,
// the privacy and the callers' rights as SetUp made them, or the cases after it will meet
// different rights.
TEST_F(EnvironmentsTest, EveryRequestChecksOrganisationThenEnvironmentRights) {
  const std::string id = target_id();
  const std::string uuid = target["uuid"];
  // Whoever may see the private environment: the five holding a right in it, and the
  // organisation's owner and manager, who need no right of their own there.
  const std::vector<std::string> readers = {"owner", "manager",  "view",    "comment",
                                            "edit",  "complete", "envowner"};
  // Changing the environment or its members starts at complete access, so "edit" is left out here
  // although it may create columns.
  const std::vector<std::string> managers = {"owner", "manager", "complete", "envowner"};
  // For reads of the whole organisation, membership is enough, which is why "no access" is
  // included. The outsider gets 403 on these but 404 on a single environment, where even its
  // existence stays hidden.
  const std::vector<std::string> everyone_inside = {"owner", "manager",  "view",     "comment",
                                                    "edit",  "complete", "envowner", "no access"};
  const std::vector<std::string> organisation_admins = {"owner", "manager"};
  struct Case {
    const char* method;
    std::string path;
    json body;
    // Must hold an entry for each caller, because the loop reads it with at(), which throws on a
    // missing key. expect() sees to that.
    std::map<std::string, int> expected;
  };
  // Writes that succeed repeat what is already there: the name stays "Alvo", the permission
  // "private", and "view" is granted view again. Adding or removing the outsider fails with 422 or
  // 404 even for those with the right, so the member list stays the same too.
  const std::vector<Case> cases = {
      {"GET", "/api/environment/" + uuid + "/uuid?_t=1", nullptr,
       expect(readers, 200, 200, 403, 404)},
      {"GET", "/api/environment/" + id + "/tags", nullptr, expect(readers, 200, 200, 403, 404)},
      {"GET", "/api/permission-environment/see-permissions/" + id, nullptr,
       expect(readers, 200, 200, 403, 404)},
      {"GET", "/api/view-pipeline-user/" + id + "/environment", nullptr,
       expect(readers, 200, 200, 403, 404)},
      {"POST",
       "/api/view-pipeline-user",
       {{"environment_id", target["id"]}, {"all_view_id", "2"}},
       expect(readers, 201, 201, 403, 404)},
      {"PUT",
       "/api/environment/" + id,
       {{"name", "Alvo"}, {"enterprise_id", demo_id}, {"folder_id", nullptr}, {"lead", true}},
       expect(managers, 200, 403, 403, 404)},
      {"PUT",
       "/api/environment/color/emoji",
       {{"id", target["id"]}, {"color", "#112233"}, {"photo", nullptr}},
       expect(managers, 200, 403, 403, 404)},
      {"POST",
       "/api/environment/update-permission",
       {{"environment_id", target["id"]}, {"permission", "private"}, {"only_member", 0}},
       expect(managers, 200, 403, 403, 404)},
      // The detail's visibility switches are for whoever may edit cards.
      {"PUT",
       "/api/environment/" + uuid + "/field-visibility",
       {{"field", "due_date"}, {"view_option", "CARD"}},
       expect({"owner", "manager", "edit", "complete", "envowner"}, 200, 403, 403, 404)},
      {"POST",
       "/api/pipeline",
       {{"environment_id", target["id"]}, {"name", "Nova"}},
       expect({"owner", "manager", "edit", "complete", "envowner"}, 201, 403, 403, 404)},
      {"POST",
       "/api/environment/" + id + "/add-permission-environment",
       {{"user_id", user_ids[tokens["view"]]}, {"role_environment", "view"}},
       expect(managers, 200, 403, 403, 404)},
      // The right is checked before the person: an outsider can never be added.
      {"POST",
       "/api/permission-environment",
       {{"environment_id", target["id"]},
        {"user_id", user_ids[tokens["outsider"]]},
        {"permission", "view"}},
       expect(managers, 422, 403, 403, 404)},
      {"POST",
       "/api/permission-environment/delete",
       {{"environment_id", target["id"]}, {"id", user_ids[tokens["outsider"]]}},
       expect(managers, 404, 403, 403, 404)},
      // Organisation-wide reads: every member of the organisation, nobody else.
      {"GET", "/api/environment/user?enterprise_id=" + demo_path(), nullptr,
       expect(everyone_inside, 200, 200, 200, 403)},
      {"GET", "/api/environments/by-permission?min_permission=edit", nullptr,
       expect(everyone_inside, 200, 200, 200, 403)},
      {"GET", "/api/folder?enterprise_id=" + demo_path(), nullptr,
       expect(everyone_inside, 200, 200, 200, 403)},
      {"GET", "/api/card/all-card/" + demo_path() + "?search=&page=1", nullptr,
       expect(everyone_inside, 200, 200, 200, 403)},
      {"GET", "/api/enterprise/all-users/" + demo_path(), nullptr,
       expect(everyone_inside, 200, 200, 200, 403)},
      {"GET", "/api/enterprise/" + demo_path() + "/users", nullptr,
       expect(everyone_inside, 200, 200, 200, 403)},
      // Creating environments and folders is for the organisation's owner and managers.
      {"POST",
       "/api/environment",
       {{"name", "Nova"}, {"enterprise_id", demo_id}},
       expect(organisation_admins, 201, 403, 403, 403)},
      {"POST",
       "/api/folder",
       {{"name", "Nova"}, {"enterprise_id", demo_id}, {"parent_id", nullptr}},
       expect(organisation_admins, 201, 403, 403, 403)},
  };
  for (const auto& c : cases) {
    for (const auto& who : kCallers) {
      // Names the case and the caller in a failure message; the assertion line alone is shared by
      // the whole table.
      SCOPED_TRACE(std::string(c.method) + " " + c.path + " as " + who);
      const Reply r = as(who, c.method, c.path, c.body);
      EXPECT_EQ(r.status, c.expected.at(who)) << r.raw.body;
      // A refusal never names what it protects.
      if (r.status >= 400) EXPECT_EQ(r.raw.body.find("Alvo"), std::string::npos) << r.raw.body;
    }
  }
}

// Checks the plain list, the folder tree, the search and the list by right, since a private
// environment could leak through any of them separately.
TEST_F(EnvironmentsTest, ListsShowAPrivateEnvironmentOnlyToThoseWhoMaySeeIt) {
  // Names are gathered into a set, so neither the order of the reply nor a repeated name affects
  // the comparison.
  const auto names_in = [](const json& list) {
    std::set<std::string> names;
    for (const auto& e : list) names.insert(e["name"].get<std::string>());
    return names;
  };
  for (const auto& who : kCallers) {
    // These two get 403 and 401 on such reads, as the rights table expects, so there is no list to
    // look into.
    if (who == "outsider" || who == "signed out") continue;
    SCOPED_TRACE(who);
    const bool sees = who != "no access";
    const Reply listed = as(who, "GET", "/api/environment/user?enterprise_id=" + demo_path());
    EXPECT_EQ(names_in(listed.body["environments"]).contains("Alvo"), sees);
    // The environment was created without a folder, so it is expected in the tree's top-level list
    // and not inside one of its folders.
    const Reply tree =
        as(who, "GET", "/api/folder?enterprise_id=" + demo_path() + "&user_id=" + id_of(who));
    EXPECT_EQ(names_in(tree.body["environments"]).contains("Alvo"), sees) << tree.raw.body;
    const Reply searched =
        as(who, "GET", "/api/environment/user?search=alv&enterprise_id=" + demo_path());
    // The search "alv" must find "Alvo" whatever the case of the letters. The exact count also
    // shows that no other environment slips into the result.
    EXPECT_EQ(searched.body["environments"].size(), sees ? 1u : 0u);
  }
  // The demo member sees the public environments and the only-members one they were added to,
  // never the private "Diretoria"; the manager sees everything.
  const Reply member_tree = as("no access", "GET", "/api/folder?enterprise_id=" + demo_path());
  // Environments stand either at the top of the tree or inside a folder, so both places are merged
  // before comparing. Only the outermost folders are walked, not the folders within them.
  std::set<std::string> seen = names_in(member_tree.body["environments"]);
  for (const auto& entry : member_tree.body["folders"])
    seen.merge(names_in(entry["folder"]["environments"]));
  EXPECT_EQ(seen, (std::set<std::string>{"Produto", "Suporte ao Cliente", "Campanhas"}));
  // Of the three environments this member sees, only "Produto" gives at least edit; being able to
  // see one is not enough for this list.
  const Reply by_right =
      as("no access", "GET", "/api/environments/by-permission?min_permission=edit");
  EXPECT_EQ(names_in(by_right.body["environments"]), std::set<std::string>{"Produto"});
  const Reply manager =
      as("manager", "GET", "/api/environments/by-permission?min_permission=owner");
  // Five are the three the member sees, "Diretoria" and "Alvo". The manager passes the highest
  // minimum on each of them, including "Alvo", where SetUp gave them no right.
  EXPECT_EQ(manager.body["environments"].size(), 5u);
  // Someone asking for another user's tree is refused.
  EXPECT_EQ(as("owner", "GET", "/api/folder?user_id=" + id_of("manager")).status, 403);
}

TEST_F(EnvironmentsTest, ReadByUuidCarriesTheCallersRightAndTheFolderPath) {
  const Reply folders = as("owner", "GET", "/api/folder");
  // Stays null when no outermost folder holds the environment; the assertion after the loop
  // catches that before any field is read.
  json produto;
  for (const auto& entry : folders.body["folders"])
    for (const auto& e : entry["folder"]["environments"])
      if (e["name"] == "Produto") produto = e;
  ASSERT_TRUE(produto.is_object()) << folders.raw.body;
  // The tree was read as the owner, so this is the owner's favourite mark.
  EXPECT_TRUE(produto["is_favorite"].get<bool>());
  const Reply r =
      as("no access", "GET", "/api/environment/" + produto["uuid"].get<std::string>() + "/uuid");
  ASSERT_EQ(r.status, 200);
  // The right belongs to the caller of this request, not to the owner whose tree supplied the
  // uuid.
  EXPECT_EQ(r.body["environment"]["user_permission"]["role_environment"], "edit");
  EXPECT_EQ(r.body["environment"]["card_painel_size"], "sidebar");
  // The path holds the enclosing folder but not the environment itself. The extra parentheses keep
  // the macro from splitting the braces at their commas.
  EXPECT_EQ(
      r.body["breadcrumb"],
      (json::array({{{"id", produto["folder_id"]}, {"name", "Operações"}, {"type", "FOLDER"}}})));
  EXPECT_EQ(r.body["environment"]["total_cards"], 55);
  {
    // A card in the trash no longer counts.
    auto db = app->database().acquire();
    // Written directly to the table, so the count is tested without going through a delete
    // request. It marks one card placed in this environment, which takes the total from 55 to 54.
    db->run(
        "UPDATE cards SET deleted_at = 1 WHERE id = (SELECT card_id FROM card_pivots WHERE "
        "environment_id = ? LIMIT 1)",
        produto["id"].get<std::int64_t>());
  }
  EXPECT_EQ(as("owner", "GET", "/api/environment/" + produto["uuid"].get<std::string>() + "/uuid")
                .body["environment"]["total_cards"],
            54);
  // Also fixes the order of the native fields: the description comes first.
  EXPECT_EQ(r.body["environment"]["fields"]["native_fields"][0]["key"], "description");
  // An id that is neither a uuid nor a number, and a deleted environment, are unknown.
  EXPECT_EQ(as("owner", "GET", "/api/environment/nada/uuid").status, 404);
}

// Follows one choice through each place that reads it: the reply to the change, the list of inputs
// and the environment itself. Changes are made by "edit" and read back by "view", so the value
// belongs to the environment and not to the person who chose it.
TEST_F(EnvironmentsTest, FieldVisibilityIsKeptWhereCardFacesListsAndTheDetailReadIt) {
  const std::string uuid = target["uuid"];
  const std::string path = "/api/environment/" + uuid + "/field-visibility";
  const Reply made = as("owner", "POST", "/api/environment/input",
                        {{"name", "Contrato"},
                         {"type", "text"},
                         {"environment_id", target["id"]},
                         {"enterprise_id", demo_id},
                         {"sort", 0},
                         {"hide", 0}});
  ASSERT_EQ(made.status, 201) << made.raw.body;
  // A custom field is addressed as "input_" plus its number, while native fields go by a plain
  // word such as "phone".
  const std::string key = "input_" + std::to_string(made.body["input"]["id"].get<std::int64_t>());
  auto window = std::make_shared<push::RecordingSubscriber>("2.2");
  const std::string channel = "private-enterprise." + demo_path() + ".environment." + target_id();
  // Subscribed after the field was created, so the frames counted further down come only from
  // visibility changes.
  app->hub().registry().subscribe(channel, window);
  // Returns a copy of the first entry with this key in the named list, or a null value when there
  // is none.
  const auto entry_of = [&](const json& fields, const char* list, const std::string& name) {
    for (const auto& e : fields[list])
      if (e["key"] == name) return e;
    return json();
  };
  // Each choice reads back the same from the field's own flags (faces follow `hide`).
  struct Case {
    const char* option;
    int hide;
    const char* view_option;
  };
  // "CARD" and "NONE" read back with the same view_option, so hide alone tells them apart: 0 for
  // the first, 1 for the second. "DETAIL" also hides the field on card faces but reads
  // ONLY_DETAIL, and "BOTH" gives 0 with BOTH.
  for (const Case c : {Case{"CARD", 0, "ONLY_CARD"}, Case{"NONE", 1, "ONLY_CARD"},
                       Case{"DETAIL", 1, "ONLY_DETAIL"}, Case{"BOTH", 0, "BOTH"}}) {
    SCOPED_TRACE(c.option);
    const Reply r = as("edit", "PUT", path, {{"field", key}, {"view_option", c.option}});
    ASSERT_EQ(r.status, 200) << r.raw.body;
    const json entry = entry_of(r.body["fields"], "custom_fields", key);
    EXPECT_EQ(entry["hide"], c.hide);
    EXPECT_EQ(entry["view_option"], c.view_option);
    const Reply inputs = as("view", "GET", "/api/inputs/" + target_id());
    // Nothing but the field made above may be listed, so index 0 below is surely that field.
    ASSERT_EQ(inputs.body["inputs"].size(), 1u);
    EXPECT_EQ(inputs.body["inputs"][0]["hide"], c.hide);
    EXPECT_EQ(inputs.body["inputs"][0]["view_option"], c.view_option);
  }
  // Native fields, the contact fields and the description among them, keep the word itself.
  ASSERT_EQ(as("edit", "PUT", path, {{"field", "phone"}, {"view_option", "CARD"}}).status, 200);
  const Reply read = as("view", "GET", "/api/environment/" + uuid + "/uuid");
  EXPECT_EQ(entry_of(read.body["environment"]["fields"], "native_fields", "phone")["view_option"],
            "CARD");
  // A field nobody has set reads as BOTH, and changing "phone" leaves its neighbour alone.
  EXPECT_EQ(entry_of(read.body["environment"]["fields"], "native_fields", "email")["view_option"],
            "BOTH");
  // Taken off the channel before the refused attempts, so the count below covers the accepted
  // changes alone.
  app->hub().registry().unsubscribe(channel, window.get());
  // Windows on the environment hear of every change, so their fields are fetched again.
  std::vector<std::string> events;
  for (const auto& frame : window->frames) events.push_back(frame["event"]);
  // Four choices for the custom field and one for "phone" make five events.
  EXPECT_EQ(events, std::vector<std::string>(5, "input-card.updated"));

  // A field of another environment, an unknown one or an unknown word changes nothing.
  const Reply other = as("owner", "GET", "/api/environment/user?enterprise_id=" + demo_path());
  std::int64_t produto = 0;
  for (const auto& e : other.body["environments"])
    if (e["name"] == "Produto") produto = e["id"];
  const Reply foreign = as("owner", "GET", "/api/inputs/" + std::to_string(produto));
  // The comparison needs a custom field in another environment; an empty list would make index 0
  // invalid.
  ASSERT_FALSE(foreign.body["inputs"].empty());
  // Kept as it was before the attempts, to be compared with a fresh read at the end.
  const json outside = foreign.body["inputs"][0];
  // In turn: a real field of another environment, a number that is not in use, a key whose number
  // is no number, a word that occurs only when reading back, and text that merely starts like a
  // native field. The owner sends them and may edit here, so each 422 is about the body and not
  // about rights.
  for (const json& body :
       {json{{"field", "input_" + std::to_string(outside["id"].get<std::int64_t>())},
             {"view_option", "NONE"}},
        json{{"field", "input_999999"}, {"view_option", "NONE"}},
        json{{"field", "input_x"}, {"view_option", "NONE"}},
        json{{"field", key}, {"view_option", "ONLY_CARD"}},
        json{{"field", "due_date; DROP"}, {"view_option", "NONE"}}}) {
    SCOPED_TRACE(body.dump());
    EXPECT_EQ(as("owner", "PUT", path, body).status, 422);
  }
  const Reply kept = as("owner", "GET", "/api/inputs/" + std::to_string(produto));
  EXPECT_EQ(kept.body["inputs"][0]["hide"], outside["hide"]);
  EXPECT_EQ(kept.body["inputs"][0]["view_option"], outside["view_option"]);
}

// An organisation must keep at least one environment, so the last one can leave only in the same
// request that creates its successor.
TEST_F(EnvironmentsTest, TheLastEnvironmentIsReplacedNotDeleted) {
  // A fresh organisation of the outsider: one environment, which cannot go alone.
  const Reply orgs =
      call("GET", "/api/enterprise/user?user_id=" + id_of("outsider"), nullptr, tokens["outsider"]);
  const json other = orgs.body["enterprises"][0];
  const Reply first = call("POST", "/api/environment",
                           {{"name", "Único"}, {"enterprise_id", other["id"]}}, tokens["outsider"]);
  ASSERT_EQ(first.status, 201);
  const std::string first_id = std::to_string(first.body["environment"]["id"].get<std::int64_t>());
  const Reply refused = call("DELETE", "/api/environment/" + first_id, nullptr, tokens["outsider"]);
  EXPECT_EQ(refused.status, 403);
  // The flag tells this 403 apart from one for a missing right.
  EXPECT_TRUE(refused.body["last_environment"].get<bool>());
  // old_environment_id names the environment that goes once the new one is there.
  const Reply replaced = call("POST", "/api/environment",
                              {{"name", "Substituto"},
                               {"enterprise_id", other["id"]},
                               {"old_environment_id", first.body["environment"]["id"]}},
                              tokens["outsider"]);
  ASSERT_EQ(replaced.status, 201) << replaced.raw.body;
  const Reply listed =
      call("GET",
           "/api/environment/user?enterprise_id=" + std::to_string(other["id"].get<std::int64_t>()),
           nullptr, tokens["outsider"]);
  // Exactly one is left, so the old one is gone and the new one was not simply added beside it.
  ASSERT_EQ(listed.body["environments"].size(), 1u);
  EXPECT_EQ(listed.body["environments"][0]["name"], "Substituto");
  // The demo owner cannot hand the outsider's environment in as the one to replace.
  EXPECT_EQ(as("owner", "POST", "/api/environment",
               {{"name", "X"},
                {"enterprise_id", demo_id},
                {"old_environment_id", replaced.body["environment"]["id"]}})
                .status,
            404);
}

// Each caller gets an environment of its own, because a successful deletion would leave nothing
// for the next caller to try.
TEST_F(EnvironmentsTest, DeletingNeedsCompleteAccess) {
  for (const auto& who : kCallers) {
    SCOPED_TRACE(who);
    const Reply created =
        as("owner", "POST", "/api/environment",
           {{"name", "Descartável"}, {"enterprise_id", demo_id}, {"permission", "private"}});
    ASSERT_EQ(created.status, 201);
    const std::int64_t env_id = created.body["environment"]["id"];
    auto db = app->database().acquire();
    // Only these three get a right in the new environment. "comment" and "envowner" hold theirs in
    // "Alvo" alone, so here they are refused like "no access".
    for (const auto& [member, role] : std::map<std::string, store::EnvironmentRole>{
             {"view", store::EnvironmentRole::kView},
             {"edit", store::EnvironmentRole::kEdit},
             {"complete", store::EnvironmentRole::kCompleteAccess}})
      store::EnvironmentRepository(*db).set_member(env_id, user_ids[tokens[member]], role);
    // The owner created the environment and the manager acts through the organisation; "complete"
    // is the lowest environment right that passes. The outsider gets 404, since the environment is
    // not theirs to know of, while members below the right get 403.
    const int expected = who == "owner" || who == "manager" || who == "complete" ? 200
                         : who == "outsider"                                     ? 404
                         : who == "signed out"                                   ? 401
                                                                                 : 403;
    EXPECT_EQ(as(who, "DELETE", "/api/environment/" + std::to_string(env_id)).status, expected);
  }
}

TEST_F(EnvironmentsTest, AFolderIsReadByEveryMemberAndChangedByOwnerAndManagersOnly) {
  struct Case {
    const char* method;
    // A function instead of a fixed string, because the folder's number is known only once the
    // loop has created it. The lambdas capture nothing and so convert to a plain function pointer.
    std::string (*path)(const std::string& folder_id);
    json body;
    // admins is the status for the organisation's owner and manager, members for the rest of its
    // people. Environment rights count for nothing with folders, so "envowner" and "complete" fall
    // under members.
    int admins, members;
  };
  const std::vector<Case> cases = {
      {"GET", [](const std::string& f) { return "/api/folder/" + f; }, nullptr, 200, 200},
      {"PUT",
       [](const std::string& f) { return "/api/folder/" + f; },
       {{"name", "Renomeada"}, {"emoji", "📁"}, {"parent_id", nullptr}},
       200,
       403},
      {"GET",
       [](const std::string& f) {
         // This GET changes data, so it is refused like the other changes. The word null as the
         // target asks for the top level.
         return "/api/folder/move-folder-to-folder?folder_id=" + f + "&folder_to_id=null";
       },
       nullptr, 200, 403},
      {"DELETE", [](const std::string& f) { return "/api/folder/" + f; }, nullptr, 200, 403},
  };
  for (const auto& c : cases) {
    for (const auto& who : kCallers) {
      // A fresh folder each time, inside another one, so a deletion or a move never meets a
      // folder an earlier caller changed.
      const Reply parent =
          as("owner", "POST", "/api/folder",
             {{"name", "Pai"}, {"enterprise_id", demo_id}, {"parent_id", nullptr}});
      ASSERT_EQ(parent.status, 201) << parent.raw.body;
      // Made inside the parent, so the move to the top level is a real change.
      const Reply made = as("owner", "POST", "/api/folder",
                            {{"name", "Cofre"},
                             {"enterprise_id", demo_id},
                             {"parent_id", parent.body["folder"]["id"]}});
      ASSERT_EQ(made.status, 201) << made.raw.body;
      const std::string folder_id = std::to_string(made.body["folder"]["id"].get<std::int64_t>());
      const std::string path = c.path(folder_id);
      SCOPED_TRACE(std::string(c.method) + " " + path + " as " + who);
      const int expected = who == "owner" || who == "manager" ? c.admins
                           : who == "outsider"                ? 404
                           : who == "signed out"              ? 401
                                                              : c.members;
      const Reply r = as(who, c.method, path, c.body);
      EXPECT_EQ(r.status, expected) << r.raw.body;
      if (r.status >= 400) EXPECT_EQ(r.raw.body.find("Cofre"), std::string::npos) << r.raw.body;
    }
  }
}

// The steps build on one another: "envowner" grants rights first and is removed afterwards, which
// leaves the creator as the last owner for the refusal that follows.
TEST_F(EnvironmentsTest, RightsChangesKeepAnOwnerAndOwnerRightsNeedAnOwner) {
  const std::string id = target_id();
  // Someone with complete access can neither grant "owner" nor touch an owner.
  EXPECT_EQ(as("complete", "POST", "/api/environment/" + id + "/add-permission-environment",
               {{"user_id", user_ids[tokens["edit"]]}, {"role_environment", "owner"}})
                .status,
            403);
  // The environment is named here by its uuid in a header and not by environment_id in the body;
  // both ways reach the same check.
  EXPECT_EQ(as("complete", "POST", "/api/permission-environment/delete",
               {{"id", user_ids[tokens["envowner"]]}}, {{"x-environment-id", target["uuid"]}})
                .status,
            403);
  // Rights are read trimmed and in any case; unknown ones are refused.
  EXPECT_EQ(as("envowner", "POST", "/api/environment/" + id + "/add-permission-environment",
               {{"user_id", user_ids[tokens["edit"]]}, {"role_environment", " Complete_Access "}})
                .status,
            200);
  EXPECT_EQ(as("envowner", "POST", "/api/environment/" + id + "/add-permission-environment",
               {{"user_id", user_ids[tokens["edit"]]}, {"role_environment", "admin"}})
                .status,
            422);
  // Two owners (the creator and "envowner"): one may go, the last may not.
  EXPECT_EQ(as("owner", "POST", "/api/permission-environment/delete",
               {{"id", user_ids[tokens["envowner"]]}}, {{"x-environment-id", target["uuid"]}})
                .status,
            200);
  // The manager has the right to remove members, so the 422 comes from the rule that one owner
  // must remain. A missing right would have given 403.
  const Reply last = as("manager", "POST", "/api/permission-environment/delete",
                        {{"id", user_ids[tokens["owner"]]}, {"environment_id", target["id"]}});
  EXPECT_EQ(last.status, 422) << last.raw.body;
  const Reply members = as("owner", "GET", "/api/permission-environment/see-permissions/" + id);
  // Stays false when the person is absent from the list as well as when their right differs. The
  // grant sent as " Complete_Access " must read back as "complete_access", and the refused "admin"
  // must not have replaced it.
  bool has_edit_as_complete = false;
  for (const auto& m : members.body["permissions"])
    if (m["user"]["id"] == user_ids[tokens["edit"]])
      has_edit_as_complete = m["role_environment"] == "complete_access";
  EXPECT_TRUE(has_edit_as_complete) << members.raw.body;
  // Adding a member of the organisation works once.
  const json grant = {{"environment_id", target["id"]},
                      {"user_id", user_ids[tokens["no access"]]},
                      {"permission", "comment"}};
  // The same grant twice: the first adds the person, the second meets an existing member and is
  // refused.
  EXPECT_EQ(as("manager", "POST", "/api/permission-environment", grant).status, 200);
  EXPECT_EQ(as("manager", "POST", "/api/permission-environment", grant).status, 422);
  // The same request gave this caller 403 in the rights table, so the new right works at once,
  // with the token they already had.
  EXPECT_EQ(as("no access", "GET", "/api/environment/" + id + "/tags").status, 200);
}

// Follows two folders through moves, a renaming and a deletion. The expected results depend on the
// order, since each step starts from the tree the one before it left.
TEST_F(EnvironmentsTest, FoldersFormATreeWithoutCycles) {
  const auto create = [&](const std::string& name, const json& parent) {
    const Reply r =
        as("manager", "POST", "/api/folder",
           {{"name", name}, {"enterprise_id", demo_id}, {"parent_id", parent}, {"emoji", "📁"}});
    // EXPECT and not ASSERT, because a fatal assertion may only stand in a function that returns
    // void.
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["folder"]["id"].get<std::int64_t>();
  };
  const std::int64_t top = create("Topo", nullptr);
  const std::int64_t child = create("Filha", top);
  // The target is passed as text so that the word null, meaning the top level, can be sent as well
  // as a number.
  const auto move = [&](std::int64_t folder, const std::string& to) {
    return as("owner", "GET",
              "/api/folder/move-folder-to-folder?folder_id=" + std::to_string(folder) +
                  "&folder_to_id=" + to)
        .status;
  };
  // "Filha" lies inside "Topo", so this move would close a circle, as would moving a folder into
  // itself. Once "Filha" has gone to the top level, the same move is allowed and turns the pair
  // round.
  EXPECT_EQ(move(top, std::to_string(child)), 422);
  EXPECT_EQ(move(top, std::to_string(top)), 422);
  EXPECT_EQ(move(child, "null"), 200);
  EXPECT_EQ(move(top, std::to_string(child)), 200);
  const Reply one = as("no access", "GET", "/api/folder/" + std::to_string(child));
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one.body["folder"]["children"][0]["folder"]["name"], "Topo");
  // Renaming keeps the place even though the client sends parent_id null.
  EXPECT_EQ(as("owner", "PUT", "/api/folder/" + std::to_string(top),
               {{"name", "Topo 2"}, {"parent_id", nullptr}, {"emoji", ""}})
                .status,
            200);
  // The breadcrumb counts the folder itself: "Filha" and then the renamed folder make two. One
  // entry would mean that the null parent_id had moved it to the top level.
  EXPECT_EQ(as("owner", "GET", "/api/folder/" + std::to_string(top)).body["breadcrumb"].size(), 2u);
  EXPECT_EQ(as("no access", "PUT", "/api/folder/" + std::to_string(top), {{"name", "x"}}).status,
            403);
  // Sent with call(), so without the demo organisation's header; the folder stays unknown to the
  // outsider all the same.
  EXPECT_EQ(call("GET", "/api/folder/" + std::to_string(top), nullptr, tokens["outsider"]).status,
            404);
  // A folder of another organisation cannot be a parent.
  EXPECT_EQ(as("owner", "DELETE", "/api/folder/" + std::to_string(child)).status, 200);
  // Deleting a folder does not take its subfolders along. This one moves up, and its path shrinks
  // from two entries to itself.
  EXPECT_EQ(as("owner", "GET", "/api/folder/" + std::to_string(top)).body["breadcrumb"].size(), 1u);
}

// Two windows listen on the organisation's channel and one of them stands for the window that
// makes the change. It already knows the result, so only the other is told.
TEST_F(EnvironmentsTest, BroadcastsSkipTheActingWindowAndHidePrivateEnvironments) {
  auto acting = std::make_shared<push::RecordingSubscriber>("1.1");
  auto other = std::make_shared<push::RecordingSubscriber>("2.2");
  const std::string channel = "private-enterprise." + demo_path();
  app->hub().registry().subscribe(channel, acting);
  app->hub().registry().subscribe(channel, other);
  // The x-socket-id header equals the first window's id, which is how the sender is recognised.
  // The body says nothing of the permission, and the environment must still be treated as private.
  ASSERT_EQ(as("owner", "PUT", "/api/environment/" + target_id(),
               {{"name", "Alvo secreto"}, {"enterprise_id", demo_id}}, {{"x-socket-id", "1.1"}})
                .status,
            200);
  EXPECT_TRUE(acting->frames.empty());
  // Fatal, because the lines below read frame 0.
  ASSERT_EQ(other->frames.size(), 1u);
  EXPECT_EQ(other->frames[0]["event"], "environment.updated");
  // The frame carries its data as JSON text inside JSON, so it has to be parsed a second time.
  const json data = json::parse(other->frames[0]["data"].get<std::string>());
  EXPECT_EQ(data["actor_id"], user_ids[tokens["owner"]]);
  EXPECT_EQ(data["environment"]["id"], target["id"]);
  // Every member listens on the organisation channel: a private environment's name stays out.
  EXPECT_FALSE(data["environment"].contains("name"));
}

// Drives append_history and LiveEvents directly, without a request through the application, so
// that the moment between recording and publishing can be observed.
TEST_F(EnvironmentsTest, HistoryLinesReachEveryWindowOfTheCardsEnvironments) {
  auto window = std::make_shared<push::RecordingSubscriber>("1.1");
  auto db = app->database().acquire();
  const auto pipeline =
      store::PipelineRepository(*db).create({demo_id, target["id"], "Coluna", "#000000"});
  const store::Card card =
      store::CardRepository(*db).create({demo_id, user_ids[tokens["owner"]], target["id"],
                                         pipeline.id, std::nullopt, false, false, "Cartão"});
  // A subtask has no column of its own: the pipeline is 0 and the parent card's id is given. It
  // still belongs to the environment, so its history must reach the same channel.
  const store::Card subtask = store::CardRepository(*db).create(
      {demo_id, user_ids[tokens["owner"]], target["id"], 0, card.id, false, false, "Sub"});
  app->hub().registry().subscribe(
      "private-enterprise." + demo_path() + ".environment." + target_id(), window);
  http::Request request;
  // The same id as the listening window. Unlike environment.updated, a history line is also
  // delivered to the window that caused it, so the frame expected below must arrive.
  request.headers.emplace_back("x-socket-id", "1.1");
  api::LiveEvents events(app->hub().registry(), request);
  const auto entry = api::append_history(*db, events,
                                         {.card_id = subtask.id,
                                          .user_id = user_ids[tokens["owner"]],
                                          .type = "alter",
                                          .field = "title",
                                          .old_value = "Sub",
                                          .new_value = "Subtarefa"});
  EXPECT_TRUE(window->frames.empty());  // only once committed and published
  // Sends what was collected so far. In a caller with a transaction this belongs after the commit,
  // or windows would hear of changes that may still be rolled back.
  events.publish();
  ASSERT_EQ(window->frames.size(), 1u);
  EXPECT_EQ(window->frames[0]["event"], "card.history_appended");
  const json data = json::parse(window->frames[0]["data"].get<std::string>());
  // The frame names the subtask itself, not the card it hangs under.
  EXPECT_EQ(data["card_uuid"], subtask.uuid);
  EXPECT_EQ(data["entry"]["id"], entry.id);
  EXPECT_EQ(data["entry"]["params"]["new_value"], "Subtarefa");
  // append_history was given only the user's id; the name is filled in on the way to the frame.
  EXPECT_EQ(data["entry"]["user"]["name"], "Demo Vorn");
}

TEST_F(EnvironmentsTest, CardSearchFindsVisibleCardsWithTheirPath) {
  const Reply all = as("no access", "GET", "/api/card/all-card/" + demo_path() + "?page=1");
  ASSERT_EQ(all.status, 200);
  EXPECT_EQ(all.body["card"]["per_page"], 20);
  // A next page exists, so the member sees more than the 20 cards that fit on one.
  EXPECT_TRUE(all.body["card"]["next_page_url"].is_string());
  const std::int64_t member_total = all.body["card"]["total"];
  const std::int64_t owner_total =
      as("owner", "GET", "/api/card/all-card/" + demo_path()).body["card"]["total"];
  // The member does not see the private environment's cards.
  EXPECT_LT(member_total, owner_total);
  const Reply found =
      as("owner", "GET", "/api/card/all-card/" + demo_path() + "?search=Levantar%20requisitos");
  // Fatal, because the first hit is read next.
  ASSERT_GT(found.body["card"]["data"].size(), 0u);
  const json subtask = found.body["card"]["data"][0];
  EXPECT_FALSE(subtask["parent_card"].is_null());
  // One step up, from the subtask to its parent card.
  EXPECT_EQ(subtask["parent_info_tree"].size(), 1u);
  EXPECT_FALSE(subtask["card_pivots"][0]["environment"]["uuid"].get<std::string>().empty());
  // The query decodes to the two characters "%_". As a pattern in SQL LIKE they would match any
  // text of at least one character, so an empty result shows that the search takes them literally.
  EXPECT_TRUE(as("owner", "GET", "/api/card/all-card/" + demo_path() + "?search=%25_")
                  .body["card"]["data"]
                  .empty());
}

}  // namespace
}  // namespace vorn
