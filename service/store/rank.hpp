#pragma once
// Order of items in a list (columns of an environment, cards of a column, subtasks of a card):
// each item keeps a REAL rank and lists read `ORDER BY rank, id`. Placing an item between two
// neighbours gives it the midpoint of their ranks, so a move writes one row whatever the size of
// the list. New lists are spaced kRankStep apart; only when a gap can no longer be split (some
// thirty placements into the same gap) are the items around it respaced, in their current
// order: a few dozen on each side, more only while those have no room, the whole list last.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/database.hpp"

namespace vorn::store {

inline constexpr double kRankStep = 1024.0;

// A rank strictly between two neighbours (an absent one is the end of the list); nothing when the
// gap is too small to split.
std::optional<double> rank_between(std::optional<double> before, std::optional<double> after);

// One ordered list: rows of `table` whose `scope_column` equals `scope_id` (and that match
// `extra_condition`, if any), ordered by `rank_column`. Names are the code's own constants.
struct RankedList {
  std::string_view table;
  std::string_view rank_column;
  std::string_view scope_column;
  std::int64_t scope_id = 0;
  std::string_view extra_condition = {};
};

class Ranker {
 public:
  Ranker(Connection& connection, RankedList list) : db_(connection), list_(list) {}

  // The rank for an item put at 0-based `index` among the list's other items (the item being
  // moved, `moving_id`, does not count); past the end means at the end. May respace the list.
  double rank_at(std::int64_t index, std::int64_t moving_id = 0);
  double rank_at_end(std::int64_t moving_id = 0);
  // Rewrites the ranks of the whole list kRankStep apart, keeping its order.
  void respace();

 private:
  std::string where() const;
  std::optional<double> rank_of(std::int64_t id);
  // Up to `limit` items (id, rank) from 0-based `offset` on, in order: of the whole list, or of
  // the list without `moving_id`.
  std::vector<std::pair<std::int64_t, double>> items(std::int64_t offset, std::int64_t limit);
  std::vector<std::pair<std::int64_t, double>> others(std::int64_t offset, std::int64_t limit,
                                                      std::int64_t moving_id);
  // Opens the gap before `index` (of the list without `moving_id`) by respacing the items
  // around it.
  void respace_around(std::int64_t index, std::int64_t moving_id);
  Connection& db_;
  RankedList list_;
};

}  // namespace vorn::store
