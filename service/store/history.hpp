#pragma once
// The history of a card: one line per change, oldest first.
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

struct HistoryChange {
  std::int64_t card_id = 0;
  std::optional<std::int64_t> user_id;  // who made the change
  std::string type;                     // "created", "add", "update", "remove", "alter", ...
  std::string field;
  std::optional<std::string> old_value;
  std::optional<std::string> new_value;
  std::string field_label;
  std::string description;
  std::string params = "{}";  // JSON object text
  // A relation field's change: the cards the old and new values name.
  std::optional<std::int64_t> old_relation_card_id;
  std::optional<std::int64_t> new_relation_card_id;
};

class HistoryRepository {
 public:
  explicit HistoryRepository(Connection& connection) : db_(connection) {}

  HistoryEntry append(const HistoryChange& change);
  std::vector<HistoryEntry> of_card(std::int64_t card_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
