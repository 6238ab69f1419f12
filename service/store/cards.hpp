#pragma once
// Cards, their placements in columns, subtasks and checklist items (cards with a parent),
// responsible users, label associations and comments.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

struct NewCard {
  std::int64_t enterprise_id = 0;
  std::int64_t user_id = 0;
  // A top-level card is placed in this column of this environment; a child card has a parent.
  std::int64_t environment_id = 0;
  std::int64_t pipeline_id = 0;
  std::optional<std::int64_t> parent_card_id;
  bool checklist = false;
  bool top = false;  // at the head of the column instead of its end
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> priority;
  std::optional<std::string> due_date;
  std::optional<std::string> date_conclusion;
  std::optional<std::string> progress;
};

class CardRepository {
 public:
  explicit CardRepository(Connection& connection) : db_(connection) {}

  // Creates the card (and, for a top-level card, its placement); call inside a transaction.
  Card create(const NewCard& input);
  std::optional<Card> by_id(std::int64_t id);
  std::optional<Card> by_uuid(const std::string& uuid);
  // The cards of `ids` that exist, by id (one query for a whole page).
  std::map<std::int64_t, Card> by_ids(const std::vector<std::int64_t>& ids);

  std::optional<CardPivot> pivot(std::int64_t pivot_id);
  // One page of a column's placements, in order.
  std::vector<CardPivot> column(std::int64_t pipeline_id, std::int64_t offset, std::int64_t limit);
  // Moves a placement to 0-based `index` of `pipeline_id` (its own column or another one).
  void move(std::int64_t pivot_id, std::int64_t pipeline_id, std::int64_t index);

  void add_responsible(std::int64_t card_id, std::int64_t user_id);
  void add_label(std::int64_t card_id, std::int64_t label_id);
  Comment add_comment(std::int64_t card_id, std::int64_t enterprise_id, std::int64_t user_id,
                      const std::string& text);
  CardDetails details(const Card& card);

  // Cards of the organisation whose title contains `text` (subtasks included, checklist items
  // not), newest first, that the user may see: private cards only their own, the others when one
  // of their top-level card's placements is in `visible_environments`.
  std::vector<std::int64_t> search(std::int64_t enterprise_id, std::int64_t user_id,
                                   const std::set<std::int64_t>& visible_environments,
                                   const std::string& text);
  // The chain of ancestors of a card, top-level card first.
  std::vector<Card> ancestors(const Card& card);

 private:
  Connection& db_;
};

}  // namespace vorn::store
