// Relation values never show a reader a card they may not read: every read path of a card that
// holds one (board snapshot, column page, card detail, stored values, card record, subtask list,
// history) names the related card only to readers who may read it, and live events name it to
// nobody.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/application_fixture.hpp"
#include "push/recording_subscriber.hpp"
#include "store/cards.hpp"
#include "store/environments.hpp"
#include "store/organisations.hpp"
#include "store/pipelines.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// The demo organisation with two private environments, "Origem" (A) and "Destino" (B). Members:
// "ambos" (edit in A, view in B) and "so_a" (edit in A only). A card "Pedido" of A and its
// subtask "Parte" point at "Contrato Sigiloso" of B; "Pedido pessoal" and its subtask "Parte
// pessoal" point at "Plano Reservado", which left B for the owner's private card "Agenda".
// "Rascunho" is a card of A, which every member of A reads.
class RelatedCardReadingTest : public testing::ApplicationFixture {
 public:
  using Reply = ApplicationFixture::Reply;

  // Where a reader meets a relation value: the reply to a read of `holder`, and the value in it.
  struct ReadPath {
    // Goes into the failure trace with the reader and the holder, so a failed expectation says
    // which read path it came from.
    const char* name;
    // Returns the whole reply beside the value, because the checks search the raw body for the
    // title as well as looking at the value. The value is null when the reply does not hold it.
    // The fixture comes in as a parameter, so the lambdas need no captures.
    std::function<std::pair<Reply, json>(RelatedCardReadingTest& t, const std::string& who,
                                         const std::string& holder)>
        read;
  };

  // Both titles serve as keys of `cards` and as the text searched for in raw replies. The relation
  // field is named "Contrato", which does not contain the full title, so the field's own name in a
  // reply is no false match.
  static constexpr const char* kVisibleTarget = "Contrato Sigiloso";
  static constexpr const char* kPrivateTarget = "Plano Reservado";

