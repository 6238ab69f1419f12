/*
 * Finds a note or folder by id and settles whether the caller may read or change it. Both lookups
 * prepare their 404, load the row and pass its card, owner and organisation to one shared check,
 * which either defers to require_card or compares the owner. A missing row and someone else's
 * personal one get the same 404, so the reply does not reveal which it was.
 */
#include "api/notes/note_access.hpp"

#include "api/notes/note_texts.hpp"
#include "http/error.hpp"
#include "store/organisations.hpp"

namespace vorn::api {
namespace {

namespace texts = note_texts;

// The card behind a note or folder, or the owner check of a personal one.
std::optional<CardAccess> card_or_owner(store::Connection& db, const store::User& user,
                                        const http::Request& request,
                                        std::optional<std::int64_t> card_id, std::int64_t owner_id,
                                        std::int64_t enterprise_id, bool change,
                                        const http::HttpError& not_found) {
  if (card_id) {
    CardAccess access = require_card(db, user, request, *card_id);
    // require_card comes first, so a caller who cannot see the card is turned away there and never
    // gets the 403, which would confirm that the card exists.
    if (change && !access.may_change())
      throw http::HttpError(403, Texts(user)(texts::kRightTooLow));
    return access;
  }
  // Owning the row is not enough: an owner who is not a member of its organisation gets the 404
  // too.
  if (owner_id != user.id || !store::OrganisationRepository(db).is_member(user.id, enterprise_id))
    throw not_found;
  return std::nullopt;
}

}  // namespace

NoteAccess require_note(store::Connection& db, const store::User& user,
                        const http::Request& request, std::int64_t id, bool change) {
  const http::HttpError not_found(404, Texts(user)(texts::kNoteNotFound));
  // Ids of zero or below skip the query and count as not found.
  auto note = id > 0 ? store::NoteRepository(db).live_by_id(id) : std::nullopt;
  if (!note) throw not_found;
  auto card = card_or_owner(db, user, request, note->card_id, note->user_id, note->enterprise_id,
                            change, not_found);
  // Moved only now, because the check above still reads the note's fields.
  return {std::move(*note), std::move(card)};
}

NoteFolderAccess require_note_folder(store::Connection& db, const store::User& user,
                                     const http::Request& request, std::int64_t id, bool change) {
  const http::HttpError not_found(404, Texts(user)(texts::kFolderNotFound));
  auto folder = id > 0 ? store::NoteRepository(db).folder(id) : std::nullopt;
  if (!folder) throw not_found;
  auto card = card_or_owner(db, user, request, folder->card_id, folder->user_id,
                            folder->enterprise_id, change, not_found);
  return {std::move(*folder), std::move(card)};
}

CardAccess require_card_notes_change(store::Connection& db, const store::User& user,
                                     const http::Request& request, std::int64_t card_id) {
  CardAccess access = require_card(db, user, request, card_id);
  if (!access.may_change()) throw http::HttpError(403, Texts(user)(texts::kRightTooLow));
  return access;
}

}  // namespace vorn::api
