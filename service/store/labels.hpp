#pragma once
// The labels of an environment and their associations with cards. Creating a label and listing an
// environment's labels are the column repository's (store/pipelines.hpp); this one changes them.
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

class LabelRepository {
 public:
  explicit LabelRepository(Connection& connection) : db_(connection) {}

  std::optional<Label> by_id(std::int64_t id);
  void rename(std::int64_t id, const std::string& name, const std::string& color);
  // Deletes the label with its associations.
  void remove(std::int64_t id);

  std::optional<LabelAssociation> association(std::int64_t id);
  std::optional<LabelAssociation> association_of(std::int64_t card_id, std::int64_t label_id);
  // Switches the label on for the card (one association per card and label) and answers it.
  LabelAssociation associate(std::int64_t card_id, std::int64_t label_id);
  void dissociate(std::int64_t association_id);
  // Cards (ids) the label is switched on for.
  std::vector<std::int64_t> cards_with(std::int64_t label_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