  // The order matters: members need tokens, cards need environments and an owner, subtasks need
  // their parents, and values need both the cards and the field. The move out of B comes last, so
  // that the values already point at the card when it leaves.
  void SetUp() override {
    ApplicationFixture::SetUp();
    // A fatal failure in the base only returns from the base's SetUp, so it has to be looked at
    // here to stop the rest.
    if (HasFatalFailure()) return;
    tokens["dono"] = sign_in("demo@vorn.local");
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(tokens["dono"], demo));
    demo_id = demo["id"];
    origin = environment("Origem");
    target = environment("Destino");
    {
      auto db = app->database().acquire();
      for (const char* who : {"ambos", "so_a"}) {
        sign_up(who, std::string(who) + "@example.com");
        tokens[who] = sign_in(std::string(who) + "@example.com");
        // `user_ids` is looked up by token, not by name, so the sign-in has to come before this
        // line.
        store::OrganisationRepository(*db).set_member(demo_id, user_ids[tokens[who]],
                                                      store::Role::kMember);
        store::EnvironmentRepository(*db).set_member(origin, user_ids[tokens[who]],
                                                     store::EnvironmentRole::kEdit);
      }
      // Only "ambos" gets a right in B. "so_a" stays without any there, which makes it the reader
      // from whom both targets must be kept.
      store::EnvironmentRepository(*db).set_member(target, user_ids[tokens["ambos"]],
                                                   store::EnvironmentRole::kView);
      // The map is walked in title order, not in the order written here, so nothing may rely on
      // which card gets the lower id.
      for (const auto& [title, where] :
           std::map<std::string, std::int64_t>{{"Pedido", origin},
                                               {"Pedido pessoal", origin},
                                               {"Rascunho", origin},
                                               {kVisibleTarget, target},
                                               {kPrivateTarget, target}})
        cards[title] = card(*db, title, where);
    }
    cards["Parte"] = subtask("Pedido", "Parte");
    cards["Parte pessoal"] = subtask("Pedido pessoal", "Parte pessoal");
    // The field belongs to A and offers cards of B, so a holder in A can point at a card that some
    // readers of A cannot read.
    const Reply field = as("dono", "POST", "/api/environment/input",
                           {{"name", "Contrato"},
                            {"type", "relation"},
                            {"environment_id", origin},
                            {"enterprise_id", demo_id},
                            {"relation_environment_id", target}});
    // A fatal failure in SetUp keeps the test body from running, so no test starts with `input_id`
    // still 0.
    ASSERT_EQ(field.status, 201) << field.raw.body;
    input_id = field.body["input"]["id"];
    for (const auto& [holder, related] :
         std::map<std::string, std::string>{{"Pedido", kVisibleTarget},
                                            {"Parte", kVisibleTarget},
                                            {"Pedido pessoal", kPrivateTarget},
                                            {"Parte pessoal", kPrivateTarget}})
      ASSERT_EQ(relate(holder, related).status, 200) << holder;
    // The second target leaves B: it becomes a subtask of the owner's private card.
    const Reply agenda = as("dono", "POST", "/api/card/create-private-card",
                            {{"title", "Agenda"}, {"enterprise_id", demo_id}});
    ASSERT_EQ(agenda.status, 201) << agenda.raw.body;
    // The value on "Pedido pessoal" is not written again after this move: it goes on pointing at
    // the same card, which a view right in B no longer opens.
    ASSERT_EQ(as("dono", "PUT", "/api/task/move-subtask/" + std::to_string(cards[kPrivateTarget]),
                 {{"parent_card_id", agenda.body["card_id"]}})
                  .status,
              200);
  }

  // Creates a private environment as the owner, so that nobody else reads it until SetUp adds them
  // as members. It uses EXPECT because a gtest ASSERT cannot stand in a function that returns a
  // value.
  std::int64_t environment(const char* name) {
    const Reply created =
        as("dono", "POST", "/api/environment",
           {{"name", name}, {"enterprise_id", demo_id}, {"permission", "private"}});
    EXPECT_EQ(created.status, 201) << created.raw.body;
    return created.body["environment"]["id"];
  }

  // Writes through the repositories instead of the API, with "dono" as the creator. All cards made
  // here for one environment share its first column, which is created when there is none;
  // `origin_column` relies on this.
  std::int64_t card(store::Connection& db, const std::string& title, std::int64_t where) {
    store::PipelineRepository pipelines(db);
    auto columns = pipelines.of_environment(where);
    const std::int64_t column =
        columns.empty() ? pipelines.create({demo_id, where, "A", "#112233", {}, false}).id
                        : columns.front().id;
    return store::CardRepository(db)
        .create({.enterprise_id = demo_id,
                 .user_id = user_ids[tokens["dono"]],
                 .environment_id = where,
                 .pipeline_id = column,
                 .title = title})
        .id;
  }

  // The parent has to be in `cards` already, since its id becomes part of the path.
  std::int64_t subtask(const std::string& parent, const std::string& title) {
    const Reply r = as("dono", "POST", "/api/card/" + std::to_string(cards[parent]) + "/subtask",
                       {{"title", title}});
    EXPECT_EQ(r.status, 201) << r.raw.body;
    return r.body["subtask"]["id"];
  }

  // Sets the relation field of `holder`, replacing the value it had. The reply is returned
  // unchecked, so callers assert its status. The environment sent is B even when the related card
  // is one of A, as with "Rascunho".
  Reply relate(const std::string& holder, const std::string& related,
               const std::string& who = "dono") {
    return as(who, "PUT", "/api/inputs/add-content",
              {{"card_id", cards[holder]},
               {"input_card_id", input_id},
               {"content", "null"},
               {"content_id", 0},
               {"relation_card_id", cards[related]},
               {"relation_environment_id", target}});
  }

  // Sends a request as one of the named members, within the demo organisation through its header.
  // `who` has to be a key of `tokens`.
  Reply as(const std::string& who, const std::string& method, const std::string& path,
           const json& body = nullptr) {
    return call(method, path, body, tokens[who],
                {{"x-enterprise-id", demo["uuid"].get<std::string>()}});
  }

  // The card must exist, as the lookup's result is dereferenced without a check.
  std::string uuid_of(std::int64_t card) {
    auto db = app->database().acquire();
    return store::CardRepository(*db).by_id(card)->uuid;
  }

  std::int64_t origin_column() {
    auto db = app->database().acquire();
    return store::PipelineRepository(*db).of_environment(origin).front().id;
  }

  // The relation field's value in a list of card values (InputValue or ContentInput).
  json value_in(const json& values) const {
    // The default of 0 makes entries without the key pass by, since no real field has that id once
    // SetUp is done. With no match the result is null, which the callers' checks turn into a
    // failure.
    for (const auto& v : values)
      if (v.value("input_card_id", std::int64_t{0}) == input_id) return v;
    return nullptr;
  }

  // Entries of a page keep the id beside the card, not only inside it, so the match is on the
  // outer `card_id` and the inner object is returned. Null means that the card is not in this
  // page.
  json card_in_page(const json& page, std::int64_t card_id) const {
    for (const auto& item : page["data"])
      if (item["card_id"] == card_id) return item["card"];
    return nullptr;
  }

  json demo;
  std::int64_t demo_id = 0;
  std::int64_t origin = 0;
  std::int64_t target = 0;
  std::int64_t input_id = 0;
  // Member name to token. A user's id takes two steps: name to token here, then token to id in
  // `user_ids`.
  std::map<std::string, std::string> tokens;
  // Title at creation to card id. The keys stay as they are when a test renames a card, so
  // "Pedido" still finds it after it becomes "Pedido revisto".
  std::map<std::string, std::int64_t> cards;
};

