// The work model's storage: the migration onto an existing database, the order of columns and
// cards under inserts and moves, and folder deletion keeping what the folder held.
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "store/card_order.hpp"
#include "store/cards.hpp"
#include "store/column_cards.hpp"
#include "store/environments.hpp"
#include "store/folders.hpp"
#include "store/migrations.hpp"
#include "store/organisations.hpp"
#include "store/pipelines.hpp"
#include "store/users.hpp"

namespace vorn::store {
namespace {

namespace fs = std::filesystem;

class WorkStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    dir = fs::temp_directory_path() /
          ("vorn-work-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    db.reset();
    fs::remove_all(dir);
  }

  // An organisation with one environment of one column.
  void open_with_board() {
    db = std::make_unique<Database>(dir / "test.sqlite3", 2);
    auto c = db->acquire();
    user_id = UserRepository(*c).create({"Ana", "ana@example.com", "hash", "pt-BR", "#fff", {}}).id;
    enterprise_id =
        OrganisationRepository(*c).create({"Org", "", "", {}, "#fff", user_id, true}).id;
    environment_id = EnvironmentRepository(*c).create({enterprise_id, {}, user_id, "Board"}).id;
    pipeline_id = PipelineRepository(*c).create({enterprise_id, environment_id, "To do"}).id;
  }

  // Adds `count` cards at the end of the column; answers their placement ids in order.
  std::vector<std::int64_t> add_cards(Connection& c, int count) {
    std::vector<std::int64_t> pivots;
    CardRepository cards(c);
    Transaction tx(c);
    for (int i = 0; i < count; ++i) {
      const Card card = cards.create(
          {enterprise_id, user_id, environment_id, pipeline_id, {}, false, false, "card"});
      auto q = c.query("SELECT id FROM card_pivots WHERE card_id = ?", card.id);
      EXPECT_TRUE(q->step());
      pivots.push_back(q->int64(0));
    }
    tx.commit();
    return pivots;
  }

  // How many placements `change` writes (their column or rank), whatever else it writes.
  int placements_written(Connection& c, const std::function<void()>& change) {
    auto placements = [&] {
      std::map<std::int64_t, std::pair<std::int64_t, double>> rows;
      auto q = c.query("SELECT id, pipeline_id, sort_card FROM card_pivots");
      while (q->step()) rows[q->int64(0)] = {q->int64(1), q->real(2)};
      return rows;
    };
    const auto before = placements();
    change();
    const auto after = placements();
    int written = 0;
    for (const auto& [id, row] : after) {
      const auto it = before.find(id);
      written += it == before.end() || it->second != row ? 1 : 0;
    }
    return written;
  }

  std::vector<std::int64_t> column_order(Connection& c) {
    std::vector<std::int64_t> ids;
    for (const auto& p : CardRepository(c).column(pipeline_id, 0, 100000)) ids.push_back(p.id);
    return ids;
  }

  // The schema as it was before the migration named `name`.
  static void migrate_before(Connection& c, std::string_view name) {
    std::vector<Migration> earlier;
    for (const auto& m : all_migrations()) {
      if (m.name == name) break;
      earlier.push_back(m);
    }
    migrate(c, earlier);
  }

