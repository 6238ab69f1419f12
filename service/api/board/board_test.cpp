// The board through Application::handle: the snapshot and column pages under every filter, search
// and sort, paging by number and by cursor while cards move, moving cards, the column requests and
// who may do what.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "api/board/board_replies.hpp"
#include "app/application_fixture.hpp"
#include "push/recording_subscriber.hpp"
#include "store/cards.hpp"
#include "store/environments.hpp"
#include "store/organisations.hpp"
#include "store/pipelines.hpp"

namespace vorn {
namespace {

using nlohmann::json;

// A private environment "Quadro" of the demo organisation with columns "A" (six cards of known
// fields), "B" (empty) and "C", and members holding each right in it.
class BoardTest : public testing::ApplicationFixture {
 protected:
  // Builds the environment, its members, columns, labels and cards. A fatal failure in the base
  // SetUp returns only from that function, so it has to be asked for here before anything uses the
  // application.
  void SetUp() override {
    ApplicationFixture::SetUp();
    if (HasFatalFailure()) return;
    tokens["owner"] = sign_in("demo@vorn.local");
    tokens["no access"] = sign_in("membro@vorn.local");
    tokens["signed out"] = "";
    ASSERT_NO_FATAL_FAILURE(read_first_organisation(tokens["owner"], demo));
    demo_id = demo["id"];
    const Reply created =
        call("POST", "/api/environment",
             {{"name", "Quadro"}, {"enterprise_id", demo_id}, {"permission", "private"}},
             tokens["owner"]);
    ASSERT_EQ(created.status, 201) << created.raw.body;
    environment_id = created.body["environment"]["id"];
    auto db = app->database().acquire();
    // Each caller joins the organisation as a plain member and then gets one right in the
    // environment, so what they may do on the board comes from that right. user_ids is looked up
    // by token, so the sign-in has to come before both set_member calls.
    for (const auto& [who, role] : std::map<std::string, store::EnvironmentRole>{
             {"view", store::EnvironmentRole::kView},
             {"comment", store::EnvironmentRole::kComment},
             {"edit", store::EnvironmentRole::kEdit},
             {"complete", store::EnvironmentRole::kCompleteAccess}}) {
      sign_up(who, who + "@example.com");
      tokens[who] = sign_in(who + "@example.com");
      store::OrganisationRepository(*db).set_member(demo_id, user_ids[tokens[who]],
                                                    store::Role::kMember);
      store::EnvironmentRepository(*db).set_member(environment_id, user_ids[tokens[who]], role);
    }
    store::PipelineRepository pipelines(*db);
    // A new environment may come with columns of its own: the fixture's go after them.
    for (const char* name : {"A", "B", "C"})
      columns[name] =
          pipelines.create({demo_id, environment_id, name, "#112233", std::nullopt, false}).id;
    labels["L1"] = pipelines.create_label(environment_id, "L1", "#ff0000").id;
    labels["L2"] = pipelines.create_label(environment_id, "L2", "#00ff00").id;
    const std::int64_t owner = user_ids[tokens["owner"]];
    const std::int64_t editor = user_ids[tokens["edit"]];
    // One card of column A. Its status follows from two fields: neither progress nor conclusion is
    // pending (Alpha bug), progress alone is in progress (Beta), and a conclusion is completed
    // with progress (Delta) or without it (Gamma bug).
    struct Seed {
      const char* title;
      std::optional<std::string> priority;
      std::vector<std::int64_t> responsible;
      std::vector<std::string> labels;
      const char* created;  // day, at noon UTC
      std::optional<std::string> progress;
      std::optional<std::string> conclusion;
      std::optional<std::string> due;
    };
    // The order of this list is the starting order of column A, which many tests compare against.
    // The due dates come in two forms, with a time and as a bare date (Epsilon), and the date
    // filters have to handle both. Changing a value here changes the expected lists of the filter
    // test.
    const std::vector<Seed> seeds = {
        {"Alpha bug", "Urgente", {owner}, {"L1"}, "2026-01-10", {}, {}, "2026-02-01 00:00:00"},
        {"Beta", "Alta", {editor}, {"L1", "L2"}, "2026-01-15", "2026-01-16 09:00:00", {},
         "2026-02-10 00:00:00"},
        {"Gamma bug", "Média", {}, {}, "2026-02-01", {}, "2026-02-05 10:00:00", {}},
        {"Delta", "Baixa", {owner, editor}, {"L2"}, "2026-02-20", "2026-02-21 08:00:00",
         "2026-03-01 18:30:00", {}},
        {"Epsilon", {}, {}, {}, "2026-03-01", {}, {}, "2026-03-15"},
        {"100% done_", {}, {}, {}, "2026-03-05", {}, {}, {}},
    };
    store::CardRepository cards(*db);
    for (const auto& s : seeds) {
      const store::Card card = cards.create({.enterprise_id = demo_id,
                                             .user_id = owner,
                                             .environment_id = environment_id,
                                             .pipeline_id = columns["A"],
                                             .title = s.title,
                                             .priority = s.priority,
                                             .due_date = s.due,
                                             .date_conclusion = s.conclusion,
                                             .progress = s.progress});
      // The creation time is overwritten after the insert so the date filters have fixed days to
      // work on. Noon lies inside the UTC day: created_to=2026-01-10 finds Alpha bug, created that
      // day at 12:00, only if the bound takes in the whole day.
      db->run("UPDATE cards SET created_at = unixepoch(?) WHERE id = ?",
              std::string(s.created) + " 12:00:00", card.id);
      for (const auto user : s.responsible) cards.add_responsible(card.id, user);
      for (const auto& label : s.labels) cards.add_label(card.id, labels[label]);
      card_ids[s.title] = card.id;
    }
  }

  // Sends a request as one of the named callers, always with the demo organisation's uuid in the
  // scope header. tokens[who] adds an empty entry for an unknown name instead of failing, so a
  // misspelt caller shows up as a wrong status.
  Reply as(const std::string& who, const std::string& method, const std::string& path,
           const json& body = nullptr, Headers headers = {}) {
    headers.emplace_back("x-enterprise-id", demo["uuid"].get<std::string>());
    return call(method, path, body, tokens[who], std::move(headers));
  }
  std::string board_path() const {
    return "/api/environment/" + std::to_string(environment_id) + "/board";
  }
  std::string column_path(const std::string& name) {
    return "/api/pipeline/cards/" + std::to_string(columns[name]);
  }
  static std::vector<std::string> titles(const json& page) {
    std::vector<std::string> list;
    for (const auto& item : page["data"]) list.push_back(item["card"]["title"]);
    return list;
  }
  // The snapshot's column of that id.
  static json column_of(const json& snapshot, std::int64_t id) {
    for (const auto& p : snapshot["pipelines"]) {
      if (p["id"] == id) return p;
    }
    // Null instead of a failure lets a test ask whether a column is gone, as the delete checks do
    // with is_null().
    return nullptr;
  }
  // The id of the card's placement row, which is what a move request names, not the card id. It is
  // read from the table at each call; 0 means the card has no placement.
  std::int64_t pivot_of(const std::string& title) {
    auto db = app->database().acquire();
    auto q = db->query("SELECT id FROM card_pivots WHERE card_id = ?", card_ids[title]);
    return q->step() ? q->int64(0) : 0;
  }