TEST_F(RelatedCardReadingTest, ValuesNameTheRelatedCardOnlyToItsReaders) {
  const std::vector<ReadPath> paths = {
      {"board snapshot",
       [](auto& t, const auto& who, const auto& holder) {
         // The board lists cards by column, so each column is searched and `found` stays null if
         // none has the holder.
         const auto r = t.as(who, "GET", "/api/environment/" + std::to_string(t.origin) + "/board");
         json found;
         for (const auto& column : r.body["pipelines"]) {
           const json card = t.card_in_page(column["cards"], t.cards[holder]);
           if (!card.is_null()) found = t.value_in(card["inputs"]);
         }
         return std::pair(r, found);
       }},
      {"column page",
       [](auto& t, const auto& who, const auto& holder) {
         const auto r =
             t.as(who, "GET", "/api/pipeline/cards/" + std::to_string(t.origin_column()));
         const json card = t.card_in_page(r.body["card_pivot"], t.cards[holder]);
         return std::pair(r, card.is_null() ? card : t.value_in(card["inputs"]));
       }},
      {"card detail's stored values",
       [](auto& t, const auto& who, const auto& holder) {
         const auto r = t.as(who, "GET", "/api/card/v2/" + t.uuid_of(t.cards[holder]));
         return std::pair(r, t.value_in(r.body["content_inputs"]));
       }},
      {"card detail's card",
       [](auto& t, const auto& who, const auto& holder) {
         const auto r = t.as(who, "GET", "/api/card/v2/" + t.uuid_of(t.cards[holder]));
         // The same reply as the path before, but another list: the detail carries the values once
         // beside the card and once inside it, and both have to keep the title back.
         return std::pair(r, t.value_in(r.body["card"]["inputs"]));
       }},
      {"values by card",
       [](auto& t, const auto& who, const auto& holder) {
         const auto r =
             t.as(who, "GET", "/api/inputs/find-by-card-id/" + std::to_string(t.cards[holder]));
         return std::pair(r, t.value_in(r.body["content"]));
       }},
      {"card record",
       [](auto& t, const auto& who, const auto& holder) {
         const auto r = t.as(who, "GET", "/api/card/" + std::to_string(t.cards[holder]));
         return std::pair(r, t.value_in(r.body["card"]["inputs"]));
       }},
      {"subtask list",  // the holder's subtask, which points at the same card
       [](auto& t, const auto& who, const auto& holder) {
         const auto r =
             t.as(who, "GET", "/api/card/" + std::to_string(t.cards[holder]) + "/subtask?step=all");
         json found;
         // Each holder has exactly one subtask, so the last value found is the only one.
         for (const auto& child : r.body["subtasks"]["data"]) found = t.value_in(child["inputs"]);
         return std::pair(r, found);
       }},
  };
  struct Case {
    const char* reader;
    const char* holder;
    const char* related;
    bool named;
  };
  // Five cases over seven paths make 35 reads. The last row is the subtle one: "ambos" may view B,
  // but "Plano Reservado" has moved under the owner's private card, so that right must not name it
  // any more.
  const Case cases[] = {
      {"dono", "Pedido", kVisibleTarget, true},
      {"ambos", "Pedido", kVisibleTarget, true},
      {"so_a", "Pedido", kVisibleTarget, false},
      {"dono", "Pedido pessoal", kPrivateTarget, true},
      {"ambos", "Pedido pessoal", kPrivateTarget, false},
  };
  for (const auto& c : cases) {
    for (const auto& path : paths) {
      SCOPED_TRACE(std::string(c.reader) + " reading " + c.holder + " through " + path.name);
      const auto [reply, value] = path.read(*this, c.reader, c.holder);
      ASSERT_EQ(reply.status, 200) << reply.raw.body;
      // Catches a value that was not found. Without this, a reply that left the relation out
      // altogether could look like a title well kept.
      ASSERT_TRUE(value.is_object()) << reply.raw.body;
      // The id is given to every reader, also to those from whom the title is kept.
      EXPECT_EQ(value["relation_card_id"], cards[c.related]);
      if (c.named) {
        // Searches the whole reply, so a title in some other part of it counts too.
        EXPECT_NE(reply.raw.body.find(c.related), std::string::npos);
        EXPECT_EQ(value["relation_card"]["title"], c.related);
        // For a reader of the related card the flag is absent, not false.
        EXPECT_FALSE(value.contains("relation_restricted"));
      } else {
        EXPECT_EQ(reply.raw.body.find(c.related), std::string::npos) << reply.raw.body;
        EXPECT_EQ(value["relation_restricted"], true);
        EXPECT_TRUE(value["relation_card"].is_null());
        EXPECT_TRUE(value["relation_environment_id"].is_null());
        // Not every list of values has this key, so it is checked only where present.
        if (value.contains("value")) EXPECT_TRUE(value["value"].is_null());
      }
    }
  }
}

