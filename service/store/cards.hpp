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
  bool is_private = false;  // a personal card of `user_id`, outside every environment
  std::optional<std::string> annotation;
};

// Which children of a card a list shows, and in what order. Days are "yyyy-MM-dd" texts.
struct ChildListing {
  std::int64_t parent_id = 0;
  bool checklist = false;
  std::string step;    // "pending" (not completed), "finish" (completed) or empty (all)
  std::string search;  // title contains
  std::vector<std::string> priorities;  // stored values; "none" for no priority
  std::vector<std::int64_t> responsibles;
  std::vector<std::string> statuses;  // "pending", "in_progress", "completed"
  std::vector<std::int64_t> labels;
  std::optional<std::string> created_from, created_to, conclusion_from, conclusion_to, due_from,
      due_to;
  // "sort" (the manual order), "created_at", "priority", "due_date", "title", "date_conclusion"
  std::string sort_by = "sort";
  bool descending = false;
  std::int64_t offset = 0;
  std::int64_t limit = 20;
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
  // Writes every changeable field of the card as the record holds it (and `updated_at`).
  void save(const Card& card);
  // The card's placements, oldest first.
  std::vector<CardPivot> pivots_of(std::int64_t card_id);

  std::optional<CardPivot> pivot(std::int64_t pivot_id);
  // One page of a column's placements, in order.
  std::vector<CardPivot> column(std::int64_t pipeline_id, std::int64_t offset, std::int64_t limit);
  // Moves a placement to 0-based `index` of `pipeline_id` (its own column or another one).
  void move(std::int64_t pivot_id, std::int64_t pipeline_id, std::int64_t index);

  // Places the card in a column of an environment at 0-based `index` (past the end: at the end);
  // an existing placement in that environment moves there instead.
  CardPivot place(std::int64_t card_id, std::int64_t environment_id, std::int64_t pipeline_id,
                  std::int64_t index, std::int64_t default_environment);
  // 0-based position of a placement in its column, among cards not in the trash.
  std::int64_t index_in_column(const CardPivot& pivot);
  void remove_pivot(std::int64_t pivot_id);
  // Makes the card a child of `parent_id` at the end of its subtasks (or checklist), leaving
  // every column; or, with no parent, just clears the link (callers place it).
  void set_parent(std::int64_t card_id, std::optional<std::int64_t> parent_id, bool checklist);
  // Moves a child to 0-based `index` of its parent's list (subtasks or checklist, trash excluded).
  void move_child(const Card& child, std::int64_t index);

  // Puts the card in the trash at `now`. With `with_children` its subtasks and checklist items,
  // at any depth, go with it and carry the same deletion time (the trash restores them together).
  void trash(std::int64_t card_id, std::int64_t now, bool with_children);
  // The direct children of a card not in the trash (subtasks, or checklist items).
  std::vector<Card> live_children(std::int64_t parent_id, bool checklist);

  // What a card moved to `environment_id` keeps of what belongs to its old environment. With
  // `data` its labels follow by name (created there when missing) and its custom field values
  // follow to fields of the same name and type (a select to the option of the same text); with
  // `files` the files of the values that follow come along. Anything that does not follow is
  // dropped from the card.
  void carry_to_environment(std::int64_t card_id, std::int64_t environment_id, bool data,
                            bool files);

  void add_responsible(std::int64_t card_id, std::int64_t user_id);
  // Who reads a card placed in a column that shows members only their own cards: the
  // responsible members of the card and of its top-level card, the environment's members with
  // "owner" or "complete_access", and the organisation's owner and managers.
  std::set<std::int64_t> own_cards_column_readers(const Card& card, const Card& top,
                                                  std::int64_t environment_id);
  // False when the user was not responsible.
  bool remove_responsible(std::int64_t card_id, std::int64_t user_id);
  void add_label(std::int64_t card_id, std::int64_t label_id);
  Comment add_comment(std::int64_t card_id, std::int64_t enterprise_id, std::int64_t user_id,
                      const std::string& text);
  CardDetails details(const Card& card);

  // Cards of the organisation whose title contains `text` (subtasks included, checklist items
  // not), newest first, that the user may see: private cards only their own, the others when one
  // of their top-level card's placements is in `visible_environments`. A placement in a column
  // that shows members only their own cards counts only when the user is responsible for the
  // card or its top-level card, or the environment is in `whole_columns` (where the user sees
  // such columns whole).
  std::vector<std::int64_t> search(std::int64_t enterprise_id, std::int64_t user_id,
                                   const std::set<std::int64_t>& visible_environments,
                                   const std::set<std::int64_t>& whole_columns,
                                   const std::string& text);
  // One page of a card's children (not in the trash) and how many match in all.
  std::vector<Card> children(const ChildListing& listing, std::int64_t& total);
  // The ids of a card's children in their manual order (not in the trash), completed ones only
  // or pending ones only when `completed` is set.
  std::vector<std::int64_t> child_order(std::int64_t parent_id, bool checklist,
                                        std::optional<bool> completed = std::nullopt);

  // The chain of ancestors of a card, top-level card first.
  std::vector<Card> ancestors(const Card& card);

  // What decides who reads each card of `ids` (its top-level card's organisation, privacy, owner
  // and placements), in one query for all of them; trashed cards too, unknown ones left out.
  std::map<std::int64_t, ReadingPlaces> reading_places(const std::vector<std::int64_t>& ids,
                                                       std::int64_t reader_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
