/*
 * Withholds from reply values and history entries what the reader may not learn about the cards
 * they point at. Each mask overload gathers the related card ids, has readable narrow them in one
 * batch, then blanks the rest in place. The reader's environments are looked up at the first batch
 * and kept, so an instance serves one reader in one organisation.
 */
#include "api/cards/related_cards.hpp"

#include <algorithm>

#include "api/cards/card_access.hpp"
#include "api/environments/environment_access.hpp"
#include "store/cards.hpp"
#include "store/organisations.hpp"

namespace vorn::api {

// Only addresses are kept, so the connection and the user must outlive this object.
RelatedCards::RelatedCards(store::Connection& db, const store::User& user,
                           std::int64_t enterprise_id)
    : db_(&db), user_(&user), enterprise_id_(enterprise_id) {}

std::set<std::int64_t> RelatedCards::readable(std::vector<std::int64_t> ids) const {
  std::set<std::int64_t> found;
  // An object from for_broadcast has no connection and stops here, before the null user_ is
  // dereferenced; the empty set makes the masks restrict every related card.
  if (!db_ || ids.empty()) return found;
  // unique drops only neighbouring duplicates, hence the sort: 7, 3, 7 becomes 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (!visible_) visible_ = visible_environments_of_reader();
  const ReaderEnvironments& reader = *visible_;
  for (const auto& [id, places] : store::CardRepository(*db_).reading_places(ids, user_->id)) {
    const auto& others_only = places.others_only_environment_ids;
    // One suitable environment is enough. For a card in 4 and 5 with 4 in others_only, a reader
    // seeing only 4, without whole columns there, gets false; seeing 5 as well gives true.
    const bool sees =
        std::any_of(places.environment_ids.begin(), places.environment_ids.end(), [&](auto e) {
          return reader.visible.contains(e) &&
                 (reader.columns_whole.contains(e) ||
                  std::find(others_only.begin(), others_only.end(), e) == others_only.end());
        });
    // An id for which reading_places returns nothing never gets here, so it counts as unreadable.
    if (places.enterprise_id == enterprise_id_ &&
        reads_top_card(places.is_private, places.owner_id, user_->id, sees))
      found.insert(id);
  }
  return found;
}

RelatedCards::ReaderEnvironments RelatedCards::visible_environments_of_reader() const {
  ReaderEnvironments visible;
  // The organisation first, as require_card checks it: live, and the reader one of its members.
  store::OrganisationRepository organisations(*db_);
  auto enterprise = organisations.by_id(enterprise_id_);
  if (!enterprise || enterprise->deleted_at) return visible;
  const auto role = organisations.role_of(user_->id, enterprise_id_);
  if (!role) return visible;
  const Access organisation{*enterprise, effective_role(*enterprise, *role, user_->id)};
  const auto environments = visible_environments(*db_, *user_, organisation);
  return {environments.ids(), environments.ids_with_columns_whole()};
}

void RelatedCards::mask_values(const std::vector<store::ContentInput*>& values) const {
  std::vector<std::int64_t> ids;
  for (const auto* v : values)
    if (v->relation_card_id) ids.push_back(*v->relation_card_id);
  if (ids.empty()) return;
  const std::set<std::int64_t> allowed = readable(std::move(ids));
  for (auto* v : values) {
    if (!v->relation_card_id || allowed.contains(*v->relation_card_id)) continue;
    v->relation_restricted = true;
    v->relation_card_title.reset();
    v->relation_environment_id.reset();
  }
}

void RelatedCards::mask(std::vector<store::ContentInput>& values) const {
  std::vector<store::ContentInput*> list;
  for (auto& v : values) list.push_back(&v);
  mask_values(list);
}

void RelatedCards::mask(std::map<std::int64_t, store::CardDetails>& faces) const {
  std::vector<store::ContentInput*> list;
  // The pointers reach into the map's own values, so all faces share one lookup and are edited in
  // place.
  for (auto& [id, face] : faces)
    for (auto& v : face.inputs) list.push_back(&v);
  mask_values(list);
}

void RelatedCards::mask(std::vector<store::HistoryEntry>& entries) const {
  std::vector<std::int64_t> ids;
  for (const auto& e : entries) {
    if (e.old_relation_card_id) ids.push_back(*e.old_relation_card_id);
    if (e.new_relation_card_id) ids.push_back(*e.new_relation_card_id);
  }
  if (ids.empty()) return;
  const std::set<std::int64_t> allowed = readable(std::move(ids));
  const auto kept_back = [&](const std::optional<std::int64_t>& id) {
    return id && !allowed.contains(*id);
  };
  for (auto& e : entries) {
    // Each side is judged alone: a change from readable card 3 to unreadable card 9 keeps
    // old_value and loses new_value.
    if (kept_back(e.old_relation_card_id)) {
      e.old_value.reset();
      e.old_value_restricted = true;
    }
    if (kept_back(e.new_relation_card_id)) {
      e.new_value.reset();
      e.new_value_restricted = true;
    }
  }
}

}  // namespace vorn::api