// A column that shows members only their own cards hides the others' cards behind relations
// too: "ambos" reads the related card only once responsible for it; the owner always does.
TEST_F(RelatedCardReadingTest, ColumnsForOwnCardsKeepOthersCardsBackInRelations) {
  {
    auto db = app->database().acquire();
    // Changes the columns of B only. "Pedido" is in a column of A, so all three members can still
    // open it and only the relation's answer changes.
    db->run("UPDATE pipelines SET only_responsable_card = 1 WHERE environment_id = ?", target);
  }
  const auto named = [&](const std::string& who) {
    const Reply r = as(who, "GET", "/api/card/v2/" + uuid_of(cards["Pedido"]));
    EXPECT_EQ(r.status, 200) << r.raw.body;
    // Reads an absent flag as named. If the value itself were missing, `value` would throw on the
    // null, so that cannot pass for named.
    return !value_in(r.body["content_inputs"]).value("relation_restricted", false);
  };
  // Nor do the relation pickers offer it: the organisation's search, one environment's, and
  // the columns of one environment.
  const auto offered = [&](const std::string& who) {
    const std::string term = "?searchTerm=Contrato";
    const std::string env = std::to_string(target);
    std::vector<bool> found;
    for (const std::string& path : {"/api/relation-input/cards" + term,
                                    "/api/relation-input/cards" + term + "&environment_id=" + env,
                                    "/api/pipeline/card-light/" + env + term}) {
      const Reply r = as(who, "GET", path);
      EXPECT_EQ(r.status, 200) << path << " " << r.raw.body;
      // Looks for the full title, not the search term, so a reply that merely repeated "Contrato"
      // would not count as an offer.
      found.push_back(r.raw.body.find(kVisibleTarget) != std::string::npos);
    }
    // One result for each picker, in the order of the paths above.
    return found;
  };
  // The size must equal the number of paths in `offered`; a picker added there needs a 4 here.
  const std::vector<bool> everywhere(3, true), nowhere(3, false);
  EXPECT_TRUE(named("dono"));
  EXPECT_EQ(offered("dono"), everywhere);
  EXPECT_FALSE(named("ambos"));
  EXPECT_EQ(offered("ambos"), nowhere);
  {
    auto db = app->database().acquire();
    store::CardRepository(*db).add_responsible(cards[kVisibleTarget], user_ids[tokens["ambos"]]);
  }
  EXPECT_TRUE(named("ambos"));
  EXPECT_EQ(offered("ambos"), everywhere);
  // "so_a" has no right in B, so the change made for "ambos" must not open the card to it.
  EXPECT_FALSE(named("so_a"));
}

