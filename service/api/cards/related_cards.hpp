#pragma once
// What a reply may tell of the cards that relation values point at. A value names its related
// card (title, environment) only to a reader who may read that card, by the rule of
// require_card; to anyone else it comes restricted: still set, with the card's id (an id opens
// nothing without the right to read the card), but without its title or environment. A live
// event reaches every socket of a channel at once, so the values it carries name no related card
// at all; each window reads its own form afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "store/database.hpp"
#include "store/users.hpp"
#include "store/work_records.hpp"

namespace vorn::api {

class RelatedCards {
 public:
  // For a reply to `user` about cards of the organisation `enterprise_id`; what they may read is
  // looked up once per call, for all the values handed over, and only when there is one.
  RelatedCards(store::Connection& db, const store::User& user, std::int64_t enterprise_id);
  // For live events: every related card is kept back.
  static RelatedCards for_broadcast() { return RelatedCards(); }

  void mask(std::vector<store::ContentInput>& values) const;
  void mask(std::map<std::int64_t, store::CardDetails>& faces) const;
  void mask(std::vector<store::HistoryEntry>& entries) const;

 private:
  RelatedCards() = default;
  // The cards of `ids` the reader may read.
  std::set<std::int64_t> readable(std::vector<std::int64_t> ids) const;
  struct ReaderEnvironments {
    std::set<std::int64_t> visible;
    std::set<std::int64_t> columns_whole;  // see VisibleEnvironments::sees_columns_whole
  };
  ReaderEnvironments visible_environments_of_reader() const;
  void mask_values(const std::vector<store::ContentInput*>& values) const;

  store::Connection* db_ = nullptr;
  const store::User* user_ = nullptr;
  std::int64_t enterprise_id_ = 0;
  // The environments of the organisation the reader sees, read at the first need.
  mutable std::optional<ReaderEnvironments> visible_;
};

}  // namespace vorn::api
