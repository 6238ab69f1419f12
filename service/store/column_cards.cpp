/*
 * Builds the SQL that counts and pages the cards of one column. conditions_of turns a CardFilter
 * into a WHERE clause and its values, shared by read and the filtered count. page and after both
 * end in read: one skips rows by offset, the other continues past a cursor. Items carry the cursor
 * of their own place, which encode_cursor writes as text and decode_cursor checks on return. With
 * no filter and rank order, count works from the placements and subtracts the trashed ones.
 */
#include "store/column_cards.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <variant>

#include "store/card_rows.hpp"
#include "store/like_pattern.hpp"

namespace vorn::store {
namespace {

using Value = std::variant<std::int64_t, double, std::string>;

// A WHERE clause made of the code's own fragments, with the request's values bound in order.
struct Conditions {
  // The nth ? in this text takes the nth entry of values, so both must grow in the same order.
  std::string sql;
  std::vector<Value> values;

  void add(std::string_view fragment) {
    sql += " AND ";
    sql += fragment;
  }
  template <typename T>
  void add(std::string_view fragment, T value) {
    add(fragment);
    values.emplace_back(std::move(value));
  }
  // "column IN (?, ?, …)" over a list of values.
  template <typename T>
  void add_in(std::string_view head, const std::vector<T>& list, std::string_view tail = "") {
    // The tail closes what head opened, such as the parenthesis of EXISTS. Callers skip empty
    // lists, because IN () matches no row while an empty filter must keep them all.
    std::string fragment(head);
    fragment += " IN (";
    for (std::size_t i = 0; i < list.size(); ++i) {
      fragment += i ? ", ?" : "?";
      values.emplace_back(list[i]);
    }
    fragment += ")";
    fragment += tail;
    add(fragment);
  }
  void bind(Query& q, int first = 1) const {
    int index = first;
    for (const auto& v : values) std::visit([&](const auto& x) { q.bind(index++, x); }, v);
  }
};

const char* status_condition(CardStatusFilter s) {
  switch (s) {
    case CardStatusFilter::kPending:
      return "(c.date_conclusion IS NULL AND c.progress IS NULL)";
    case CardStatusFilter::kInProgress:
      return "(c.date_conclusion IS NULL AND c.progress IS NOT NULL)";
    case CardStatusFilter::kCompleted:
      return "c.date_conclusion IS NOT NULL";
  }
  // Reached only by a value outside the enum; 0 is false in SQL, so it matches no card.
  return "0";
}

Conditions conditions_of(const CardFilter& f, std::int64_t pipeline_id) {
  Conditions w;
  // The first term has no leading AND, since add puts one before each later term.
  w.sql = "cp.pipeline_id = ?";
  w.values.emplace_back(pipeline_id);
  w.add("c.deleted_at IS NULL AND c.parent_card_id IS NULL");
  if (!f.search.empty()) w.add("c.title LIKE ? ESCAPE '\\'", contains_pattern(f.search));
  if (!f.responsible.empty())
    w.add_in("EXISTS (SELECT 1 FROM card_responsibles r WHERE r.card_id = c.id AND r.user_id",
             f.responsible, ")");
  if (f.responsible_only)
    w.add("EXISTS (SELECT 1 FROM card_responsibles r WHERE r.card_id = c.id AND r.user_id = ?)",
          *f.responsible_only);
  if (!f.priorities.empty()) w.add_in("c.priority", f.priorities);
  if (!f.statuses.empty()) {
    // AND binds tighter than OR, so without the parentheses a second status would escape the
    // column and trash tests.
    std::string any = "(";
    for (std::size_t i = 0; i < f.statuses.size(); ++i) {
      if (i) any += " OR ";
      any += status_condition(f.statuses[i]);
    }
    w.add(any + ")");
  }
  if (!f.labels.empty())
    w.add_in(
        "EXISTS (SELECT 1 FROM card_labels a WHERE a.card_id = c.id AND a.active = 1 AND "
        "a.label_id",
        f.labels, ")");
  if (f.created_from) w.add("c.created_at >= ?", *f.created_from);
  if (f.created_to) w.add("c.created_at < ?", *f.created_to);
  // Ten characters cut 2024-03-05T18:00 down to its day, so an upper bound of 2024-03-05 still
  // includes it. A card without a conclusion yields NULL and fails either bound.
  if (f.conclusion_from) w.add("substr(c.date_conclusion, 1, 10) >= ?", *f.conclusion_from);
  if (f.conclusion_to) w.add("substr(c.date_conclusion, 1, 10) <= ?", *f.conclusion_to);
  // c.date counts only when due_date is NULL; a card with neither drops out once a due bound is
  // set.
  if (f.due_from) w.add("substr(COALESCE(c.due_date, c.date), 1, 10) >= ?", *f.due_from);
  if (f.due_to) w.add("substr(COALESCE(c.due_date, c.date), 1, 10) <= ?", *f.due_to);
  return w;
}

const char* key_of(CardSortField field) {
  return field == CardSortField::kRank ? "cp.sort_card" : "c.created_at";
}

// Leads the cursor text, so that a cursor made under one sort is refused under the other, whose
// keys are not comparable.
char cursor_tag(CardSortField field) { return field == CardSortField::kRank ? 'r' : 'c'; }

}  // namespace

std::string encode_cursor(const CardCursor& cursor) {
  char buffer[64];
  // Seventeen significant digits bring a double back exactly, which the comparison in read needs
  // to resume at the same place. Rank 2.5 with placement 41 gives r2.5_41.
  std::snprintf(buffer, sizeof buffer, "%c%.17g_%lld", cursor_tag(cursor.field), cursor.key,
                static_cast<long long>(cursor.pivot_id));
  return buffer;
}

std::optional<CardCursor> decode_cursor(std::string_view text, CardSortField field) {
  if (text.size() < 4 || text.size() > 64 || text.front() != cursor_tag(field)) return std::nullopt;
  const auto split = text.find('_');
  if (split == std::string_view::npos) return std::nullopt;
  CardCursor cursor{field};
  const char* begin = text.data() + 1;
  const char* middle = text.data() + split;
  const char* end = text.data() + text.size();
  const auto [key_end, key_error] = std::from_chars(begin, middle, cursor.key);
  const auto [id_end, id_error] = std::from_chars(middle + 1, end, cursor.pivot_id);
  // Both numbers must fill their part completely, so r2.5x_41 is refused. from_chars also reads
  // inf and nan, hence the finite test.
  if (key_error != std::errc() || key_end != middle || !std::isfinite(cursor.key) ||
      id_error != std::errc() || id_end != end || cursor.pivot_id <= 0)
    return std::nullopt;
  return cursor;
}

std::vector<CardCursor> trashed_placements(Connection& db, std::int64_t pipeline_id) {
  // CROSS JOIN keeps the trashed cards (cards_enterprise index) as the outer loop.
  auto q = db.query(
      "SELECT cp.sort_card, cp.id FROM cards c CROSS JOIN card_pivots cp "
      "WHERE c.enterprise_id = (SELECT enterprise_id FROM pipelines WHERE id = ?1) "
      "AND c.deleted_at IS NOT NULL AND cp.card_id = c.id AND cp.pipeline_id = ?1 "
      "ORDER BY cp.sort_card, cp.id",
      pipeline_id);
  std::vector<CardCursor> list;
  while (q->step()) list.push_back({CardSortField::kRank, q->real(0), q->int64(1)});
  return list;
}

bool ColumnCards::plain() const {
  const CardFilter& f = filter_;
  return f.sort_field == CardSortField::kRank && f.search.empty() && f.responsible.empty() &&
         !f.responsible_only && f.priorities.empty() && f.statuses.empty() && f.labels.empty() &&
         !f.created_from && !f.created_to && !f.conclusion_from && !f.conclusion_to &&
         !f.due_from && !f.due_to;
}

std::int64_t ColumnCards::count(std::int64_t pipeline_id, const CardCursor* through) {
  // Placements of trashed cards are still in the stored total, so they are taken off: 120
  // placements with 3 trashed give 117.
  if (plain()) {
    const bool descending = filter_.descending;
    auto within = [&](const CardCursor& c) {
      if (!through) return true;
      // Pairs compare key first, then id, like the SQL row value below. Both must cut at the same
      // place, or the subtraction would take off rows that were not counted.
      const auto key = std::pair(c.key, c.pivot_id);
      const auto end = std::pair(through->key, through->pivot_id);
      return descending ? key >= end : key <= end;
    };
    std::int64_t trashed = 0;
    for (const auto& t : trashed_placements(db_, pipeline_id)) trashed += within(t) ? 1 : 0;
    // The whole column's size is kept (pipeline_placements); a part of it is counted.
    auto q = through
                 ? db_.query(std::string("SELECT COUNT(*) FROM card_pivots WHERE pipeline_id "
                                         "= ? AND (sort_card, id) ") +
                                 (descending ? ">=" : "<=") + " (?, ?)",
                             pipeline_id, through->key, through->pivot_id)
                 : db_.query("SELECT placements FROM pipeline_placements WHERE pipeline_id = ?",
                             pipeline_id);
    return (q->step() ? q->int64(0) : 0) - trashed;
  }
  Conditions w = conditions_of(filter_, pipeline_id);
  if (through) {
    // Inclusive, unlike the strict comparison in read, so the item at that position is counted
    // too.
    w.add(std::string("(") + key_of(filter_.sort_field) + ", cp.id) " +
          (filter_.descending ? ">=" : "<=") + " (?, ?)");
    w.values.emplace_back(through->key);
    w.values.emplace_back(through->pivot_id);
  }
  auto q = db_.query(
      "SELECT COUNT(*) FROM card_pivots cp JOIN cards c ON c.id = cp.card_id WHERE " + w.sql);
  w.bind(*q);
  return q->step() ? q->int64(0) : 0;
}

std::vector<ColumnItem> ColumnCards::page(std::int64_t pipeline_id, std::int64_t offset,
                                          std::int64_t limit) {
  return read(pipeline_id, nullptr, offset, limit);
}

std::vector<ColumnItem> ColumnCards::after(std::int64_t pipeline_id, const CardCursor& cursor,
                                           std::int64_t limit) {
  return read(pipeline_id, &cursor, 0, limit);
}

std::vector<ColumnItem> ColumnCards::read(std::int64_t pipeline_id, const CardCursor* cursor,
                                          std::int64_t offset, std::int64_t limit) {
  Conditions w = conditions_of(filter_, pipeline_id);
  const std::string key = key_of(filter_.sort_field);
  const char* direction = filter_.descending ? " DESC" : "";
  if (cursor) {
    // Ties on the key are settled by id, in the direction of ORDER BY. Ascending over (2.0, 7) and
    // (2.0, 9), a cursor at (2.0, 7) continues with 9; the key alone would skip it.
    w.add("(" + key + ", cp.id) " + (filter_.descending ? "<" : ">") + " (?, ?)");
    w.values.emplace_back(cursor->key);
    w.values.emplace_back(cursor->pivot_id);
  }
  // The cards' face columns come with the placements: the join has found each row already.
  auto q = db_.query(
      "SELECT cp.id, cp.card_id, cp.environment_id, cp.pipeline_id, cp.default_environment, "
      "cp.sort_card, " +
      key + ", " + kCardFaceColumns +
      " FROM card_pivots cp JOIN cards c ON c.id = cp.card_id WHERE " + w.sql + " ORDER BY " + key +
      direction + ", cp.id" + direction + " LIMIT ? OFFSET ?");
  w.bind(*q);
  // LIMIT and OFFSET follow the clause's own marks: an unfiltered read with a cursor has 3 values,
  // so they take 4 and 5.
  const int next = static_cast<int>(w.values.size()) + 1;
  q->bind(next, limit);
  q->bind(next + 1, offset);
  std::vector<ColumnItem> items;
  while (q->step()) {
    ColumnItem item;
    // Fields are read by column number: 0 to 5 placement, 6 sort key, face columns from 7. A
    // change to the SELECT list must move these too.
    item.pivot = {q->int64(0), q->int64(1), q->int64(2), q->int64(3), q->int64(4), q->real(5)};
    item.position = {filter_.sort_field, q->real(6), item.pivot.id};
    item.card = read_card_face(*q, 7);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace vorn::store