  std::map<std::string, std::string> tokens;
  json demo;
  std::int64_t demo_id = 0;
  std::int64_t environment_id = 0;
  std::map<std::string, std::int64_t> columns;
  std::map<std::string, std::int64_t> labels;
  std::map<std::string, std::int64_t> card_ids;
};

// Each query is read twice, in the snapshot and as the first page of column A, and both have to
// give the same titles in the same order with the same totals. A filter that works in only one of
// the two reads fails here.
TEST_F(BoardTest, FiltersSearchAndSortApplyToSnapshotAndColumnPagesAlike) {
  const std::string owner = std::to_string(user_ids[tokens["owner"]]);
  const std::string editor = std::to_string(user_ids[tokens["edit"]]);
  const std::string l1 = std::to_string(labels["L1"]);
  const std::string l2 = std::to_string(labels["L2"]);
  struct Case {
    // Goes into the address as it stands, so values are already encoded: %25+done_ reads as "%
    // done_" and m%C3%A9dia as "média".
    std::string query;
    // Titles in reply order. The size also serves as the expected total, which works because six
    // cards fit on one page of the default size.
    std::vector<std::string> expected;
  };
  // Values of one filter widen it: L1 or L2 gives Alpha bug, Beta and Delta. Different filters
  // narrow: the owner's cards that are completed leave Delta. Search ignores case and takes % and
  // _ literally, so "_" finds one title and not all six. Priority ignores case and accents, so
  // MEDIA finds "Média". Date ranges include both end days: conclusion_to=2026-03-01 keeps Delta,
  // concluded that day at 18:30. Both sort_by and sortBy are accepted.
  const std::vector<Case> cases = {
      // Rank order: "Epsilon" was moved to the head of the column.
      {"", {"Epsilon", "Alpha bug", "Beta", "Gamma bug", "Delta", "100% done_"}},
      {"search=BUG", {"Alpha bug", "Gamma bug"}},
      {"search=%25+done_", {"100% done_"}},
      {"search=_", {"100% done_"}},
      {"search=zzz", {}},
      {"filters[responsible][]=" + owner, {"Alpha bug", "Delta"}},
      {"filters[responsible][]=" + owner + "&filters[responsible][]=" + editor,
       {"Alpha bug", "Beta", "Delta"}},
      {"filters[priority][]=Urgente&filters[priority][]=m%C3%A9dia", {"Alpha bug", "Gamma bug"}},
      {"filters[priority][]=MEDIA", {"Gamma bug"}},
      {"filters[status][]=pending", {"Epsilon", "Alpha bug", "100% done_"}},
      {"filters[status][]=in_progress", {"Beta"}},
      {"filters[status][]=completed", {"Gamma bug", "Delta"}},
      {"filters[status][]=in_progress&filters[status][]=completed", {"Beta", "Gamma bug", "Delta"}},
      {"filters[tags][]=" + l1, {"Alpha bug", "Beta"}},
      {"filters[tags][]=" + l1 + "&filters[tags][]=" + l2, {"Alpha bug", "Beta", "Delta"}},
      {"filters[tags]=" + l2, {"Beta", "Delta"}},
      {"filters[created_from]=2026-01-15&filters[created_to]=2026-02-20",
       {"Beta", "Gamma bug", "Delta"}},
      {"filters[created_to]=2026-01-10", {"Alpha bug"}},
      {"filters[conclusion_from]=2026-02-06", {"Delta"}},
      {"filters[conclusion_from]=2026-02-05&filters[conclusion_to]=2026-03-01",
       {"Gamma bug", "Delta"}},
      {"filters[duedate_from]=2026-02-01&filters[duedate_to]=2026-02-10", {"Alpha bug", "Beta"}},
      {"filters[duedate_from]=2026-03-15", {"Epsilon"}},
      // Combinations narrow together.
      {"filters[responsible][]=" + owner + "&filters[status][]=completed", {"Delta"}},
      {"search=bug&filters[priority][]=Alta", {}},
      {"filters[tags][]=" + l1 + "&filters[priority][]=Alta&filters[status][]=in_progress",
       {"Beta"}},
      // Sort.
      {"order=desc", {"100% done_", "Delta", "Gamma bug", "Beta", "Alpha bug", "Epsilon"}},
      {"order=desc&sort_by=created_at",
       {"100% done_", "Epsilon", "Delta", "Gamma bug", "Beta", "Alpha bug"}},
      {"order=asc&sortBy=created_at&filters[status][]=pending",
       {"Alpha bug", "Epsilon", "100% done_"}},
  };
  {
    // With Epsilon first, the order by rank and the order by creation day differ, so a read that
    // ignored sort_by would be noticed: descending, Epsilon is last by rank but second by
    // created_at.
    auto db = app->database().acquire();
    store::CardRepository(*db).move(pivot_of("Epsilon"), columns["A"], 0);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const Reply snapshot = as("view", "GET", board_path() + "?" + c.query);
    ASSERT_EQ(snapshot.status, 200) << snapshot.raw.body;
    const json column = column_of(snapshot.body, columns["A"]);
    EXPECT_EQ(titles(column["cards"]), c.expected);
    EXPECT_EQ(column["cards"]["total"], c.expected.size());
    EXPECT_EQ(column["total_cards"], c.expected.size());
    // nextPage=1 comes first so that the query, even the empty one, can be appended after the "&".
    const Reply page = as("view", "GET", column_path("A") + "?nextPage=1&" + c.query);
    ASSERT_EQ(page.status, 200) << page.raw.body;
    EXPECT_EQ(titles(page.body["card_pivot"]), c.expected);
    EXPECT_EQ(page.body["card_pivot"]["total"], c.expected.size());
  }
}

// Each query carries one value outside what its parameter takes: 2026-13-01 has the right form but
// no such month, and 15/03/2026 is a real day in the wrong form. A wrong value has to be refused
// and not ignored, or the reader would take an unfiltered board for a filtered one.
TEST_F(BoardTest, ViewParametersOutsideTheirValuesAreRefusedByName) {
  for (const std::string query :
       {"order=up", "sort_by=title", "filters[status][]=done", "filters[priority][]=Critical",
        "filters[responsible][]=abc", "filters[tags][]=-1", "filters[created_from]=2026-13-01",
        "filters[duedate_to]=15/03/2026"}) {
    SCOPED_TRACE(query);
    const Reply r = as("view", "GET", board_path() + "?" + query);
    EXPECT_EQ(r.status, 422);
    EXPECT_TRUE(r.body.contains("errors"));
  }
  EXPECT_EQ(as("view", "GET", column_path("A") + "?after=garbage").status, 422);
  // A cursor of another sort order is not one of this view.
  const Reply first = as("view", "GET", column_path("A") + "?per_page=2");
  // Six cards at two per page leave more to read, so there has to be a cursor. Without this check,
  // get<std::string>() on a null would throw instead of failing with a clear message.
  ASSERT_FALSE(first.body["next_cursor"].is_null());
  EXPECT_EQ(as("view", "GET",
               column_path("A") + "?sortBy=created_at&after=" +
                   first.body["next_cursor"].get<std::string>())
                .status,
            422);
}

TEST_F(BoardTest, SnapshotCarriesEveryColumnWithItsFirstPageAndCardFaces) {
  auto db = app->database().acquire();
  store::PipelineRepository pipelines(*db);
  // A hidden column stays in the snapshot and carries hide = 1, which is checked below; leaving it
  // out is not the server's job.
  db->run("UPDATE pipelines SET hide = 1 WHERE id = ?", columns["C"]);
  const Reply r = as("view", "GET", board_path() + "?per_page=4&page=1");
  ASSERT_EQ(r.status, 200) << r.raw.body;
  const json a = column_of(r.body, columns["A"]);
  // Six cards at four per page make two pages: the first holds four, the total still counts all
  // six, and the cursor is a string because two are left. The empty column B shows the other end:
  // total 0, no data and a null cursor.
  EXPECT_EQ(a["cards"]["total"], 6);
  EXPECT_EQ(a["cards"]["current_page"], 1);
  EXPECT_EQ(a["cards"]["last_page"], 2);
  EXPECT_EQ(a["cards"]["data"].size(), 4u);
  EXPECT_TRUE(a["cards"]["next_cursor"].is_string());
  const json b = column_of(r.body, columns["B"]);
  EXPECT_EQ(b["cards"]["total"], 0);
  EXPECT_TRUE(b["cards"]["data"].empty());
  EXPECT_TRUE(b["cards"]["next_cursor"].is_null());
  EXPECT_EQ(column_of(r.body, columns["C"])["hide"], 1);
  // Columns in order.
  double last = -1e300;
  for (const auto& p : r.body["pipelines"]) {
    // Equal sorts pass; only a step down fails. last starts far below zero so that the first
    // column passes whatever its sort is.
    EXPECT_GE(p["sort"].get<double>(), last);
    last = p["sort"];
  }
  // One face: the placement and the fields the card face shows, not the detail's.
  const json item = a["cards"]["data"][1];
  // Index 1 is Beta because nothing was moved in this test. It is the card with both a responsible
  // and two labels, so the nested lists of the face have something to show.
  EXPECT_EQ(item["card_id"], card_ids["Beta"]);
  EXPECT_EQ(item["pipeline_id"], columns["A"]);
  EXPECT_EQ(item["environment_id"], environment_id);
  EXPECT_TRUE(item.contains("card_pivot_id"));
  const json card = item["card"];
  EXPECT_EQ(card["priority"], "Alta");
  EXPECT_EQ(card["responsable"].size(), 1u);
  EXPECT_EQ(card["responsable"][0]["user"]["id"], user_ids[tokens["edit"]]);
  EXPECT_EQ(card["label_cards_active"].size(), 2u);
  // L1 comes first, as it was attached before L2 in SetUp.
  EXPECT_EQ(card["label_cards_active"][0]["label_card"]["name"], "L1");
  for (const char* field :
       {"id", "uuid", "title", "description", "due_date", "date", "date_conclusion", "progress",
        "created_at", "updated_at", "status_changed_at", "subtasks_count",
        "checklist_subtasks_count", "notes_count", "comments_count", "checklist_summary", "inputs"})
    EXPECT_TRUE(card.contains(field)) << field;
  for (const char* field : {"content", "email", "phone", "card_pivots"})
    EXPECT_FALSE(card.contains(field)) << field;
}

// A card in the trash keeps its placement row, so each read has to leave it out by looking at the
// card, and each count has to do the same.
TEST_F(BoardTest, CardsInTheTrashAreNeitherShownNorCounted) {
  {
    auto db = app->database().acquire();
    db->run("UPDATE cards SET deleted_at = 1 WHERE id = ?", card_ids["Gamma bug"]);
  }
  // Every query here has to match more than two live cards, since the second page is read through
  // the first page's cursor and a null one would throw. "search=a" matches three: Alpha bug, Beta
  // and Delta. The other three match all five live cards.
  for (const std::string query : {"", "order=desc", "sort_by=created_at", "search=a"}) {
    SCOPED_TRACE(query);
    const json column = column_of(as("view", "GET", board_path() + "?" + query).body, columns["A"]);
    const auto shown = titles(column["cards"]);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Gamma bug"), 0);
    // The total is compared with what is shown, not with a fixed number, so a count that still
    // includes Gamma bug fails for each query.
    EXPECT_EQ(column["total_cards"], shown.size());
    // Paged by cursor, page numbers count live cards too.
    const Reply first = as("view", "GET", column_path("A") + "?per_page=2&" + query);
    const Reply second = as("view", "GET",
                            column_path("A") + "?per_page=2&" + query + "&after=" +
                                first.body["next_cursor"].get<std::string>());
    // A cursor page still tells its number: two cards lie before it at two per page, so it is page
    // 2.
    EXPECT_EQ(second.body["card_pivot"]["current_page"], 2);
    EXPECT_EQ(second.body["card_pivot"]["total"], shown.size());
  }
}

// Reads column C page by page while a card moves after the first page. A cursor marks a place in
// the order, while a page number counts cards from the start. If C2 moves from the first ten to
// index 25, the tenth index holds C11 and paging by number would skip C10.
TEST_F(BoardTest, CursorPagesNeitherSkipNorRepeatWhenCardsMoveBetweenReads) {
  // Column C gets 30 cards; pages of 10.
  std::vector<std::int64_t> pivots;
  {
    auto db = app->database().acquire();
    store::CardRepository cards(*db);
    for (int i = 0; i < 30; ++i) {
      cards.create({.enterprise_id = demo_id,
                    .user_id = user_ids[tokens["owner"]],
                    .environment_id = environment_id,
                    .pipeline_id = columns["C"],
                    .title = "C" + std::to_string(i)});
    }
    // Read in rank order, so pivots[i] is the placement of the card titled "C" plus i. The moves
    // and the reset below both rest on this match.
    auto q = db->query("SELECT id FROM card_pivots WHERE pipeline_id = ? ORDER BY sort_card, id",
                       columns["C"]);
    while (q->step()) pivots.push_back(q->int64(0));
  }
  struct Case {
    const char* name;
    int moved;     // index of the card moved after the first page was read
    // -1 sends the card to the top of column B instead of to an index in C.
    int to;        // its new index
    bool cursor;   // paging by cursor (else by number)
  };
  // In the first case C2 is read on page one and met again at index 25. In the second, C25 lands
  // at index 2, before the cursor, and is not read at all. Both are accepted, as the check below
  // is about the cards that stayed put. In the third, C3 leaves and C10 must still be the next
  // card read.
  const Case cases[] = {
      {"a read card moves behind the cursor", 2, 25, true},
      {"an unread card moves before the cursor", 25, 2, true},
      {"a read card leaves for another column", 3, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to the starting order.
    {
      auto db = app->database().acquire();
      // Ranks 1024, 2048 and so on up to 30720 put C0 to C29 back in order, so each case starts
      // from the same column and not from the last case's move.
      for (std::size_t i = 0; i < pivots.size(); ++i)
        db->run("UPDATE card_pivots SET pipeline_id = ?, sort_card = ? WHERE id = ?",
                columns["C"], 1024.0 * static_cast<double>(i + 1), pivots[i]);
    }
    // This page has to be read before the move, since its cursor is what the move puts to the
    // test.
    const Reply first = as("view", "GET", column_path("C") + "?per_page=10");
    ASSERT_EQ(first.status, 200);
    std::vector<std::string> seen = titles(first.body["card_pivot"]);
    const std::string moved = "C" + std::to_string(c.moved);
    {
      auto db = app->database().acquire();
      store::CardRepository cards(*db);
      const auto pivot = pivots[static_cast<std::size_t>(c.moved)];
      if (c.to >= 0)
        cards.move(pivot, columns["C"], c.to);
      else
        cards.move(pivot, columns["B"], 0);
    }
    json cursor = first.body["next_cursor"];
    // Follows each reply's own cursor until one is null. A cursor that didn't advance would keep
    // this loop going, so a hang here points at the paging.
    while (!cursor.is_null()) {
      const Reply next =
          as("view", "GET", column_path("C") + "?per_page=10&after=" + cursor.get<std::string>());
      ASSERT_EQ(next.status, 200) << next.raw.body;
      for (const auto& t : titles(next.body["card_pivot"])) seen.push_back(t);
      // The cursor is given twice, on the page and beside it, and clients may read either, so the
      // two have to agree.
      EXPECT_EQ(next.body["card_pivot"]["next_cursor"], next.body["next_cursor"]);
      cursor = next.body["next_cursor"];
    }
    // Every card that stayed put is read exactly once.
    std::map<std::string, int> times;
    for (const auto& t : seen) ++times[t];
    for (int i = 0; i < 30; ++i) {
      const std::string title = "C" + std::to_string(i);
      // A card that was skipped has no entry, and times[title] then gives 0, so skipping and
      // repeating both fail this line. The moved card is left out because it may rightly be seen
      // zero, one or two times.
      if (title != moved) EXPECT_EQ(times[title], 1) << title;
    }
  }
  // Paging by number: the pages of an unchanged column are the column in order.
  std::vector<std::string> all;
  // The last case left C3 in column B, so 29 cards remain: pages of 10, 10 and 9, which makes
  // last_page 3.
  for (int page = 1; page <= 3; ++page) {
    const Reply r =
        as("view", "GET", column_path("C") + "?per_page=10&nextPage=" + std::to_string(page));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["card_pivot"]["current_page"], page);
    EXPECT_EQ(r.body["card_pivot"]["last_page"], 3);
    for (const auto& t : titles(r.body["card_pivot"])) all.push_back(t);
  }
  // The set drops repeats, so 29 different titles mean that no card was skipped.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 29u);  // one left for B
}


// Each case starts from the same two columns, sends one move as the editor, and checks four
// things: the places named in the reply, the columns as read afterwards, the event another window
// gets, and the silence in the window that made the move.
TEST_F(BoardTest, CardOrderPlacesTheCardAtTheIndexAndTellsTheOtherWindows) {
  std::vector<std::int64_t> extra;
  {
    auto db = app->database().acquire();
    store::CardRepository cards(*db);
    for (const char* title : {"C1", "C2"}) {
      card_ids[title] = cards
                            .create({.enterprise_id = demo_id,
                                     .user_id = user_ids[tokens["owner"]],
                                     .environment_id = environment_id,
                                     .pipeline_id = columns["C"],
                                     .title = title})
                            .id;
    }
  }
  // The starting order of column A. Every case is put back to it, so the cases don't depend on
  // each other.
  const std::vector<std::string> a = {"Alpha bug", "Beta",    "Gamma bug",
                                      "Delta",     "Epsilon", "100% done_"};
  struct Case {
    const char* name;
    std::string card;
    std::string column;
    // Kept as json because the index may arrive as a number or as text; "same column, up" sends
    // "1".
    json to_position;
    // Only the columns listed here are read back, so a case names those whose order it is about.
    std::map<std::string, std::vector<std::string>> expected;  // columns after the move
    // {"A", 0} becomes a two-element array and not an object, so from[0] is the column's name and
    // from[1] the position in it.
    json from;                                                 // {column, position}
    json to;
    // Puts Gamma bug in the trash before the move, while its placement row stays between Beta and
    // Delta.
    bool trash_gamma = false;
  };
  // The index counts the column without the moved card. Alpha bug to 3 leaves Beta, Gamma bug and
  // Delta before it. Too high an index means last: 99 in C, which holds two cards, becomes 2, and
  // 6 in A becomes 5 because the card's own place doesn't count. With Gamma bug in the trash,
  // "100% done_" starts at 4 and not 5, and index 2 puts it straight after Beta.
  const std::vector<Case> cases = {
      {"same column, down",
       "Alpha bug",
       "A",
       3,
       {{"A", {"Beta", "Gamma bug", "Delta", "Alpha bug", "Epsilon", "100% done_"}}},
       {"A", 0},
       {"A", 3}},
      {"same column, up",
       "Epsilon",
       "A",
       "1",
       {{"A", {"Alpha bug", "Epsilon", "Beta", "Gamma bug", "Delta", "100% done_"}}},
       {"A", 4},
       {"A", 1}},
      {"onto its own place", "Gamma bug", "A", 2, {{"A", a}}, {"A", 2}, {"A", 2}},
      {"to an empty column",
       "Beta",
       "B",
       0,
       {{"A", {"Alpha bug", "Gamma bug", "Delta", "Epsilon", "100% done_"}}, {"B", {"Beta"}}},
       {"A", 1},
       {"B", 0}},
      {"into the middle of another column",
       "Delta",
       "C",
       1,
       {{"C", {"C1", "Delta", "C2"}}},
       {"A", 3},
       {"C", 1}},
      {"past the end of another column", "Alpha bug", "C", 99, {{"C", {"C1", "C2", "Alpha bug"}}},
       {"A", 0}, {"C", 2}},
      {"past the end of its own column",
       "Alpha bug",
       "A",
       6,
       {{"A", {"Beta", "Gamma bug", "Delta", "Epsilon", "100% done_", "Alpha bug"}}},
       {"A", 0},
       {"A", 5}},
      {"cards in the trash are not counted",
       "100% done_",
       "A",
       2,
       {{"A", {"Alpha bug", "Beta", "100% done_", "Delta", "Epsilon"}}},
       {"A", 4},
       {"A", 2},
       true},
  };
  const std::string channel = "private-enterprise." + std::to_string(demo_id) + ".environment." +
                              std::to_string(environment_id);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto db = app->database().acquire();
      // Ranks run on through both loops: A gets 1024 to 6144, C1 7168 and C2 8192. Only the order
      // inside a column matters, so the higher start in C changes nothing.
      double rank = 0;
      for (const auto& title : a) {
        db->run("UPDATE card_pivots SET pipeline_id = ?, sort_card = ? WHERE card_id = ?",
                columns["A"], rank += 1024, card_ids[title]);
      }
      for (const auto& title : {"C1", "C2"}) {
        db->run("UPDATE card_pivots SET pipeline_id = ?, sort_card = ? WHERE card_id = ?",
                columns["C"], rank += 1024, card_ids[title]);
      }
      // Runs in every case, so a null also takes Gamma bug out of the trash again.
      db->run("UPDATE cards SET deleted_at = ? WHERE id = ?",
              c.trash_gamma ? std::optional<std::int64_t>(1) : std::nullopt,
              card_ids["Gamma bug"]);
    }
    // The request below carries x-socket-id 1.1, which marks this subscriber as the window that
    // made the move. New subscribers in each case keep the frames of one move apart from the next.
    auto acting = std::make_shared<push::RecordingSubscriber>("1.1");
    auto other = std::make_shared<push::RecordingSubscriber>("2.2");
    app->hub().registry().subscribe(channel, acting);
    app->hub().registry().subscribe(channel, other);
    const Reply r = as("edit", "PUT", "/api/card/order",
                       {{"pipeline_id", columns[c.column]},
                        {"to_position", c.to_position},
                        {"card_pivots_id", pivot_of(c.card)}},
                       {{"x-socket-id", "1.1"}});
    // Both leave before the first ASSERT, which would return from the test and skip any clean-up
    // after it.
    app->hub().registry().unsubscribe(channel, acting.get());
    app->hub().registry().unsubscribe(channel, other.get());
    ASSERT_EQ(r.status, 200) << r.raw.body;
    const json from = {{"pipeline_id", columns[c.from[0]]}, {"position", c.from[1]}};
    const json to = {{"pipeline_id", columns[c.to[0]]}, {"position", c.to[1]}};
    EXPECT_EQ(r.body["from"], from);
    EXPECT_EQ(r.body["to"], to);
    EXPECT_EQ(r.body["card_pivot"]["pipeline_id"], columns[c.to[0]]);
    for (const auto& [column, expected] : c.expected) {
      const Reply page = as("view", "GET", column_path(column));
      EXPECT_EQ(titles(page.body["card_pivot"]), expected) << column;
    }
    std::vector<json> moved;
    for (const auto& f : other->frames) {
      // The data of a frame is JSON text inside a string, so it has to be parsed a second time.
      // Other events are passed over, as a move may cause more than this one.
      if (f["event"] == "card.moved") moved.push_back(json::parse(f["data"].get<std::string>()));
    }
    for (const auto& f : acting->frames) EXPECT_NE(f["event"], "card.moved");
    // A card dropped on its own place still gets a 200 with from and to, but nothing changed, so
    // the other windows must not be told.
    if (from == to) {
      EXPECT_TRUE(moved.empty());
      continue;
    }
    // A fatal check, because the lines below read moved[0].
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]["actor_id"], user_ids[tokens["edit"]]);
    EXPECT_EQ(moved[0]["card_id"], card_ids[c.card]);
    EXPECT_EQ(moved[0]["from"], from);
    EXPECT_EQ(moved[0]["to"], to);
    EXPECT_EQ(moved[0]["old_pipeline_id"], from["pipeline_id"]);
    EXPECT_EQ(moved[0]["new_pipeline_id"], to["pipeline_id"]);
    EXPECT_EQ(moved[0]["card"]["card"]["title"], c.card);
    EXPECT_EQ(moved[0]["card"]["pipeline_id"], to["pipeline_id"]);
  }
}