// Changes "Pedido" once more so that its latest line has a related card on both sides, while
// "Pedido pessoal" keeps the line from SetUp, where the field got its first value.
TEST_F(RelatedCardReadingTest, HistoryShowsTheRelatedTitleOnlyToItsReaders) {
  ASSERT_EQ(relate("Pedido", "Rascunho").status, 200);
  struct Case {
    const char* reader;
    const char* holder;
    json old_value;  // as the latest line shows it to the reader; null when kept back
    json new_value;
  };
  // On "Pedido" the latest line goes from "Contrato Sigiloso" to "Rascunho", so "so_a" loses only
  // the old side. On "Pedido pessoal" the old side is null even for the owner, because there was
  // no value before.
  const Case cases[] = {
      {"dono", "Pedido", kVisibleTarget, "Rascunho"},
      {"ambos", "Pedido", kVisibleTarget, "Rascunho"},
      {"so_a", "Pedido", nullptr, "Rascunho"},
      {"dono", "Pedido pessoal", nullptr, kPrivateTarget},
      {"ambos", "Pedido pessoal", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reader) + " reading the history of " + c.holder);
    const Reply r = as(c.reader, "GET", "/api/card/" + uuid_of(cards[c.holder]) + "/history");
    ASSERT_EQ(r.status, 200) << r.raw.body;
    // The newest line comes first.
    const json& latest = r.body["history"][0];
    ASSERT_EQ(latest["type"], "field_changed");
    EXPECT_EQ(latest["old_value"], c.old_value);
    EXPECT_EQ(latest["new_value"], c.new_value);
    // The line repeats the new value in `changes` and `params`, so each copy has to be kept back
    // as well.
    EXPECT_EQ(latest["changes"]["new_value"], c.new_value);
    EXPECT_EQ(latest["params"]["new_value"], c.new_value);
    // Kept back only where a related card stands behind the value.
    const bool old_kept = c.old_value.is_null() && std::string(c.holder) == "Pedido";
    // Tells the two kinds of null apart: "so_a" on "Pedido" expects the flag, while "dono" on
    // "Pedido pessoal" has a null old value and expects none.
    EXPECT_EQ(latest.value("old_value_restricted", false), old_kept);
    // The new side points at a card in each case, so a null there can only mean that it was kept
    // back.
    EXPECT_EQ(latest.value("new_value_restricted", false), c.new_value.is_null());
    // Covers the whole history, not just the latest line. For "so_a" this includes the earlier
    // line from SetUp that first set "Contrato Sigiloso" on "Pedido".
    for (const char* title : {kVisibleTarget, kPrivateTarget}) {
      const bool shown = c.old_value == title || c.new_value == title;
      EXPECT_EQ(r.raw.body.find(title) != std::string::npos, shown) << title;
    }
  }
}

