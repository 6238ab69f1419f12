// Where cards are: their placements in columns, their parents, their order among siblings and
// the trash.
#include <tuple>

#include "core/time.hpp"
#include "store/card_rows.hpp"
#include "store/cards.hpp"
#include "store/rank.hpp"

namespace vorn::store {
namespace {

// No filter is given, so placements of trashed cards belong to this list too.
RankedList column_list(std::int64_t pipeline_id) {
  return {"card_pivots", "sort_card", "pipeline_id", pipeline_id};
}

// Subtasks and checklist items of one parent are ranked as two separate lists, and trashed
// siblings take no part in either.
RankedList child_list(std::int64_t parent_id, bool checklist) {
  return {
      "cards", "sort", "parent_card_id", parent_id,
      checklist ? "checklist = 1 AND deleted_at IS NULL" : "checklist = 0 AND deleted_at IS NULL"};
}

}  // namespace

// Keeps one placement per card and environment: an existing one is moved, otherwise one is
// inserted. `default_environment` is written on insert only, so a moved placement keeps the value
// it had.
CardPivot CardRepository::place(std::int64_t card_id, std::int64_t environment_id,
                                std::int64_t pipeline_id, std::int64_t index,
                                std::int64_t default_environment) {
  std::int64_t existing = 0;
  {
    auto q = db_.query("SELECT id FROM card_pivots WHERE card_id = ? AND environment_id = ?",
                       card_id, environment_id);
    if (q->step()) existing = q->int64(0);
  }
  const double rank = Ranker(db_, column_list(pipeline_id)).rank_at(index, existing);
  if (existing) {
    db_.run("UPDATE card_pivots SET pipeline_id = ?, sort_card = ? WHERE id = ?", pipeline_id, rank,
            existing);
  } else {
    db_.run(
        "INSERT INTO card_pivots (card_id, environment_id, pipeline_id, default_environment, "
        "sort_card, created_at) VALUES (?, ?, ?, ?, ?, ?)",
        card_id, environment_id, pipeline_id, default_environment, rank, clock::now_seconds());
    // From here `existing` holds the id in both cases, so the final read returns the row as
    // stored.
    existing = db_.last_insert_id();
  }
  return required(pivot(existing), "the placement");
}

// Counts the live cards standing before the placement, with equal ranks settled by id. With ranks
// 1.0 (id 4), 2.0 (id 7) and 2.0 (id 9), the index of id 9 is 2: one by lower rank and one by
// lower id.
std::int64_t CardRepository::index_in_column(const CardPivot& p) {
  auto q = db_.query(
      "SELECT COUNT(*) FROM card_pivots x JOIN cards c ON c.id = x.card_id "
      "WHERE x.pipeline_id = ?1 AND c.deleted_at IS NULL AND x.id != ?2 "
      "AND (x.sort_card < ?3 OR (x.sort_card = ?3 AND x.id < ?2))",
      p.pipeline_id, p.id, p.sort_card);
  return q->step() ? q->int64(0) : 0;
}

void CardRepository::remove_pivot(std::int64_t pivot_id) {
  db_.run("DELETE FROM card_pivots WHERE id = ?", pivot_id);
}

// `checklist` only selects which sibling list the card is ranked in; the card's own flag is not
// written, so pass the one it has.
void CardRepository::set_parent(std::int64_t card_id, std::optional<std::int64_t> parent_id,
                                bool checklist) {
  // Detaching clears the link and nothing else: no placement is created, so a card that should
  // appear in a column needs place() as well.
  if (!parent_id) {
    db_.run("UPDATE cards SET parent_card_id = NULL, updated_at = ? WHERE id = ?",
            clock::now_seconds(), card_id);
    return;
  }
  const double rank = Ranker(db_, child_list(*parent_id, checklist)).rank_at_end(card_id);
  // A child is ordered by `sort` under its parent and not by a column, so its placements in all
  // environments go.
  db_.run("DELETE FROM card_pivots WHERE card_id = ?", card_id);
  db_.run("UPDATE cards SET parent_card_id = ?, sort = ?, updated_at = ? WHERE id = ?", *parent_id,
          rank, clock::now_seconds(), card_id);
}

void CardRepository::move_child(const Card& child, std::int64_t index) {
  // A card without a parent has no siblings to be ordered among, so the call does nothing.
  if (!child.parent_card_id) return;
  const double rank =
      Ranker(db_, child_list(*child.parent_card_id, child.checklist)).rank_at(index, child.id);
  db_.run("UPDATE cards SET sort = ?, updated_at = ? WHERE id = ?", rank, clock::now_seconds(),
          child.id);
}

void CardRepository::trash(std::int64_t card_id, std::int64_t now, bool with_children) {
  db_.run("UPDATE cards SET deleted_at = ?, updated_at = ? WHERE id = ?", now, now, card_id);
  if (!with_children) return;
  // Walks down through all levels. UNION drops ids already found, so the recursion ends even if
  // parents form a loop. Cards already in the trash are walked through too, but the last condition
  // keeps their earlier deletion time.
  db_.run(
      "WITH RECURSIVE below(id) AS (SELECT id FROM cards WHERE parent_card_id = ?1 "
      "UNION SELECT c.id FROM cards c JOIN below b ON c.parent_card_id = b.id) "
      "UPDATE cards SET deleted_at = ?2, updated_at = ?2 WHERE id IN (SELECT id FROM below) "
      "AND deleted_at IS NULL",
      card_id, now);
}

// Replaces the labels and custom field values that belong to other environments with their
// counterparts in the destination, or drops them when `data` is false. The rows are first
// collected into vectors, so no SELECT is still being read while its tables change. It makes many
// separate writes, so a caller that needs all or nothing has to hold a transaction.
void CardRepository::carry_to_environment(std::int64_t card_id, std::int64_t environment_id,
                                          bool data, bool files) {
  const std::int64_t now = clock::now_seconds();
  // Labels: the destination's label of the same name, created with the old colour if missing.
  std::vector<std::tuple<std::int64_t, std::string, std::string>>
      labels;  // association, name, colour
  {
    auto q = db_.query(
        "SELECT a.id, l.name, l.color FROM card_labels a JOIN labels l ON l.id = a.label_id "
        "WHERE a.card_id = ? AND l.environment_id != ?",
        card_id, environment_id);
    while (q->step()) labels.emplace_back(q->int64(0), q->text(1), q->text(2));
  }
  for (const auto& [association, name, color] : labels) {
    // The old association goes in either case; `data` only decides whether a replacement follows.
    db_.run("DELETE FROM card_labels WHERE id = ?", association);
    if (!data) continue;
    std::int64_t label = 0;
    {
      // Names may repeat within an environment; ordering by id makes the oldest label win each
      // time.
      auto q = db_.query("SELECT id FROM labels WHERE environment_id = ? AND name = ? ORDER BY id",
                         environment_id, name);
      if (q->step()) label = q->int64(0);
    }
    if (!label) {
      const double rank =
          Ranker(db_, {"labels", "sort", "environment_id", environment_id}).rank_at_end();
      db_.run(
          "INSERT INTO labels (environment_id, name, color, sort, created_at) "
          "VALUES (?, ?, ?, ?, ?)",
          environment_id, name, color, rank, now);
      label = db_.last_insert_id();
    }
    // The card may already carry the destination's label, or two old labels may share a name; the
    // conflict clause then reuses that row and makes it active.
    db_.run(
        "INSERT INTO card_labels (card_id, label_id, active, created_at) VALUES (?, ?, 1, ?) "
        "ON CONFLICT (card_id, label_id) DO UPDATE SET active = 1",
        card_id, label, now);
  }
  // Custom field values of fields outside the destination.
  struct Value {
    std::int64_t id;
    std::string name;
    std::string type;
    std::optional<std::string> option;
  };
  std::vector<Value> values;
  {
    auto q = db_.query(
        "SELECT v.id, i.name, i.type, o.content FROM content_inputs v "
        "JOIN inputs i ON i.id = v.input_card_id LEFT JOIN option_selects o ON o.id = "
        "v.option_select_id WHERE v.card_id = ? AND i.environment_id != ?",
        card_id, environment_id);
    while (q->step()) values.push_back({q->int64(0), q->text(1), q->text(2), q->optional_text(3)});
  }
  for (const auto& v : values) {
    std::int64_t field = 0;
    if (data) {
      // A field fits if name and type agree and the card has no value in it yet. The query runs
      // anew for each value and sees the updates before it, so two values of the same name and
      // type take two different fields, or the second finds none.
      auto q = db_.query(
          "SELECT i.id FROM inputs i WHERE i.environment_id = ? AND i.name = ? AND i.type = ? "
          "AND NOT EXISTS (SELECT 1 FROM content_inputs x WHERE x.card_id = ? AND "
          "x.input_card_id = i.id) ORDER BY i.sort, i.id",
          environment_id, v.name, v.type, card_id);
      if (q->step()) field = q->int64(0);
    }
    // Zero means that data is not carried or that no free field fits. The files are deleted along
    // with the value they hang on.
    if (!field) {
      db_.run("DELETE FROM input_files WHERE content_inputs_id = ?", v.id);
      db_.run("DELETE FROM content_inputs WHERE id = ?", v.id);
      continue;
    }
    // Options belong to a field, so the old option id is useless in the new one and the match is
    // made by its text. Without a match the value moves with no option selected.
    std::optional<std::int64_t> option;
    if (v.option) {
      auto q = db_.query("SELECT id FROM option_selects WHERE input_card_id = ? AND content = ?",
                         field, *v.option);
      if (q->step()) option = q->int64(0);
    }
    db_.run(
        "UPDATE content_inputs SET input_card_id = ?, option_select_id = ?, updated_at = ? "
        "WHERE id = ?",
        field, option, now, v.id);
    // Files repeat the field id of their value, so both must change together.
    if (files)
      db_.run("UPDATE input_files SET input_card_id = ? WHERE content_inputs_id = ?", field, v.id);
    else
      db_.run("DELETE FROM input_files WHERE content_inputs_id = ?", v.id);
  }
  // Files of fields outside the destination that no value holds.
  db_.run(
      "DELETE FROM input_files WHERE card_id = ? AND input_card_id IN "
      "(SELECT id FROM inputs WHERE environment_id != ?)",
      card_id, environment_id);
}

// Returns the whole list without paging, in manual order with ties settled by id.
std::vector<Card> CardRepository::live_children(std::int64_t parent_id, bool checklist) {
  auto q = db_.query(std::string("SELECT ") + kCardColumns +
                         " WHERE c.parent_card_id = ? AND c.checklist = ? AND c.deleted_at IS NULL "
                         "ORDER BY c.sort, c.id",
                     parent_id, std::int64_t{checklist ? 1 : 0});
  std::vector<Card> list;
  while (q->step()) list.push_back(read_card_row(*q));
  return list;
}

}  // namespace vorn::store
