#include "store/rank.hpp"

#include <cmath>
#include <vector>

namespace vorn::store {

namespace {
// Below this gap two neighbours are treated as touching: an absolute floor, and a relative one
// that stays well above double rounding (2^-52 of the magnitude) in long lists.
constexpr double kMinGap = 1e-6;
constexpr double kMinRelativeGap = 1e-12;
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
                    std::string(list_.scope_column) + " = ?1 AND id != ?2";
  if (!list_.extra_condition.empty()) sql += " AND (" + std::string(list_.extra_condition) + ")";
  return sql;
}

double Ranker::rank_at(std::int64_t index, std::int64_t moving_id) {
  if (index < 0) index = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<double> before;
    std::optional<double> after;
    {
      // The neighbours are the rows at index - 1 and index of the list without the moving item.
      auto q = db_.query("SELECT " + std::string(list_.rank_column) + where() + " ORDER BY " +
                             std::string(list_.rank_column) + ", id LIMIT ?3 OFFSET ?4",
                         list_.scope_id, moving_id, index == 0 ? 1 : 2,
                         index == 0 ? std::int64_t{0} : index - 1);
      if (index == 0) {
        if (q->step()) after = q->real(0);
      } else {
        if (q->step()) before = q->real(0);
        if (q->step()) after = q->real(0);
        // Fewer rows than the index: put it at the end.
        if (!before) return rank_at_end(moving_id);
      }
    }
    if (const auto rank = rank_between(before, after)) return *rank;
    respace();
  }
  throw std::logic_error("no rank found after respacing");
}

double Ranker::rank_at_end(std::int64_t moving_id) {
  auto q = db_.query("SELECT MAX(" + std::string(list_.rank_column) + ")" + where(), list_.scope_id,
                     moving_id);
  std::optional<double> last;
  if (q->step() && !q->is_null(0)) last = q->real(0);
  return rank_between(last, std::nullopt).value();
}

void Ranker::respace() {
  std::vector<std::int64_t> ids;
  {
    auto q =
        db_.query("SELECT id" + where() + " ORDER BY " + std::string(list_.rank_column) + ", id",
                  list_.scope_id, std::int64_t{0});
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