// Every refusal here has to leave the board as it was, which the last two lines check by reading
// both columns.
TEST_F(BoardTest, CardOrderRefusesPlacementsAcrossEnvironmentsAndBadInput) {
  // A placement of the demo "Produto" board.
  std::int64_t foreign_pivot = 0, foreign_column = 0;
  {
    auto db = app->database().acquire();
    auto q = db->query(
        "SELECT cp.id, cp.pipeline_id FROM card_pivots cp JOIN environments e ON e.id = "
        "cp.environment_id WHERE e.name = 'Produto' LIMIT 1");
    // Without a row both ids would stay 0, and the first two cases would test unknown ids instead
    // of ones from another environment.
    ASSERT_TRUE(q->step());
    foreign_pivot = q->int64(0);
    foreign_column = q->int64(1);
  }
  const std::int64_t alpha = pivot_of("Alpha bug");
  struct Case {
    const char* name;
    json body;
    int status;
  };
  // An unknown placement is the thing the request acts on, so it gives 404. A column that is
  // unknown or belongs to another environment is a wrong value in the body and gives 422, as do a
  // missing placement and an index that is negative or not a number.
  const std::vector<Case> cases = {
      {"a placement of another environment into this one",
       {{"pipeline_id", columns["B"]}, {"to_position", 0}, {"card_pivots_id", foreign_pivot}},
       422},
      {"this placement into another environment's column",
       {{"pipeline_id", foreign_column}, {"to_position", 0}, {"card_pivots_id", alpha}},
       422},
      {"an unknown column",
       {{"pipeline_id", 999999}, {"to_position", 0}, {"card_pivots_id", alpha}},
       422},
      {"an unknown placement",
       {{"pipeline_id", columns["B"]}, {"to_position", 0}, {"card_pivots_id", 999999}},
       404},
      {"a negative index",
       {{"pipeline_id", columns["B"]}, {"to_position", -1}, {"card_pivots_id", alpha}},
       422},
      {"an index that is no number",
       {{"pipeline_id", columns["B"]}, {"to_position", "first"}, {"card_pivots_id", alpha}},
       422},
      {"no placement", {{"pipeline_id", columns["B"]}, {"to_position", 0}}, 422},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sent by the owner, who may move cards on this board, so a refusal comes from the body and
    // not from a missing right.
    EXPECT_EQ(as("owner", "PUT", "/api/card/order", c.body).status, c.status);
  }
  // Nothing moved.
  EXPECT_EQ(titles(as("view", "GET", column_path("B")).body["card_pivot"]).size(), 0u);
  EXPECT_EQ(titles(as("view", "GET", column_path("A")).body["card_pivot"]).front(), "Alpha bug");
}