  fs::path dir;
  std::unique_ptr<Database> db;
  std::int64_t user_id = 0, enterprise_id = 0, environment_id = 0, pipeline_id = 0;
};

TEST_F(WorkStoreTest, MigratingADatabaseOfTheEarlierSchemaKeepsItsData) {
  {
    // A database as the service left it before the work model existed.
    Connection c(dir / "test.sqlite3");
    migrate_before(c, "work model");
    const User ana = UserRepository(c).create({"Ana", "ana@example.com", "h", "pt-BR", "#fff", {}});
    OrganisationRepository(c).create({"Org antiga", "", "", {}, "#fff", ana.id, true});
  }
  db = std::make_unique<Database>(dir / "test.sqlite3", 2);
  auto c = db->acquire();
  const auto ana = UserRepository(*c).by_email("ana@example.com");
  ASSERT_TRUE(ana);
  const auto memberships = OrganisationRepository(*c).of_user(ana->id);
  ASSERT_EQ(memberships.size(), 1u);
  EXPECT_EQ(memberships[0].enterprise.name, "Org antiga");
  // The new tables work against the old rows, foreign keys included.
  const Environment e =
      EnvironmentRepository(*c).create({memberships[0].enterprise.id, {}, ana->id, "Novo"});
  EXPECT_EQ(EnvironmentRepository(*c).role_of(e.id, ana->id), EnvironmentRole::kOwner);
  EXPECT_THROW(EnvironmentRepository(*c).create({999, {}, ana->id, "Órfão"}), DatabaseError);
}

TEST_F(WorkStoreTest, CardsKeepTheirOrderWhenMovedToEitherEndOrTheMiddle) {
  open_with_board();
  auto c = db->acquire();
  const auto p = add_cards(*c, 5);
  CardRepository cards(*c);
  struct Step {
    std::int64_t pivot;
    std::int64_t index;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Step> steps = {
      {p[4], 0, {p[4], p[0], p[1], p[2], p[3]}},   // last to first
      {p[4], 4, {p[0], p[1], p[2], p[3], p[4]}},   // first to last
      {p[0], 2, {p[1], p[2], p[0], p[3], p[4]}},   // into the middle
      {p[0], 2, {p[1], p[2], p[0], p[3], p[4]}},   // onto its own place
      {p[3], 99, {p[1], p[2], p[0], p[4], p[3]}},  // past the end
  };
  for (const auto& s : steps) {
    cards.move(s.pivot, pipeline_id, s.index);
    EXPECT_EQ(column_order(*c), s.expected) << "moving " << s.pivot << " to " << s.index;
  }
  // A card created at the head of the column.
  const Card top =
      cards.create({enterprise_id, user_id, environment_id, pipeline_id, {}, false, true, "top"});
  EXPECT_EQ(cards.column(pipeline_id, 0, 1).at(0).card_id, top.id);
}

TEST_F(WorkStoreTest, RepeatedInsertsIntoOneGapRespaceTheColumnOnlyWhenTheyMust) {
  open_with_board();
  auto c = db->acquire();
  auto p = add_cards(*c, 3);
  CardRepository cards(*c);
  // Each new card goes right after the first one: the same gap is halved every time, until the
  // column is respaced; the order must come out right throughout.
  std::vector<std::int64_t> expected = {p[0]};
  const auto more = add_cards(*c, 80);
  for (auto it = more.rbegin(); it != more.rend(); ++it) {
    cards.move(*it, pipeline_id, 1);
  }
  expected.insert(expected.end(), more.begin(), more.end());
  expected.push_back(p[1]);
  expected.push_back(p[2]);
  EXPECT_EQ(column_order(*c), expected);
}

// Moves to every kind of place relative to where the card stands (before, on, right after, far
// after, past the end), checked against the same moves on a plain list.
TEST_F(WorkStoreTest, RandomMovesWithinAColumnLeaveTheOrderAPlainListWould) {
  open_with_board();
  auto c = db->acquire();
  std::vector<std::int64_t> expected = add_cards(*c, 40);
  CardRepository cards(*c);
  std::mt19937 random(7);
  for (int move = 0; move < 300; ++move) {
    const auto from = static_cast<std::size_t>(random() % expected.size());
    const auto to = static_cast<std::int64_t>(random() % (expected.size() + 3));
    const std::int64_t pivot = expected[from];
    cards.move(pivot, pipeline_id, to);
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(from));
    expected.insert(expected.begin() +
                        std::min<std::ptrdiff_t>(to, static_cast<std::ptrdiff_t>(expected.size())),
                    pivot);
    ASSERT_EQ(column_order(*c), expected) << "move " << move << ": " << from << " to " << to;
  }
}

// A gap split again and again in a long column: respacing rewrites the cards around it, not the
// column, and the order stays right.
TEST_F(WorkStoreTest, ACrowdedGapRespacesOnlyTheCardsAroundIt) {
  open_with_board();
  auto c = db->acquire();
  std::vector<std::int64_t> expected = add_cards(*c, 2000);
  CardRepository cards(*c);
  int most = 0;
  for (int i = 0; i < 150; ++i) {
    const std::int64_t pivot = expected.back();
    most = std::max(most, placements_written(*c, [&] { cards.move(pivot, pipeline_id, 1000); }));
    expected.pop_back();
    expected.insert(expected.begin() + 1000, pivot);
  }
  EXPECT_EQ(column_order(*c), expected);
  EXPECT_GT(most, 1);    // it was respaced
  EXPECT_LT(most, 500);  // around the gap only
}

// No room anywhere near: the whole list is respaced, once, in its order.
TEST_F(WorkStoreTest, AListCrowdedEverywhereIsRespacedWhole) {
  open_with_board();
  auto c = db->acquire();
  std::vector<std::int64_t> expected = add_cards(*c, 300);
  c->run("UPDATE card_pivots SET sort_card = 1 + id * 1e-9 WHERE pipeline_id = ?", pipeline_id);
  EXPECT_EQ(
      placements_written(*c, [&] { CardRepository(*c).move(expected.back(), pipeline_id, 150); }),
      300);
  expected.insert(expected.begin() + 150, expected.back());
  expected.pop_back();
  EXPECT_EQ(column_order(*c), expected);
}

// Board moves find places in copies of the columns' orders kept between moves; every other write
// to the columns (other kinds of moves, new cards, the trash, a placement removed, ranks written
// by hand) and moves rolled back come in between. The columns must end as plain lists would, and
// each board move report the positions the lists give.
TEST_F(WorkStoreTest, BoardMovesStayRightWhateverElseWritesTheColumns) {
  open_with_board();
  auto c = db->acquire();
  const std::int64_t second =
      PipelineRepository(*c).create({enterprise_id, environment_id, "Doing"}).id;
  std::map<std::int64_t, std::vector<std::int64_t>> lists;  // column → placements in order
  lists[pipeline_id] = add_cards(*c, 60);
  std::set<std::int64_t> trashed;
  CardRepository cards(*c);
  auto column_of = [&](std::int64_t pivot) {
    for (const auto& [column, list] : lists)
      if (std::find(list.begin(), list.end(), pivot) != list.end()) return column;
    return std::int64_t{0};
  };
  auto live_index = [&](const std::vector<std::int64_t>& list, std::size_t raw) {
    return static_cast<std::int64_t>(
        std::count_if(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(raw),
                      [&](std::int64_t p) { return !trashed.contains(p); }));
  };
  std::mt19937 random(11);
  auto any = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int step = 0; step < 500; ++step) {
    const std::int64_t from_column = any(2) ? pipeline_id : second;
    auto& from = lists[from_column];
    if (from.empty()) continue;
    const std::size_t at = any(from.size());
    const std::int64_t pivot = from[at];
    const std::int64_t to_column = any(2) ? pipeline_id : second;
    const int kind = static_cast<int>(any(10));
    std::string what = "step " + std::to_string(step) + " kind " + std::to_string(kind);
    if (kind <= 4 && !trashed.contains(pivot)) {
      // A board move, committed (or rolled back for kind 4).
      const auto index = static_cast<std::int64_t>(any(lists[to_column].size() + 3));
      Transaction tx(*c);
      const CardMove move = move_placement(*c, *cards.pivot(pivot), to_column, index);
      if (kind == 4) continue;
      tx.commit();
      const std::int64_t from_position = live_index(from, at);
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(at));
      auto& to = lists[to_column];
      const std::int64_t live = live_index(to, to.size());
      const std::int64_t wanted = std::clamp<std::int64_t>(index, 0, live);
      // Trashed cards standing before the place count, the ones right at it come after; a drop
      // onto its own place changes nothing.
      std::size_t raw = 0;
      for (std::int64_t seen = 0; raw < to.size(); ++raw) {
        if (!trashed.contains(to[raw]) && seen++ == wanted) break;
        if (trashed.contains(to[raw]) && seen >= wanted) break;
      }
      if (to_column == from_column && wanted == from_position) raw = at;
      to.insert(to.begin() + static_cast<std::ptrdiff_t>(raw), pivot);
      EXPECT_EQ(move.from_position, from_position) << what;
      EXPECT_EQ(move.to_position, wanted) << what;
    } else if (kind == 5) {
      // A move of the card repository's own (an index among every placement).
      auto& to = lists[to_column];
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(at));
      const std::size_t index = any(to.size() + 2);
      cards.move(pivot, to_column, static_cast<std::int64_t>(index));
      to.insert(to.begin() + static_cast<std::ptrdiff_t>(std::min(index, to.size())), pivot);
    } else if (kind == 6) {
      const bool top = any(2);
      const Card card =
          cards.create({enterprise_id, user_id, environment_id, to_column, {}, false, top, "new"});
      const std::int64_t placed = cards.pivots_of(card.id).at(0).id;
      auto& to = lists[to_column];
      to.insert(top ? to.begin() : to.end(), placed);
    } else if (kind == 7) {
      cards.trash(cards.pivot(pivot)->card_id, 1, false);
      trashed.insert(pivot);
    } else if (kind == 8) {
      cards.remove_pivot(pivot);
      from.erase(from.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (at + 1 < from.size()) {
      // Two neighbours' ranks swapped by hand.
      const std::int64_t next = from[at + 1];
      const double mine = cards.pivot(pivot)->sort_card;
      const double theirs = cards.pivot(next)->sort_card;
      c->run("UPDATE card_pivots SET sort_card = ? WHERE id = ?", theirs, pivot);
      c->run("UPDATE card_pivots SET sort_card = ? WHERE id = ?", mine, next);
      if (mine != theirs) std::swap(from[at], from[at + 1]);
    }
    for (const auto& [column, list] : lists) {
      std::vector<std::int64_t> stored;
      for (const auto& p : cards.column(column, 0, 100000)) stored.push_back(p.id);
      ASSERT_EQ(stored, list) << what << ", column " << column;
    }
    ASSERT_EQ(column_of(pivot) != 0 || kind == 8, true);
  }
}

