// The lists of a card's children (subtasks and checklist items) with their filters and orders.
#include <algorithm>
#include <variant>

#include "store/card_rows.hpp"
#include "store/cards.hpp"
#include "store/like_pattern.hpp"

namespace vorn::store {
namespace {

using Value = std::variant<std::int64_t, std::string>;

// A WHERE clause made of fixed fragments, with its values bound in order.
struct Conditions {
  std::string sql;
  // Must stay in the order of the question marks in `sql`, since bind() pairs them by position
  // alone.
  std::vector<Value> values;

  void add(std::string_view fragment, std::vector<Value> bound = {}) {
    // The first fragment opens the clause and later ones narrow it, so an alternative with OR
    // needs its own parentheses inside its fragment.
    sql += sql.empty() ? " WHERE " : " AND ";
    sql += fragment;
    for (auto& v : bound) values.push_back(std::move(v));
  }
  // `prefix` IN (the list) `suffix`.
  template <typename T>
  void add_in(std::string_view prefix, const std::vector<T>& list, std::string_view suffix = "") {
    // Three entries give "prefix IN (?, ?, ?)". The values are pushed here directly, so add() is
    // then called without any; the suffix closes whatever parenthesis the prefix opened.
    std::string fragment = std::string(prefix) + " IN (";
    for (std::size_t i = 0; i < list.size(); ++i) {
      fragment += i == 0 ? "?" : ", ?";
      values.emplace_back(list[i]);
    }
    add(fragment + ")" + std::string(suffix));
  }
  // `first` is the 1-based number of the first parameter, for queries that have others ahead of
  // the clause.
  void bind(Query& q, int first = 1) const {
    int index = first;
    for (const auto& v : values) {
      if (const auto* number = std::get_if<std::int64_t>(&v))
        q.bind(index++, *number);
      else
        q.bind(index++, std::get<std::string>(v));
    }
  }
};

// Returns fixed SQL texts only: `sort_by` is compared and never pasted into the query, and an
// unknown value falls back to the manual order. Each order ends with the id, so equal rows keep
// their places from one page to the next.
std::string order_by(const ChildListing& l) {
  const std::string direction = l.descending ? " DESC" : " ASC";
  if (l.sort_by == "created_at") return " ORDER BY c.created_at" + direction + ", c.id" + direction;
  if (l.sort_by == "priority")
    return " ORDER BY CASE c.priority WHEN 'Urgente' THEN 0 WHEN 'Alta' THEN 1 WHEN 'Média' THEN 2 "
           "WHEN 'Baixa' THEN 3 ELSE 4 END" +
           direction + ", c.sort, c.id";
  // `IS NULL` yields 0 or 1 and is sorted first, without the direction, so cards without a due
  // date come last both ways.
  if (l.sort_by == "due_date")
    return " ORDER BY c.due_date IS NULL, c.due_date" + direction + ", c.sort, c.id";
  if (l.sort_by == "title") return " ORDER BY c.title COLLATE NOCASE" + direction + ", c.id";
  if (l.sort_by == "date_conclusion")
    return " ORDER BY c.date_conclusion" + direction + ", c.sort, c.id";
  return " ORDER BY c.sort" + direction + ", c.id" + direction;
}

}  // namespace

// One set of conditions serves both queries, so `total` counts every match while the returned list
// holds just the page asked for.
std::vector<Card> CardRepository::children(const ChildListing& l, std::int64_t& total) {
  Conditions where;
  where.add("c.parent_card_id = ?", {l.parent_id});
  where.add("c.checklist = ?", {std::int64_t{l.checklist ? 1 : 0}});
  where.add("c.deleted_at IS NULL");
  if (l.step == "pending") where.add("c.date_conclusion IS NULL");
  if (l.step == "finish") where.add("c.date_conclusion IS NOT NULL");
  if (!l.search.empty()) where.add("c.title LIKE ? ESCAPE '\\'", {contains_pattern(l.search)});
  if (!l.priorities.empty()) {
    // "none" stands for cards without a priority.
    std::vector<std::string> named = l.priorities;
    // "none" has to leave the list before binding, because it is matched by IS NULL and not as a
    // value. For {"none", "Alta"} the list becomes {"Alta", ""} and the fragment "(c.priority IN
    // (?, ?) OR c.priority IS NULL)".
    const bool none = std::erase(named, "none") > 0;
    named.push_back("");  // never a stored value: keeps the list non-empty
    where.add_in("(c.priority", named, none ? " OR c.priority IS NULL)" : ")");
  }
  if (!l.statuses.empty()) {
    // The leading 0 is false, so each known status can append its own OR. A list of unknown
    // statuses only stays "(0)" and matches no card.
    std::string fragment = "(0";
    for (const auto& s : l.statuses) {
      if (s == "pending") fragment += " OR (c.date_conclusion IS NULL AND c.progress IS NULL)";
      if (s == "in_progress")
        fragment += " OR (c.date_conclusion IS NULL AND c.progress IS NOT NULL)";
      if (s == "completed") fragment += " OR c.date_conclusion IS NOT NULL";
    }
    where.add(fragment + ")");
  }
  if (!l.responsibles.empty())
    where.add_in("c.id IN (SELECT card_id FROM card_responsibles WHERE user_id", l.responsibles,
                 ")");
  if (!l.labels.empty())
    where.add_in("c.id IN (SELECT card_id FROM card_labels WHERE active = 1 AND label_id", l.labels,
                 ")");
  // created_at holds Unix seconds, so it is turned into a UTC day before the comparison; both ends
  // of the range are included.
  if (l.created_from) where.add("date(c.created_at, 'unixepoch') >= ?", {*l.created_from});
  if (l.created_to) where.add("date(c.created_at, 'unixepoch') <= ?", {*l.created_to});
  // Only the first ten characters, the day, are compared, so a time on the last day still falls
  // within the range. A null date fails the comparison, which leaves the card out once a bound is
  // set.
  if (l.conclusion_from) where.add("substr(c.date_conclusion, 1, 10) >= ?", {*l.conclusion_from});
  if (l.conclusion_to) where.add("substr(c.date_conclusion, 1, 10) <= ?", {*l.conclusion_to});
  if (l.due_from) where.add("substr(c.due_date, 1, 10) >= ?", {*l.due_from});
  if (l.due_to) where.add("substr(c.due_date, 1, 10) <= ?", {*l.due_to});

  {
    // The count needs no parent join, since no condition mentions `p`; the alias `c` must stay, as
    // the shared clause uses it.
    auto q = db_.query("SELECT COUNT(*) FROM cards c" + where.sql);
    where.bind(*q);
    total = q->step() ? q->int64(0) : 0;
  }
  auto q = db_.query(std::string("SELECT ") + kCardColumns + where.sql + order_by(l) +
                     " LIMIT ? OFFSET ?");
  where.bind(*q);
  // LIMIT and OFFSET follow the bound conditions: with parent, checklist and a search text there
  // are 3 values, so they take positions 4 and 5.
  const int next = static_cast<int>(where.values.size()) + 1;
  q->bind(next, l.limit);
  q->bind(next + 1, l.offset);
  std::vector<Card> list;
  while (q->step()) list.push_back(read_card_row(*q));
  return list;
}

std::vector<std::int64_t> CardRepository::child_order(std::int64_t parent_id, bool checklist,
                                                      std::optional<bool> completed) {
  std::string sql =
      "SELECT id FROM cards WHERE parent_card_id = ? AND checklist = ? AND deleted_at IS NULL";
  // Without a value for `completed`, open and finished children are returned together.
  if (completed)
    sql += *completed ? " AND date_conclusion IS NOT NULL" : " AND date_conclusion IS NULL";
  auto q = db_.query(sql + " ORDER BY sort, id", parent_id, std::int64_t{checklist ? 1 : 0});
  std::vector<std::int64_t> ids;
  while (q->step()) ids.push_back(q->int64(0));
  return ids;
}

}  // namespace vorn::store