TEST_F(BoardTest, ColumnOrderIsAnIndexAmongAllColumnsHiddenOnesCounted) {
  // The column ids in the order the server lists them. Ids are compared and not sort values, so
  // the test doesn't depend on how the order is stored.
  auto order = [&] {
    std::vector<std::int64_t> ids;
    const Reply r =
        as("view", "GET", "/api/pipeline/" + std::to_string(environment_id));
    EXPECT_EQ(r.status, 200);
    for (const auto& p : r.body["pipelines"]) ids.push_back(p["id"]);
    return ids;
  };
  {
    auto db = app->database().acquire();
    db->run("UPDATE pipelines SET hide = 1 WHERE id = ?", columns["B"]);
  }
  const std::vector<std::int64_t> start = order();
  ASSERT_GE(start.size(), 3u);
  // The environment may have columns of its own, but A, B and C were created last, so B is the
  // last but one.
  EXPECT_EQ(start[start.size() - 2], columns["B"]);  // hidden, still listed
  struct Case {
    const char* name;
    std::int64_t column;
    json sort;
  };
  const std::int64_t last = static_cast<std::int64_t>(start.size()) - 1;
  // There is no reset between the cases: each moves a column within the order the one before it
  // left. start.front() may be a column the environment came with, so it is named by place and not
  // by letter.
  const std::vector<Case> cases = {
      {"to the front", columns["C"], 0},
      {"to the hidden column's slot", columns["C"], last - 1},
      {"the hidden column itself", columns["B"], 0},
      {"to the end", columns["A"], last},
      {"past the end: last", start.front(), 99},
      {"as text", columns["A"], "1"},
  };
  // Carried from case to case alongside the server's order. If A, B and C were the only columns,
  // it would run: C A B, then A C B, B A C, B C A, B C A again for index 99, and B A C.
  std::vector<std::int64_t> expected = start;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = as("complete", "POST", "/api/pipeline/order/" + std::to_string(c.column),
                       {{"sort", c.sort},
                        {"enterprise_id", demo_id},
                        {"environment_id", environment_id}});
    ASSERT_EQ(r.status, 200) << r.raw.body;
    // The column is taken out first and the index then counts the rest, hidden ones included. This
    // is the rule the server has to follow; inserting before erasing would be off by one for moves
    // to the right.
    std::erase(expected, c.column);
    const std::int64_t index = c.sort.is_string() ? std::stoll(c.sort.get<std::string>())
                                                  : c.sort.get<std::int64_t>();
    // Caps the index at the number of remaining columns, so 99 means last and the iterator stays
    // within the vector.
    expected.insert(expected.begin() + std::min<std::int64_t>(
                                           index, static_cast<std::int64_t>(expected.size())),
                    c.column);
    EXPECT_EQ(order(), expected);
    // The reply, the column list and the snapshot are three separate answers, and a window may
    // draw from any of them, so each is compared with the same list.
    std::vector<std::int64_t> replied;
    for (const auto& p : r.body["pipelines"]) replied.push_back(p["id"]);
    EXPECT_EQ(replied, expected);
    // The snapshot draws the same order.
    std::vector<std::int64_t> drawn;
    const Reply snapshot = as("view", "GET", board_path());
    for (const auto& p : snapshot.body["pipelines"]) drawn.push_back(p["id"]);
    EXPECT_EQ(drawn, expected);
  }
  // A negative number, a word and a null are refused, not read as the front of the board.
  for (const json& bad : {json(-1), json("first"), json(nullptr)}) {
    EXPECT_EQ(as("complete", "POST", "/api/pipeline/order/" + std::to_string(columns["A"]),
                 {{"sort", bad}})
                  .status,
              422);
  }
}