TEST_F(WorkStoreTest, AMoveInALargeColumnWritesOneRow) {
  open_with_board();
  auto c = db->acquire();
  const auto p = add_cards(*c, 5000);
  CardRepository cards(*c);
  for (const std::int64_t index : {0, 2500, 4999}) {
    EXPECT_EQ(placements_written(*c, [&] { cards.move(p[1234], pipeline_id, index); }), 1) << index;
    EXPECT_EQ(column_order(*c).at(index), p[1234]);
  }
}

// A column's size is kept beside it (pipeline_placements) and read instead of counted: after
// every way a placement comes, goes or changes column it must equal the live cards counted one by
// one (a view sorted by creation counts them so).
TEST_F(WorkStoreTest, KeptColumnSizesFollowEveryChangeOfPlacement) {
  open_with_board();
  auto c = db->acquire();
  const std::int64_t first = pipeline_id;
  const std::int64_t second =
      PipelineRepository(*c).create({enterprise_id, environment_id, "Doing"}).id;
  const std::int64_t other_environment =
      EnvironmentRepository(*c).create({enterprise_id, {}, user_id, "Other"}).id;
  const std::int64_t elsewhere =
      PipelineRepository(*c).create({enterprise_id, other_environment, "Elsewhere"}).id;
  const auto p = add_cards(*c, 12);
  CardRepository cards(*c);
  auto card_of = [&](std::int64_t pivot) { return cards.pivot(pivot)->card_id; };
  auto agree = [&](const std::string& step) {
    for (const std::int64_t column : {first, second, elsewhere}) {
      const std::int64_t kept = ColumnCards(*c, {}).count(column);
      const std::int64_t counted =
          ColumnCards(*c, {.sort_field = CardSortField::kCreatedAt}).count(column);
      EXPECT_EQ(kept, counted) << step << ", column " << column;
    }
  };
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"cards created", [] {}},
      {"moved to another column", [&] { cards.move(p[0], second, 0); }},
      {"moved back and forth",
       [&] {
         cards.move(p[1], second, 0);
         cards.move(p[1], first, 3);
       }},
      {"moved within its column", [&] { cards.move(p[2], first, 5); }},
      {"placed in a second environment",
       [&] { cards.place(card_of(p[3]), other_environment, elsewhere, 0, environment_id); }},
      {"placement removed", [&] { cards.remove_pivot(p[4]); }},
      {"made a subtask", [&] { cards.set_parent(card_of(p[5]), card_of(p[6]), false); }},
      {"sent to the trash", [&] { cards.trash(card_of(p[7]), 1, true); }},
      {"card deleted for good", [&] { c->run("DELETE FROM cards WHERE id = ?", card_of(p[8])); }},
      {"placement replaced",
       [&] {
         c->run(
             "INSERT OR REPLACE INTO card_pivots (card_id, environment_id, pipeline_id, "
             "default_environment, sort_card, created_at) VALUES (?, ?, ?, ?, 1, 0)",
             card_of(p[9]), environment_id, second, environment_id);
       }},
      {"column deleted for good", [&] { c->run("DELETE FROM pipelines WHERE id = ?", second); }},
      {"environment deleted for good",
       [&] { c->run("DELETE FROM environments WHERE id = ?", other_environment); }},
  };
  for (const auto& [step, change] : steps) {
    change();
    agree(step);
  }
}