TEST_F(RelatedCardReadingTest, LiveEventsNameNoRelatedCard) {
  const std::string channel =
      "private-enterprise." + std::to_string(demo_id) + ".environment." + std::to_string(origin);
  // Moves the value away before anyone listens, so that setting "Contrato Sigiloso" again below is
  // a real change and this step leaves no frames in the window.
  ASSERT_EQ(relate("Pedido", "Rascunho").status, 200);
  auto window = std::make_shared<push::RecordingSubscriber>("7.7");
  app->hub().registry().subscribe(channel, window);
  // A new value (a history line and the card), then another change that passes the card on.
  ASSERT_EQ(relate("Pedido", kVisibleTarget, "ambos").status, 200);
  // Changes only the title, yet the event carries the card with its values, so the relation has to
  // be kept back here too.
  ASSERT_EQ(as("ambos", "PUT", "/api/card/" + std::to_string(cards["Pedido"]),
               {{"title", "Pedido revisto"}})
                .status,
            200);
  // The frames stay readable afterwards, since the test holds its own pointer to the subscriber.
  app->hub().registry().unsubscribe(channel, window.get());
  std::map<std::string, int> seen;
  for (const auto& frame : window->frames) {
    const std::string event = frame["event"];
    const std::string data = frame["data"];
    ++seen[event];
    // Holds although "ambos", who made the change, may read the card: a frame goes to the channel,
    // not to one reader.
    EXPECT_EQ(data.find(kVisibleTarget), std::string::npos) << event << ": " << data;
    // A frame's data is JSON inside a string, so it needs a parse of its own.
    const json payload = json::parse(data);
    if (event == "card.updated") {
      const json value = value_in(payload["card"]["inputs"]);
      // Both changes come after the value was set back, so each updated card must carry this id.
      EXPECT_EQ(value["relation_card_id"], cards[kVisibleTarget]);
      EXPECT_EQ(value["relation_restricted"], true);
    }
  }
  // Without these minimums the loop would also pass with no frames at all. The two changes give at
  // least two card events, and the new value at least one history line.
  EXPECT_GE(seen["card.updated"], 2);
  EXPECT_GE(seen["card.history_appended"], 1);
}

TEST_F(RelatedCardReadingTest, AReaderGivenTheRightSeesTheTitleAtOnce) {
  const std::string board = "/api/environment/" + std::to_string(origin) + "/board";
  // The starting point: "so_a" has no right in B. The same reader asks for the same path all three
  // times, so only the right differs between the replies.
  ASSERT_EQ(as("so_a", "GET", board).raw.body.find(kVisibleTarget), std::string::npos);
  // The same request again is answered from the kept reply; a right given in between drops it.
  ASSERT_EQ(as("dono", "POST", "/api/permission-environment",
               {{"environment_id", target},
                {"user_id", user_ids[tokens["so_a"]]},
                {"permission", "view"}})
                .status,
            200);
  // No new sign-in lies between the grant and this read, so the token from SetUp has to be enough.
  EXPECT_NE(as("so_a", "GET", board).raw.body.find(kVisibleTarget), std::string::npos);
  // And taken back, it goes again.
  ASSERT_EQ(call("POST", "/api/permission-environment/delete",
                 {{"id", user_ids[tokens["so_a"]]}, {"environment_id", target}}, tokens["dono"],
                 {{"x-enterprise-id", demo["uuid"].get<std::string>()}})
                .status,
            200);
  EXPECT_EQ(as("so_a", "GET", board).raw.body.find(kVisibleTarget), std::string::npos);
}

}  // namespace
}  // namespace vorn