// One column goes through rename, icon, colour, hiding and deletion while two windows listen. The
// checks on each reply show that fields not named stay as they were, and the list of events at the
// end shows which requests were announced.
TEST_F(BoardTest, ColumnRequestsChangeOnlyWhatTheyNameAndAnnounceIt) {
  const std::string channel = "private-enterprise." + std::to_string(demo_id) + ".environment." +
                              std::to_string(environment_id);
  auto acting = std::make_shared<push::RecordingSubscriber>("1.1");
  auto other = std::make_shared<push::RecordingSubscriber>("2.2");
  app->hub().registry().subscribe(channel, acting);
  app->hub().registry().subscribe(channel, other);
  const Headers socket = {{"x-socket-id", "1.1"}};
  const std::string b = "/api/pipeline/" + std::to_string(columns["B"]);
  // Rename keeps colour and icon; an emoji clears nothing else; null clears.
  Reply r = as("complete", "PUT", b, {{"name", "  Bravo  "}, {"sort", 7}}, socket);
  // The name is trimmed: "  Bravo  " is kept as "Bravo". The colour was not named and is still the
  // one given in SetUp.
  ASSERT_EQ(r.status, 200) << r.raw.body;
  EXPECT_EQ(r.body["pipeline"]["name"], "Bravo");
  EXPECT_EQ(r.body["pipeline"]["color"], "#112233");
  r = as("complete", "PUT", b, {{"photo", "🚀"}, {"color", nullptr}}, socket);
  EXPECT_EQ(r.body["pipeline"]["photo"], "🚀");
  // Clearing differs by field: a null colour reads back as an empty string, while a null photo
  // reads back as null.
  EXPECT_EQ(r.body["pipeline"]["color"], "");
  EXPECT_EQ(r.body["pipeline"]["name"], "Bravo");
  r = as("complete", "PUT", b, {{"color", "#abc"}, {"photo", nullptr}}, socket);
  EXPECT_EQ(r.body["pipeline"]["photo"], nullptr);
  EXPECT_EQ(r.body["pipeline"]["color"], "#abc");
  // A colour that is not in hex form, a name of 256 characters, the id of another environment and
  // an icon that is a number. These go without a socket id, so if a refused request were
  // announced, the acting window would hear it too and the check that it heard nothing would fail.
  for (const json& bad : {json{{"color", "red"}}, json{{"name", std::string(256, 'x')}},
                          json{{"environment_id", environment_id + 1000}},
                          json{{"photo", 12}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(as("complete", "PUT", b, bad).status, 422);
  }
  // Hide and show.
  r = as("complete", "PUT", "/api/pipeline/hide/" + std::to_string(columns["B"]), {{"hide", 1}},
         socket);
  // hide is taken as the number 1 here and as the text "0" below; the reply gives a number both
  // times.
  EXPECT_EQ(r.body["pipeline"]["hide"], 1);
  r = as("complete", "PUT", "/api/pipeline/hide/" + std::to_string(columns["B"]), {{"hide", "0"}},
         socket);
  EXPECT_EQ(r.body["pipeline"]["hide"], 0);
  EXPECT_EQ(as("complete", "PUT", "/api/pipeline/hide/" + std::to_string(columns["B"]),
               {{"hide", "maybe"}})
                .status,
            422);
  // A column holding cards is not deleted; an empty one goes, and its pages with it.
  r = as("complete", "DELETE", "/api/pipeline/" + std::to_string(columns["A"]), nullptr, socket);
  // The refusal says how many cards are in the way, so a window can tell the user why. The column
  // must still be drawn afterwards.
  EXPECT_EQ(r.status, 422);
  EXPECT_EQ(r.body["cards_count"], 6);
  EXPECT_FALSE(column_of(as("view", "GET", board_path()).body, columns["A"]).is_null());
  r = as("complete", "DELETE", b, nullptr, socket);
  EXPECT_EQ(r.status, 200) << r.raw.body;
  // B held no cards, so it is deleted. It then has to be gone from the snapshot, its pages have to
  // give 404, and deleting it a second time is a 404 and not a quiet success.
  EXPECT_TRUE(column_of(as("view", "GET", board_path()).body, columns["B"]).is_null());
  EXPECT_EQ(as("view", "GET", column_path("B")).status, 404);
  EXPECT_EQ(as("complete", "DELETE", b).status, 404);
  // Create.
  r = as("edit", "POST", "/api/pipeline",
         {{"name", "Nova"}, {"environment_id", environment_id}, {"color", "#000000"}}, socket);
  EXPECT_EQ(r.status, 201);
  app->hub().registry().unsubscribe(channel, acting.get());
  app->hub().registry().unsubscribe(channel, other.get());
  // Each successful request named this window's socket, so it must have heard nothing: it already
  // has the change from the reply.
  EXPECT_TRUE(acting->frames.empty());
  std::vector<std::string> events;
  for (const auto& f : other->frames) {
    events.push_back(f["event"]);
    const json data = json::parse(f["data"].get<std::string>());
    EXPECT_EQ(data["environment_id"], environment_id);
    EXPECT_TRUE(data.contains("actor_id"));
  }
  // Five updates come from the rename, the icon, the colour, hiding and showing; then come the
  // deletion of B and the creation of "Nova". The refused deletion of A, the second deletion of B
  // and the bad values leave no event. The order matters too, as windows apply events as they
  // arrive.
  EXPECT_EQ(events, (std::vector<std::string>{"pipeline.updated", "pipeline.updated",
                                              "pipeline.updated", "pipeline.updated",
                                              "pipeline.updated", "pipeline.deleted",
                                              "pipeline.created"}));
}

TEST_F(BoardTest, ColumnsForOwnCardsShowMembersOnlyTheCardsTheyAreResponsibleFor) {
  {
    auto db = app->database().acquire();
    // Turns on the column's rule that members see only the cards they are responsible for. Set in
    // the table directly, as the requests that change a column are not the subject here.
    db->run("UPDATE pipelines SET only_responsable_card = 1 WHERE id = ?", columns["A"]);
  }
  // Nobody made "view" responsible for a card, so that caller sees an empty column. The editor is
  // responsible for Beta and Delta. Complete access and the owner see the whole column whether or
  // not they are responsible.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"view", {}},
      {"edit", {"Beta", "Delta"}},
      {"complete", {"Alpha bug", "Beta", "Gamma bug", "Delta", "Epsilon", "100% done_"}},
      {"owner", {"Alpha bug", "Beta", "Gamma bug", "Delta", "Epsilon", "100% done_"}},
  };
  // A subtask of a card nobody is responsible for, with the editor responsible for it.
  std::int64_t subtask = 0;
  {
    auto db = app->database().acquire();
    store::CardRepository cards(*db);
    // The subtask is created without a column of its own, so whether it may be seen has to be
    // worked out through its parent, Gamma bug, which sits in the restricted column.
    subtask = cards
                  .create({.enterprise_id = demo_id,
                           .user_id = user_ids[tokens["owner"]],
                           .parent_card_id = card_ids["Gamma bug"],
                           .title = "Gamma subtask"})
                  .id;
    cards.add_responsible(subtask, user_ids[tokens["edit"]]);
  }
  for (const auto& [who, titles_seen] : expected) {
    SCOPED_TRACE(who);
    const json column = column_of(as(who, "GET", board_path()).body, columns["A"]);
    EXPECT_EQ(titles(column["cards"]), titles_seen);
    // The count has to follow the same rule as the list; a total of 6 would tell "view" that there
    // are cards they can't see.
    EXPECT_EQ(column["total_cards"], titles_seen.size());
    EXPECT_EQ(titles(as(who, "GET", column_path("A")).body["card_pivot"]), titles_seen);
    // Nor can they open, change or find the others' cards some other way.
    const bool whole = who == "complete" || who == "owner";
    for (const auto& [title, id] : card_ids) {
      SCOPED_TRACE(title);
      const bool seen = std::ranges::find(titles_seen, title) != titles_seen.end();
      // 404 and not 403, so that the answer doesn't say that such a card exists.
      EXPECT_EQ(as(who, "GET", "/api/card/" + std::to_string(id)).status, seen ? 200 : 404);
    }
    // The editor may open the subtask for being responsible for it, even though its parent stays
    // closed to them. "view" gets neither.
    EXPECT_EQ(as(who, "GET", "/api/card/" + std::to_string(subtask)).status,
              whole || who == "edit" ? 200 : 404);
    if (who == "view") {
      // A change gets the same 404 as a read, so trying to edit a card doesn't reveal it either.
      EXPECT_EQ(
          as(who, "PUT", "/api/card/" + std::to_string(card_ids["Beta"]), {{"title", "Renamed"}})
              .status,
          404);
    }
    // The organisation's search, read for this board's cards.
    std::vector<std::string> found;
    // Reads the search to its last page, since a card left out of page one might still turn up on
    // a later one.
    for (int page = 1;; ++page) {
      const json reply =
          as(who, "GET",
             "/api/card/all-card/" + std::to_string(demo_id) + "?page=" + std::to_string(page))
              .body["card"];
      for (const auto& item : reply["data"]) {
        const std::string title = item["title"];
        // The search covers the whole organisation, so titles from its other boards are passed
        // over.
        if (card_ids.contains(title) || title == "Gamma subtask") found.push_back(title);
      }
      if (reply["next_page_url"].is_null()) break;
    }
    std::vector<std::string> expected_found = titles_seen;
    if (whole || who == "edit") expected_found.push_back("Gamma subtask");
    // Both lists are sorted because this is about which cards are found, not their order. A card
    // found twice still fails.
    std::ranges::sort(found);
    std::ranges::sort(expected_found);
    EXPECT_EQ(found, expected_found);
  }
}

// Live, such a column tells its cards only to those who see them: the others learn the card's
// id alone (and drop it if they show it), never its title.
TEST_F(BoardTest, ColumnsForOwnCardsTellTheirCardsLiveOnlyToThoseWhoSeeThem) {
  {
    auto db = app->database().acquire();
    db->run("UPDATE pipelines SET only_responsable_card = 1 WHERE id = ?", columns["A"]);
  }
  const std::string channel = "private-enterprise." + std::to_string(demo_id) + ".environment." +
                              std::to_string(environment_id);
  std::map<std::string, std::shared_ptr<push::RecordingSubscriber>> windows;
  for (const char* who : {"view", "edit", "complete"}) {
    // The size is read before this window is added, so the sockets are 2.1, 3.1 and 4.1.
    const std::string socket = std::to_string(windows.size() + 2) + ".1";
    // The socket has to be tied to its user before it subscribes, as user_of below looks up that
    // tie. The user is what decides whether a window gets a card whole or only its id.
    app->hub().identities().remember(socket, channel, user_ids[tokens[who]]);
    windows[who] = std::make_shared<push::RecordingSubscriber>(socket);
    app->hub().registry().subscribe(channel, windows[who],
                                    app->hub().identities().user_of(socket, channel));
  }
  // The data of the newest frame, or a null when the window has heard nothing yet.
  const auto last_data = [&](const std::string& who) {
    const auto& frames = windows[who]->frames;
    return frames.empty() ? json() : json::parse(frames.back()["data"].get<std::string>());
  };
  // The card comes in two shapes: an update has the title on the card itself, a move has a
  // placement with the card inside it.
  const auto title_told = [&](const std::string& who) {
    const json card = last_data(who)["card"];
    return card.contains("title") ? card["title"] : card["card"]["title"];
  };
  // Sent by the owner, who is none of the three windows, and without a socket id. The ASSERT
  // returns only from this lambda, so the callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
  // test as well.
  const auto move = [&](const char* card, const char* column) {
    const Reply r = as(
        "owner", "PUT", "/api/card/order",
        {{"pipeline_id", columns[column]}, {"to_position", 0}, {"card_pivots_id", pivot_of(card)}});
    ASSERT_EQ(r.status, 200) << r.raw.body;
  };
  // "Beta" is the editor's: renamed in the column, it reaches the editor whole.
  ASSERT_EQ(as("owner", "PUT", "/api/card/" + std::to_string(card_ids["Beta"]),
               {{"title", "Beta renomeado"}})
                .status,
            200);
  EXPECT_EQ(title_told("edit"), "Beta renomeado");
  EXPECT_EQ(title_told("complete"), "Beta renomeado");
  // "view" still gets an event, marked restricted and without a card, so a window that shows the
  // card can drop it.
  EXPECT_EQ(last_data("view")["restricted"], true);
  EXPECT_FALSE(last_data("view").contains("card"));
  // Nor does any other event of the change tell it (the history line names the new title).
  const auto events_telling = [&](const std::string& who, const std::string& text) {
    // Searches the raw text of every frame so far, so the title is found in whatever field an
    // event might carry it.
    std::vector<std::string> names;
    for (const auto& frame : windows[who]->frames)
      if (frame["data"].get<std::string>().find(text) != std::string::npos)
        names.push_back(frame["event"].get<std::string>());
    return names;
  };
  EXPECT_EQ(events_telling("view", "Beta renomeado"), std::vector<std::string>{});
  // The history line comes before card.updated, which is why the newest frame read above is the
  // one with the card.
  EXPECT_EQ(events_telling("edit", "Beta renomeado"),
            (std::vector<std::string>{"card.history_appended", "card.updated"}));
  // Out of the column, everyone is told; back into it, only those who see it.
  ASSERT_NO_FATAL_FAILURE(move("Gamma bug", "B"));
  // Nobody is responsible for Gamma bug, so "edit" and "view" hear its title only because B
  // doesn't have the rule.
  for (const char* who : {"view", "edit", "complete"})
    EXPECT_EQ(title_told(who), "Gamma bug") << who;
  ASSERT_NO_FATAL_FAILURE(move("Gamma bug", "A"));
  EXPECT_EQ(title_told("complete"), "Gamma bug");
  for (const char* who : {"view", "edit"}) {
    EXPECT_EQ(last_data(who)["restricted"], true) << who;
    // The move back into A still arrives as card.moved, so the windows that were shown the card in
    // B learn that it left. The check on the text makes sure no field of the event names it.
    EXPECT_EQ(windows[who]->frames.back()["event"], "card.moved") << who;
    EXPECT_EQ(windows[who]->frames.back()["data"].get<std::string>().find("Gamma"),
              std::string::npos);
  }
}

// Sends each request as each of the eight callers and compares the status with a table. Eleven
// requests make 88 calls. A new board request belongs in this table with the lowest right that may
// use it.
TEST_F(BoardTest, EveryRequestChecksItsRight) {
  sign_up("Olga Outsider", "olga@example.com");
  tokens["outsider"] = sign_in("olga@example.com");
  // The outsider gets an organisation of their own, so their 404 comes from not belonging to this
  // one and not from having none.
  ASSERT_EQ(call("POST", "/api/enterprise", {{"name", "Outra"}, {"is_new_enterprise", true}},
                 tokens["outsider"])
                .status,
            201);
  const std::vector<std::string> callers = {"owner", "view",     "comment",   "edit",
                                            "complete", "no access", "outsider", "signed out"};
  // Status by the lowest right that passes.
  auto statuses = [&](const std::string& lowest, int ok) {
    // The rights from lowest to highest. passing turns true at the lowest right that is enough and
    // stays true, so statuses("edit", 200) gives 403 for view and comment and 200 for edit and
    // complete.
    const std::vector<std::string> ranks = {"view", "comment", "edit", "complete"};
    std::map<std::string, int> s;
    bool passing = false;
    for (const auto& r : ranks) {
      passing = passing || r == lowest;
      s[r] = passing ? ok : 403;
    }
    s["owner"] = ok;
    s["no access"] = 403;  // a member of the organisation, not of this private environment
    s["outsider"] = 404;
    // Who is calling is checked before what they may do, so a caller without a session gets 401
    // for every request.
    s["signed out"] = 401;
    return s;
  };
  const std::string env = std::to_string(environment_id);
  const std::string b = std::to_string(columns["B"]);
  struct Case {
    const char* method;
    // A function and not a string, because the delete case needs a new column each time it is
    // asked for a path.
    std::function<std::string()> path;
    json body;
    std::map<std::string, int> expected;
  };
  auto fixed = [](std::string p) { return [p] { return p; }; };
  // A fresh empty column for each delete.
  auto spare = [&] {
    // Called once for each caller, also those who will be refused. With one shared column, the
    // first deletion that passes would turn the later ones into 404.
    auto db = app->database().acquire();
    return "/api/pipeline/" +
           std::to_string(store::PipelineRepository(*db)
                              .create({demo_id, environment_id, "X", "", std::nullopt, false})
                              .id);
  };
  // Requests that pass really change the board, so each has to work again for the next caller:
  // Beta is moved to index 0 repeatedly, B is renamed to the same name, and "Nova" is simply
  // created again.
  const std::vector<Case> cases = {
      {"GET", fixed("/api/environment/" + env + "/board"), nullptr, statuses("view", 200)},
      {"GET", fixed(column_path("A")), nullptr, statuses("view", 200)},
      {"GET", fixed("/api/pipeline/" + env), nullptr, statuses("view", 200)},
      {"GET", fixed("/api/inputs/" + env), nullptr, statuses("view", 200)},
      {"GET", fixed("/api/environment/" + env + "/tags"), nullptr, statuses("view", 200)},
      {"PUT",
       fixed("/api/card/order"),
       {{"pipeline_id", columns["A"]}, {"to_position", 0}, {"card_pivots_id", pivot_of("Beta")}},
       statuses("edit", 200)},
      {"POST",
       fixed("/api/pipeline"),
       {{"name", "Nova"}, {"environment_id", environment_id}},
       statuses("edit", 201)},
      {"PUT", fixed("/api/pipeline/" + b), {{"name", "B2"}}, statuses("complete", 200)},
      {"POST", fixed("/api/pipeline/order/" + b), {{"sort", 0}}, statuses("complete", 200)},
      {"PUT", fixed("/api/pipeline/hide/" + b), {{"hide", 0}}, statuses("complete", 200)},
      {"DELETE", spare, nullptr, statuses("complete", 200)},
  };
  for (const auto& c : cases) {
    for (const auto& who : callers) {
      const std::string path = c.path();
      SCOPED_TRACE(std::string(c.method) + " " + path + " as " + who);
      // The outsider calls without the demo organisation's header, which as() would add, so the
      // 404 has to come from the address alone.
      const Reply r = who == "outsider" ? call(c.method, path, c.body, tokens[who])
                                        : as(who, c.method, path, c.body);
      EXPECT_EQ(r.status, c.expected.at(who)) << r.raw.body;
    }
  }
}

// Tests the table by itself, without the application. Generations are plain numbers here, so a
// write is played by asking with the next one.
TEST(BoardReplies, AReplyIsKeptOnlyForTheGenerationItWasMadeAt) {
  api::BoardReplies replies;
  auto body = [](std::string text) { return std::make_shared<const std::string>(std::move(text)); };
  // Copies the text out so that a miss and a kept reply can both be compared directly; a bare
  // pointer would compare addresses.
  auto found = [&](const std::string& key, std::uint64_t generation) {
    const auto kept = replies.find(key, generation);
    return kept ? std::optional(*kept) : std::nullopt;
  };
  replies.keep("a", 7, body("{\"x\":1}"));
  EXPECT_EQ(found("a", 7), "{\"x\":1}");
  EXPECT_EQ(found("a", 8), std::nullopt);  // something was written since
  EXPECT_EQ(found("b", 7), std::nullopt);
  // The same key at a newer generation replaces the old reply instead of standing beside it.
  replies.keep("a", 8, body("{\"x\":2}"));
  EXPECT_EQ(found("a", 8), "{\"x\":2}");
  // A reply too large to keep is made every time.
  replies.keep("big", 8, body(std::string(8 << 20, ' ')));
  // 8 MiB is above the 4 MiB a single reply may have, so keep leaves it out.
  EXPECT_EQ(found("big", 8), std::nullopt);
  // Many current replies: the table starts over rather than grow without end.
  for (int i = 0; i < 600; ++i) replies.keep("k" + std::to_string(i), 8, body("{}"));
  // The table holds 512 entries: "a" and k0 to k510 fill it. At k511 none is stale, as all were
  // made at 8, so it is emptied and k511 to k599 go in, 89 entries. The newest reply therefore has
  // to be there, while an early one such as k0 is gone.
  EXPECT_EQ(found("k599", 8), "{}");
}

}  // namespace
}  // namespace vorn
