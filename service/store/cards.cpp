/*
 * Reads and writes cards, their placements and the rows attached to them, over a connection the
 * repository borrows. A placed card is ordered by card_pivots.sort_card in its column, a child by
 * cards.sort under its parent; Ranker computes both ranks from the list descriptions built by the
 * two helpers below. Full card reads share kCardColumns and read_card_row, whose column positions
 * must stay in step. search and reading_places judge a card by its top-level card, so both climb
 * the parent links before looking at placements.
 */
#include "store/cards.hpp"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "core/crypto.hpp"
#include "core/time.hpp"
#include "store/card_rows.hpp"
#include "store/like_pattern.hpp"
#include "store/rank.hpp"

namespace vorn::store {
namespace {

RankedList cards_of_column(std::int64_t pipeline_id) {
  return {"card_pivots", "sort_card", "pipeline_id", pipeline_id};
}

// Subtasks and checklist items of one parent are ranked as two separate lists, so adding to the
// end of one does not depend on the other.
RankedList children_of(std::int64_t parent_id, bool checklist) {
  return {"cards", "sort", "parent_card_id", parent_id,
          checklist ? "checklist = 1" : "checklist = 0"};
}

}  // namespace

Card CardRepository::create(const NewCard& input) {
  const std::int64_t now = clock::now_seconds();
  // The rank is computed before the insert, so the new row is not yet part of the list. A
  // top-level card stores 0 here, as its order is kept in its placement.
  const double sort =
      input.parent_card_id
          ? Ranker(db_, children_of(*input.parent_card_id, input.checklist)).rank_at_end()
          : 0;
  // The date column takes the first ten characters of due_date, which is the yyyy-MM-dd part when
  // a time follows. A shorter text is kept whole.
  const std::optional<std::string> day =
      input.due_date ? std::optional(input.due_date->substr(0, 10)) : std::nullopt;
  db_.run(
      "INSERT INTO cards (uuid, enterprise_id, user_id, parent_card_id, pipeline_id, checklist, "
      "private, title, description, annotation, priority, date, due_date, date_conclusion, "
      "progress, sort, created_at, updated_at, status_changed_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      crypto::new_uuid(), input.enterprise_id, input.user_id, input.parent_card_id,
      input.pipeline_id > 0 ? std::optional(input.pipeline_id) : std::nullopt,
      input.checklist ? 1 : 0, input.is_private ? 1 : 0, input.title, input.description,
      input.annotation, input.priority, day, input.due_date, input.date_conclusion, input.progress,
      sort, now, now, now);
  // Read before the placement is inserted, because that insert replaces the connection's last row
  // id.
  const std::int64_t id = db_.last_insert_id();
  // Children and private cards get no placement. search therefore reaches a private card through
  // its owner instead of an environment.
  if (!input.parent_card_id && !input.is_private) {
    Ranker ranker(db_, cards_of_column(input.pipeline_id));
    const double rank = input.top ? ranker.rank_at(0) : ranker.rank_at_end();
    db_.run(
        "INSERT INTO card_pivots (card_id, environment_id, pipeline_id, default_environment, "
        "sort_card, created_at) VALUES (?, ?, ?, ?, ?, ?)",
        id, input.environment_id, input.pipeline_id, input.environment_id, rank, now);
  }
  return required(by_id(id), "the new card");
}

// Trashed cards are returned as well, so a caller that wants live ones has to check deleted_at.
std::optional<Card> CardRepository::by_id(std::int64_t id) {
  auto q = db_.query(std::string("SELECT ") + kCardColumns + " WHERE c.id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_card_row(*q);
}

std::optional<Card> CardRepository::by_uuid(const std::string& uuid) {
  auto q = db_.query(std::string("SELECT ") + kCardColumns + " WHERE c.uuid = ?", uuid);
  if (!q->step()) return std::nullopt;
  return read_card_row(*q);
}

// Every listed column is overwritten, so pass a card read in full. One from read_card_face lacks
// fields such as content and email, and saving it would wipe them. checklist, deleted_at,
// enterprise_id and user_id are not written here, and updated_at is taken from the clock rather
// than from the record.
void CardRepository::save(const Card& c) {
  db_.run(
      "UPDATE cards SET parent_card_id = ?, pipeline_id = ?, private = ?, title = ?, "
      "description = ?, content = ?, annotation = ?, email = ?, phone = ?, priority = ?, "
      "date = ?, due_date = ?, start_date = ?, end_date = ?, date_conclusion = ?, progress = ?, "
      "sort = ?, status_changed_at = ?, updated_at = ? WHERE id = ?",
      c.parent_card_id, c.pipeline_id, c.is_private ? 1 : 0, c.title, c.description, c.content,
      c.annotation, c.email, c.phone, c.priority, c.date, c.due_date, c.start_date, c.end_date,
      c.date_conclusion, c.progress, c.sort, c.status_changed_at, clock::now_seconds(), c.id);
}

std::vector<CardPivot> CardRepository::pivots_of(std::int64_t card_id) {
  auto q = db_.query(
      "SELECT id, card_id, environment_id, pipeline_id, default_environment, sort_card "
      "FROM card_pivots WHERE card_id = ? ORDER BY id",
      card_id);
  std::vector<CardPivot> list;
  while (q->step())
    list.push_back({q->int64(0), q->int64(1), q->int64(2), q->int64(3), q->int64(4), q->real(5)});
  return list;
}

std::map<std::int64_t, Card> CardRepository::by_ids(const std::vector<std::int64_t>& ids) {
  std::map<std::int64_t, Card> found;
  if (ids.empty()) return found;
  auto q = db_.query(
      std::string("SELECT ") + kCardColumns + " WHERE c.id IN (SELECT value FROM json_each(?))",
      nlohmann::json(ids).dump());
  while (q->step()) {
    Card card = read_card_row(*q);
    found.emplace(card.id, std::move(card));
  }
  return found;
}

std::optional<CardPivot> CardRepository::pivot(std::int64_t pivot_id) {
  auto q = db_.query(
      "SELECT id, card_id, environment_id, pipeline_id, default_environment, sort_card "
      "FROM card_pivots WHERE id = ?",
      pivot_id);
  if (!q->step()) return std::nullopt;
  return CardPivot{q->int64(0), q->int64(1), q->int64(2), q->int64(3), q->int64(4), q->real(5)};
}

// Equal ranks fall back to the id, which keeps pages from overlapping while the column is
// unchanged. Placements of trashed cards are not filtered out, so they take up places in offset
// and limit.
std::vector<CardPivot> CardRepository::column(std::int64_t pipeline_id, std::int64_t offset,
                                              std::int64_t limit) {
  auto q = db_.query(
      "SELECT id, card_id, environment_id, pipeline_id, default_environment, sort_card "
      "FROM card_pivots WHERE pipeline_id = ? ORDER BY sort_card, id LIMIT ? OFFSET ?",
      pipeline_id, limit, offset);
  std::vector<CardPivot> list;
  while (q->step())
    list.push_back({q->int64(0), q->int64(1), q->int64(2), q->int64(3), q->int64(4), q->real(5)});
  return list;
}

// Leaves cards.pipeline_id as it was. move_placement in card_order.cpp, by contrast, also updates
// it when the placement changes column in the card's default environment.
void CardRepository::move(std::int64_t pivot_id, std::int64_t pipeline_id, std::int64_t index) {
  const double rank = Ranker(db_, cards_of_column(pipeline_id)).rank_at(index, pivot_id);
  db_.run("UPDATE card_pivots SET pipeline_id = ?, sort_card = ? WHERE id = ?", pipeline_id, rank,
          pivot_id);
}

void CardRepository::add_responsible(std::int64_t card_id, std::int64_t user_id) {
  db_.run("INSERT OR IGNORE INTO card_responsibles (card_id, user_id, created_at) VALUES (?, ?, ?)",
          card_id, user_id, clock::now_seconds());
}

std::set<std::int64_t> CardRepository::own_cards_column_readers(const Card& card, const Card& top,
                                                                std::int64_t environment_id) {
  std::set<std::int64_t> readers;
  // The numbered parameters let one bound value serve twice, as ?4 does. When the card is itself
  // top-level, card and top can be the same record. The null test skips an organisation without an
  // owner, which would otherwise add a row that names no user.
  auto q = db_.query(
      "SELECT user_id FROM card_responsibles WHERE card_id IN (?1, ?2) "
      "UNION SELECT user_id FROM environment_members WHERE environment_id = ?3 "
      " AND role_environment IN ('owner', 'complete_access') "
      "UNION SELECT user_id FROM enterprise_members WHERE enterprise_id = ?4 "
      " AND role IN ('owner', 'manager') "
      "UNION SELECT user_id FROM enterprises WHERE id = ?4 AND user_id IS NOT NULL",
      card.id, top.id, environment_id, card.enterprise_id);
  while (q->step()) readers.insert(q->int64(0));
  return readers;
}

bool CardRepository::remove_responsible(std::int64_t card_id, std::int64_t user_id) {
  db_.run("DELETE FROM card_responsibles WHERE card_id = ? AND user_id = ?", card_id, user_id);
  return db_.changes() > 0;
}

void CardRepository::add_label(std::int64_t card_id, std::int64_t label_id) {
  // A pair stored with active = 0 is switched on again in place, keeping its id and created_at.
  // Queries that show labels must filter on active = 1, as details does.
  db_.run(
      "INSERT INTO card_labels (card_id, label_id, active, created_at) VALUES (?, ?, 1, ?) "
      "ON CONFLICT (card_id, label_id) DO UPDATE SET active = 1",
      card_id, label_id, clock::now_seconds());
}

Comment CardRepository::add_comment(std::int64_t card_id, std::int64_t enterprise_id,
                                    std::int64_t user_id, const std::string& text) {
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO comments (card_id, enterprise_id, user_id, comment, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      card_id, enterprise_id, user_id, text, now, now);
  Comment c;
  c.id = db_.last_insert_id();
  c.card_id = card_id;
  c.enterprise_id = enterprise_id;
  c.comment = text;
  c.created_at = c.updated_at = now;
  auto q = db_.query("SELECT id, name, email, profile_photo_path, color FROM users WHERE id = ?",
                     user_id);
  // If the user row is missing, the comment is still stored and returned, with its user left at
  // the default.
  if (q->step())
    c.user =
        BoardUser{q->int64(0), q->text(1), q->text(2), q->optional_text(3), q->optional_text(4)};
  return c;
}

// Gathers for one card much of what card_faces gathers for many, but fills placements and leaves
// inputs empty. The conditions for active labels, pending children and excluded notes are written
// in both places, so change them together or the board and the detail will disagree.
CardDetails CardRepository::details(const Card& card) {
  CardDetails d;
  {
    auto q = db_.query(
        "SELECT r.id, u.id, u.name, u.email, u.profile_photo_path, u.color FROM card_responsibles "
        "r "
        "JOIN users u ON u.id = r.user_id WHERE r.card_id = ? ORDER BY r.id",
        card.id);
    while (q->step()) {
      d.responsables.push_back(
          {q->int64(0),
           card.id,
           {q->int64(1), q->text(2), q->text(3), q->optional_text(4), q->optional_text(5)}});
    }
  }
  {
    auto q = db_.query(
        "SELECT a.id, l.id, l.environment_id, l.name, l.color, l.sort FROM card_labels a "
        "JOIN labels l ON l.id = a.label_id WHERE a.card_id = ? AND a.active = 1 ORDER BY l.sort, "
        "l.id",
        card.id);
    while (q->step()) {
      d.labels.push_back(
          {q->int64(0), card.id, {q->int64(1), q->int64(2), q->text(3), q->text(4), q->real(5)}});
    }
  }
  {
    auto q = db_.query(
        "SELECT p.id, e.id, e.uuid, e.name, e.folder_id, f.name, l.id, l.name, l.color, "
        "p.default_environment FROM card_pivots p JOIN environments e ON e.id = p.environment_id "
        "JOIN pipelines l ON l.id = p.pipeline_id LEFT JOIN folders f ON f.id = e.folder_id "
        "WHERE p.card_id = ? AND e.deleted_at IS NULL ORDER BY p.id",
        card.id);
    while (q->step()) {
      d.placements.push_back({q->int64(0), q->int64(1), q->text(2), q->text(3),
                              q->optional_int64(4), q->optional_text(5), q->int64(6), q->text(7),
                              q->text(8), q->int64(9)});
    }
  }
  {
    // An aggregate without GROUP BY returns one row even when there are no children. SUM is null
    // in that case, and COALESCE turns it into 0.
    auto q = db_.query(
        "SELECT COALESCE(SUM(checklist = 0 AND date_conclusion IS NULL), 0), "
        "COALESCE(SUM(checklist = 1 AND date_conclusion IS NULL), 0), COALESCE(SUM(checklist = 1), "
        "0) "
        "FROM cards WHERE parent_card_id = ? AND deleted_at IS NULL",
        card.id);
    if (q->step()) {
      d.subtasks_pending = q->int64(0);
      d.checklist_pending = q->int64(1);
      d.checklist_total = q->int64(2);
    }
  }
  {
    auto q = db_.query(
        "SELECT (SELECT COUNT(*) FROM comments WHERE card_id = ?1), "
        "(SELECT COUNT(*) FROM notes WHERE card_id = ?1 AND excluded_at IS NULL)",
        card.id);
    if (q->step()) {
      d.comments_count = q->int64(0);
      d.notes_count = q->int64(1);
    }
  }
  return d;
}

std::vector<std::int64_t> CardRepository::search(std::int64_t enterprise_id, std::int64_t user_id,
                                                 const std::set<std::int64_t>& visible_environments,
                                                 const std::set<std::int64_t>& whole_columns,
                                                 const std::string& text) {
  // Top-level cards placed in a visible environment; those placed only in columns that show the
  // user just their own cards apart.
  std::set<std::int64_t> placed, placed_if_mine;
  {
    auto q = db_.query(
        "SELECT p.card_id, p.environment_id, COALESCE(pl.only_responsable_card, 0) "
        "FROM card_pivots p JOIN cards c ON c.id = p.card_id "
        "LEFT JOIN pipelines pl ON pl.id = p.pipeline_id "
        "WHERE c.enterprise_id = ? AND c.deleted_at IS NULL",
        enterprise_id);
    while (q->step()) {
      const std::int64_t environment = q->int64(1);
      if (!visible_environments.contains(environment)) continue;
      // A card placed in both kinds of column lands in both sets, and the final test then lets it
      // through on the unrestricted placement alone. A placement whose pipeline row is missing
      // reads as 0 and counts as unrestricted.
      if (q->int64(2) != 0 && !whole_columns.contains(environment))
        placed_if_mine.insert(q->int64(0));
      else
        placed.insert(q->int64(0));
    }
  }
  std::set<std::int64_t> mine;
  if (!placed_if_mine.empty()) {
    auto q = db_.query("SELECT card_id FROM card_responsibles WHERE user_id = ?", user_id);
    while (q->step()) mine.insert(q->int64(0));
  }
  // Trashed cards are kept in this map so that the climb does not stop halfway. A trashed
  // top-level card is refused later, since the placed sets hold live cards only and the private
  // check tests deleted_at.
  std::map<std::int64_t, std::int64_t> parent_of;
  {
    auto q = db_.query(
        "SELECT id, parent_card_id FROM cards WHERE enterprise_id = ? AND parent_card_id IS NOT "
        "NULL",
        enterprise_id);
    while (q->step()) parent_of[q->int64(0)] = q->int64(1);
  }
  // With card 30 under 20 under 10, root_of(30) is 10, and root_of(10) is 10 itself. The bound of
  // 1000 steps ends the climb if parent links ever form a loop.
  auto root_of = [&](std::int64_t id) {
    for (int depth = 0; depth < 1000; ++depth) {
      const auto it = parent_of.find(id);
      if (it == parent_of.end()) break;
      id = it->second;
    }
    return id;
  };
  std::vector<std::int64_t> candidates;
  {
    auto q = db_.query(
        "SELECT id FROM cards WHERE enterprise_id = ?1 AND deleted_at IS NULL AND checklist = 0 "
        "AND (?2 = '' OR title LIKE ?3 ESCAPE '\\') ORDER BY id DESC",
        enterprise_id, text, contains_pattern(text));
    while (q->step()) candidates.push_back(q->int64(0));
  }
  std::vector<std::int64_t> found;
  for (const std::int64_t id : candidates) {
    const std::int64_t root = root_of(id);
    // Being responsible counts for the top-level card or the card itself, not for one in between.
    // For 30 under 20 under 10 in a restricted column, a user responsible for 20 alone does not
    // get 30.
    if (placed.contains(root) ||
        (placed_if_mine.contains(root) && (mine.contains(root) || mine.contains(id)))) {
      found.push_back(id);
      continue;
    }
    // Runs only for cards that no placement let in. The root is tested, so a subtask of a private
    // card follows that card's owner. An absent user_id never equals the user's id.
    auto owner = db_.query("SELECT private, user_id, deleted_at FROM cards WHERE id = ?", root);
    if (owner->step() && owner->int64(0) == 1 && owner->optional_int64(1) == user_id &&
        owner->is_null(2)) {
      found.push_back(id);
    }
  }
  return found;
}

std::vector<Card> CardRepository::ancestors(const Card& card) {
  std::vector<Card> chain;
  std::optional<std::int64_t> next = card.parent_card_id;
  // The size limit ends the walk on looping links, and a missing parent ends it early, in which
  // case the first entry returned is not a top-level card. For 30 under 20 under 10 the loop
  // collects 20 then 10, and the reverse below gives 10, 20.
  while (next && chain.size() < 1000) {
    auto parent = by_id(*next);
    if (!parent) break;
    next = parent->parent_card_id;
    chain.push_back(std::move(*parent));
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::map<std::int64_t, ReadingPlaces> CardRepository::reading_places(
    const std::vector<std::int64_t>& ids, std::int64_t reader_id) {
  std::map<std::int64_t, ReadingPlaces> places;
  if (ids.empty()) return places;
  // Each card climbs to its top-level card (as `ancestors` does, at most 1,000 steps); a chain
  // that breaks off leaves the card out, so nothing is read through it.
  auto q = db_.query(
      "WITH RECURSIVE chain(target, id, parent, depth) AS ("
      " SELECT c.id, c.id, c.parent_card_id, 0 FROM json_each(?) j JOIN cards c ON c.id = j.value"
      " UNION ALL SELECT chain.target, p.id, p.parent_card_id, chain.depth + 1"
      " FROM chain JOIN cards p ON p.id = chain.parent WHERE chain.depth < 1000) "
      "SELECT chain.target, t.enterprise_id, t.private, t.user_id, cp.environment_id, "
      " COALESCE(pl.only_responsable_card, 0) AND NOT EXISTS (SELECT 1 FROM card_responsibles r"
      "  WHERE r.user_id = ? AND r.card_id IN (chain.target, t.id)) "
      "FROM chain JOIN cards t ON t.id = chain.id LEFT JOIN card_pivots cp ON cp.card_id = t.id "
      "LEFT JOIN pipelines pl ON pl.id = cp.pipeline_id "
      "WHERE chain.parent IS NULL ORDER BY chain.target, cp.id",
      nlohmann::json(ids).dump(), reader_id);
  // There is one row for each placement of the top-level card, so rows with the same target merge
  // into one entry. The organisation, privacy and owner are the same in all of them and are simply
  // set again.
  while (q->step()) {
    ReadingPlaces& p = places[q->int64(0)];
    p.enterprise_id = q->int64(1);
    p.is_private = q->int64(2) != 0;
    p.owner_id = q->optional_int64(3);
    // A top-level card without placements still yields one row, with a null environment. Its entry
    // then holds the privacy and owner but no environments.
    if (!q->is_null(4)) {
      p.environment_ids.push_back(q->int64(4));
      // Column 5 is 1 when the column shows members only their own cards and the reader is
      // responsible for neither the card nor its top-level card. Such an environment goes into
      // both lists: placements in 5 and 8, with only 8 restricted, give {5, 8} and {8}.
      if (q->int64(5) != 0) p.others_only_environment_ids.push_back(q->int64(4));
    }
  }
  return places;
}

}  // namespace vorn::store