TEST_F(WorkStoreTest, ColumnSizesAreCountedOnceForADatabaseThatHadNone) {
  {
    // A board with cards, written before the sizes were kept.
    Connection c(dir / "test.sqlite3");
    migrate_before(c, "column sizes and a covering column index");
    user_id = UserRepository(c).create({"Ana", "ana@example.com", "hash", "pt-BR", "#fff", {}}).id;
    enterprise_id = OrganisationRepository(c).create({"Org", "", "", {}, "#fff", user_id, true}).id;
    environment_id = EnvironmentRepository(c).create({enterprise_id, {}, user_id, "Board"}).id;
    pipeline_id = PipelineRepository(c).create({enterprise_id, environment_id, "To do"}).id;
    add_cards(c, 7);
  }
  db = std::make_unique<Database>(dir / "test.sqlite3", 2);
  auto c = db->acquire();
  EXPECT_EQ(ColumnCards(*c, {}).count(pipeline_id), 7);
  add_cards(*c, 1);
  EXPECT_EQ(ColumnCards(*c, {}).count(pipeline_id), 8);
}

TEST_F(WorkStoreTest, DeletingAFolderHandsItsContentsToItsParent) {
  open_with_board();
  auto c = db->acquire();
  FolderRepository folders(*c);
  EnvironmentRepository environments(*c);
  const Folder top = folders.create(enterprise_id, {}, user_id, "Top", "📁");
  const Folder middle = folders.create(enterprise_id, top.id, user_id, "Middle", "");
  const Folder inner = folders.create(enterprise_id, middle.id, user_id, "Inner", "");
  environments.update(environment_id, "Board", "", "", middle.id);
  EXPECT_TRUE(folders.is_within(inner.id, top.id));
  EXPECT_FALSE(folders.is_within(top.id, inner.id));
  {
    Transaction tx(*c);
    folders.remove(middle.id);
    tx.commit();
  }
  EXPECT_EQ(folders.by_id(inner.id)->parent_id, top.id);
  EXPECT_EQ(environments.by_id(environment_id)->folder_id, top.id);
  EXPECT_EQ(folders.path_to(inner.id).size(), 2u);
}

}  // namespace
}  // namespace vorn::store
