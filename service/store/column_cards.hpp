#pragma once
// The cards of one column as the board reads them: filtered, searched and sorted in SQL, counted,
// and paged either by number or by a cursor (keyset on the sort key and the placement id, so a
// card moved between two page reads neither pushes another one out of the next page nor pulls
// one in twice).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

enum class CardStatusFilter { kPending, kInProgress, kCompleted };
enum class CardSortField { kRank, kCreatedAt };

// What narrows and orders a column. Empty lists and absent bounds filter nothing; a list keeps a
// card that matches any of its values.
struct CardFilter {
  std::string search;  // the title contains it (any case)
  CardSortField sort_field = CardSortField::kRank;
  bool descending = false;
  std::vector<std::int64_t> responsible;  // user ids
  std::vector<std::string> priorities;    // "Urgente", "Alta", "Média", "Baixa"
  std::vector<CardStatusFilter> statuses;
  std::vector<std::int64_t> labels;
  // Creation instant in seconds: from inclusive, to exclusive.
  std::optional<std::int64_t> created_from, created_to;
  // Days "yyyy-MM-dd", both ends inclusive, compared with the day of the stored text.
  std::optional<std::string> conclusion_from, conclusion_to;
  std::optional<std::string> due_from, due_to;
  // Set: only the cards this user is responsible for (columns that show members only their own).
  std::optional<std::int64_t> responsible_only;
};

// Where a cursor page starts: after the item with this sort key and placement id.
struct CardCursor {
  CardSortField field = CardSortField::kRank;
  double key = 0;
  std::int64_t pivot_id = 0;
};
std::string encode_cursor(const CardCursor& cursor);
// Nothing for a text that is not a cursor of this sort field.
std::optional<CardCursor> decode_cursor(std::string_view text, CardSortField field);

// The placements of a column whose card is in the trash, in column order (usually none): read from
// the trashed cards, so that counting and placing among the live cards needs no look-up of every
// card of a long column.
std::vector<CardCursor> trashed_placements(Connection& db, std::int64_t pipeline_id);

struct ColumnItem {
  CardPivot pivot;
  Card card;            // what its face shows (store/card_rows.hpp, kCardFaceColumns)
  CardCursor position;  // the cursor that starts right after this item
};

class ColumnCards {
 public:
  ColumnCards(Connection& connection, CardFilter filter)
      : db_(connection), filter_(std::move(filter)) {}

  // Live top-level cards of the column that pass the filter (with `through`, only those up to
  // and including that position).
  std::int64_t count(std::int64_t pipeline_id, const CardCursor* through = nullptr);
  std::vector<ColumnItem> page(std::int64_t pipeline_id, std::int64_t offset, std::int64_t limit);
  std::vector<ColumnItem> after(std::int64_t pipeline_id, const CardCursor& cursor,
                                std::int64_t limit);

 private:
  // Whether only the column and its order matter: the live cards are then counted from the
  // column's index alone.
  bool plain() const;
  std::vector<ColumnItem> read(std::int64_t pipeline_id, const CardCursor* cursor,
                               std::int64_t offset, std::int64_t limit);
  Connection& db_;
  CardFilter filter_;
};

}  // namespace vorn::store
