#include "store/rank.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn::store {

namespace {
// Below this gap two neighbours are treated as touching: an absolute floor, and a relative one
// that stays well above double rounding (2^-52 of the magnitude) in long lists.
constexpr double kMinGap = 1e-6;
constexpr double kMinRelativeGap = 1e-12;
// A respaced stretch leaves at least this much between its items: room for some twenty
// placements into one gap before the next respacing.
constexpr double kRespacedGap = 1.0;
constexpr double kRespacedRelativeGap = 1e-6;
// Items on each side of a crowded gap respaced first; the stretch grows fourfold until it has
// room, and becomes the whole list when even that has none.
constexpr std::int64_t kFirstStretch = 32;

struct Item {
  std::int64_t id;
  double rank;
};

bool before(const Item& a, const Item& b) {
  return std::pair(a.rank, a.id) < std::pair(b.rank, b.id);
}

}  // namespace

std::optional<double> rank_between(std::optional<double> before, std::optional<double> after) {
  if (!before && !after) return kRankStep;
  if (!before) return *after - kRankStep;
  if (!after) return *before + kRankStep;
  if (*after - *before < std::max(kMinGap, kMinRelativeGap * std::fabs(*before)))
    return std::nullopt;
  return *before + (*after - *before) / 2;
}

std::string Ranker::where() const {
  std::string sql = std::string(" FROM ") + std::string(list_.table) + " WHERE " +
                    std::string(list_.scope_column) + " = ?1";
  if (!list_.extra_condition.empty()) sql += " AND (" + std::string(list_.extra_condition) + ")";
  return sql;
}

std::optional<double> Ranker::rank_of(std::int64_t id) {
  if (id == 0) return std::nullopt;
  auto q = db_.query("SELECT " + std::string(list_.rank_column) + where() + " AND id = ?2",
                     list_.scope_id, id);
  if (!q->step()) return std::nullopt;
  return q->real(0);
}

std::vector<std::pair<std::int64_t, double>> Ranker::items(std::int64_t offset,
                                                           std::int64_t limit) {
  // The list in order, read from its index alone: the rows skipped to reach `offset` are not
  // looked at one by one.
  auto q = db_.query("SELECT id, " + std::string(list_.rank_column) + where() + " ORDER BY " +
                         std::string(list_.rank_column) + ", id LIMIT ?2 OFFSET ?3",
                     list_.scope_id, limit, std::max<std::int64_t>(offset, 0));
  std::vector<std::pair<std::int64_t, double>> rows;
  while (q->step()) rows.emplace_back(q->int64(0), q->real(1));
  return rows;
}

std::vector<std::pair<std::int64_t, double>> Ranker::others(std::int64_t offset, std::int64_t limit,
                                                            std::int64_t moving_id) {
  // Positions in the list without the moving item: where it stands before `offset`, everything
  // from there on is one further along in the whole list.
  const auto moving_rank = rank_of(moving_id);
  std::vector<std::pair<std::int64_t, double>> rows = items(offset, limit + 1);
  if (moving_rank && !rows.empty() &&
      before({moving_id, *moving_rank}, {rows.front().first, rows.front().second})) {
    rows.erase(rows.begin());
  } else {
    std::erase_if(rows, [&](const auto& row) { return row.first == moving_id; });
  }
  if (static_cast<std::int64_t>(rows.size()) > limit) rows.resize(static_cast<std::size_t>(limit));
  return rows;
}

double Ranker::rank_at(std::int64_t index, std::int64_t moving_id) {
  if (index < 0) index = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::optional<double> before;
    std::optional<double> after;
    // The neighbours are the items at index - 1 and index of the list without the moving one.
    const auto rows = others(index == 0 ? 0 : index - 1, index == 0 ? 1 : 2, moving_id);
    if (index == 0) {
      if (!rows.empty()) after = rows[0].second;
    } else {
      // Fewer items than the index: put it at the end.
      if (rows.empty()) return rank_at_end(moving_id);
      before = rows[0].second;
      if (rows.size() > 1) after = rows[1].second;
    }
    if (const auto rank = rank_between(before, after)) return *rank;
    respace_around(index, moving_id);
  }
  throw std::logic_error("no rank found after respacing");
}

double Ranker::rank_at_end(std::int64_t moving_id) {
  auto q =
      db_.query("SELECT MAX(" + std::string(list_.rank_column) + ")" + where() + " AND id != ?2",
                list_.scope_id, moving_id);
  std::optional<double> last;
  if (q->step() && !q->is_null(0)) last = q->real(0);
  return rank_between(last, std::nullopt).value();
}

void Ranker::respace_around(std::int64_t index, std::int64_t moving_id) {
  for (std::int64_t side = kFirstStretch;; side *= 4) {
    // The stretch [first, first + count) of the list without the moving item, with the item just
    // before it and the one just after it as fixed bounds (absent at the ends of the list).
    const std::int64_t first = std::max<std::int64_t>(0, index - side);
    const std::int64_t count = index + side - first;
    const std::int64_t from = first == 0 ? 0 : first - 1;
    const auto rows = others(from, count + (first == 0 ? 1 : 2), moving_id);
    std::size_t begin = 0;
    std::optional<double> low;
    std::optional<double> high;
    if (first > 0) {
      if (rows.empty()) return respace();
      low = rows[0].second;
      begin = 1;
    }
    std::size_t end = rows.size();
    if (static_cast<std::int64_t>(end - begin) > count) {
      high = rows.back().second;
      --end;
    }
    if (!low && !high) return respace();
    const auto n = static_cast<double>(end - begin);
    // Evenly spaced between the bounds, one slot more than items so that the crowded gap opens.
    const double lo = low ? *low : *high - (n + 1) * kRankStep;
    const double hi = high ? *high : *low + (n + 1) * kRankStep;
    const double step = (hi - lo) / (n + 1);
    if (step <
        std::max(kRespacedGap, kRespacedRelativeGap * std::max(std::fabs(lo), std::fabs(hi))))
      continue;
    const std::string update = "UPDATE " + std::string(list_.table) + " SET " +
                               std::string(list_.rank_column) + " = ? WHERE id = ?";
    for (std::size_t k = begin; k < end; ++k)
      db_.run(update, lo + step * static_cast<double>(k - begin + 1), rows[k].first);
    return;
  }
}

void Ranker::respace() {
  std::vector<std::int64_t> ids;
  {
    auto q =
        db_.query("SELECT id" + where() + " ORDER BY " + std::string(list_.rank_column) + ", id",
                  list_.scope_id);
    while (q->step()) ids.push_back(q->int64(0));
  }
  const std::string update = "UPDATE " + std::string(list_.table) + " SET " +
                             std::string(list_.rank_column) + " = ? WHERE id = ?";
  double rank = kRankStep;
  for (const std::int64_t id : ids) {
    db_.run(update, rank, id);
    rank += kRankStep;
  }
}

}  // namespace vorn::store
