/*
 * Loads a card together with the caller's access to it, or throws. require_card narrows step by
 * step: the card and its ancestors, the organisation and membership, the scope header, then the
 * placements of the top-level card. What it collects in CardAccess is what may_change later
 * decides on, so require_card_change runs it first and adds only the right check.
 */
#include "api/cards/card_access.hpp"

#include <algorithm>

#include "api/cards/card_texts.hpp"
#include "api/request_fields.hpp"
#include "http/error.hpp"
#include "store/cards.hpp"
#include "store/organisations.hpp"

namespace vorn::api {

bool CardAccess::may_change() const {
  // A private card has no environments collected, so without this its owner would fall through to
  // false.
  if (private_owner) return true;
  for (const auto& e : environments)
    if (e.has_at_least(store::EnvironmentRole::kEdit)) return true;
  return false;
}

bool reads_top_card(bool is_private, std::optional<std::int64_t> owner_id, std::int64_t user_id,
                    bool sees_a_placement) {
  // An empty owner_id equals no user id, so a private card without an owner is read by nobody.
  return is_private ? owner_id == user_id : sees_a_placement;
}

void card_not_found(const store::User& user) {
  throw http::HttpError(404, Texts(user)(card_texts::kNotFound));
}

CardAccess require_card(store::Connection& db, const store::User& user,
                        const http::Request& request, std::int64_t id, bool trashed_too) {
  store::CardRepository cards(db);
  auto card = id > 0 ? cards.by_id(id) : std::nullopt;
  if (!card || (card->deleted_at && !trashed_too)) card_not_found(user);
  // The first entry is taken as the top-level card below; one trashed ancestor hides the whole
  // branch.
  const auto chain = cards.ancestors(*card);
  for (const auto& ancestor : chain)
    if (ancestor.deleted_at && !trashed_too) card_not_found(user);
  CardAccess access{*card, chain.empty() ? *card : chain.front(), std::nullopt, {}, false};
  store::OrganisationRepository organisations(db);
  access.enterprise = organisations.by_id(card->enterprise_id);
  if (!access.enterprise || access.enterprise->deleted_at ||
      !organisations.is_member(user.id, card->enterprise_id))
    card_not_found(user);
  // A header that is not UUID text is ignored rather than refused.
  const std::string scope(request.header("x-enterprise-id"));
  if (is_uuid_text(scope) && scope != access.enterprise->uuid) card_not_found(user);
  if (!access.top.is_private) {
    store::EnvironmentRepository environments(db);
    // The top-level card's placements, oldest first, and those of them in columns that show
    // members only their own cards, where the caller is responsible for neither the card nor its
    // top-level card.
    const auto places = cards.reading_places({card->id}, user.id);
    // A named empty value lets `read` bind by reference when the card has no entry.
    const store::ReadingPlaces none;
    const store::ReadingPlaces& read = places.empty() ? none : places.begin()->second;
    const auto& others_only = read.others_only_environment_ids;
    for (const std::int64_t environment_id : read.environment_ids) {
      // Caught per placement, so one refused environment does not end the search through the
      // others.
      try {
        auto environment =
            require_environment(db, user, request, environments.by_id(environment_id));
        // Such a column opens no other member's card to them.
        if (std::ranges::find(others_only, environment_id) != others_only.end() &&
            !environment.has_at_least(store::EnvironmentRole::kCompleteAccess))
          continue;
        access.environments.push_back(std::move(environment));
      } catch (const http::HttpError&) {
        // Placed where the caller cannot see: that placement does not open the card.
      }
    }
  }
  if (!reads_top_card(access.top.is_private, access.top.user_id, user.id,
                      !access.environments.empty()))
    card_not_found(user);
  // Set only after the reading rule has passed, so true means the caller is the owner.
  access.private_owner = access.top.is_private;
  return access;
}

CardAccess require_card_change(store::Connection& db, const store::User& user,
                               const http::Request& request, std::int64_t id) {
  CardAccess access = require_card(db, user, request, id);
  // The caller already sees the card here, so 403 reveals nothing that 404 would hide.
  if (!access.may_change()) throw http::HttpError(403, Texts(user)(card_texts::kRightTooLow));
  return access;
}

}  // namespace vorn::api
