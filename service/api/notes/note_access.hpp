#pragma once
// Who may read and change notes and note folders. Those of a card follow the card: whoever sees
// it reads them, "edit" changes them. The others are their owner's alone. Anything else is
// unknown to the caller (404).
#include <optional>

#include "api/cards/card_access.hpp"
#include "http/request.hpp"
#include "store/database.hpp"
#include "store/notes.hpp"

namespace vorn::api {

struct NoteAccess {
  store::CardNote note;
  std::optional<CardAccess> card;
};

struct NoteFolderAccess {
  store::NoteFolder folder;
  std::optional<CardAccess> card;
};

// With `change`, 403 when the caller may read but not change the card's notes.
NoteAccess require_note(store::Connection& db, const store::User& user,
                        const http::Request& request, std::int64_t id, bool change);
NoteFolderAccess require_note_folder(store::Connection& db, const store::User& user,
                                     const http::Request& request, std::int64_t id, bool change);

// The card's notes as a caller that may change them (403 otherwise).
CardAccess require_card_notes_change(store::Connection& db, const store::User& user,
                                     const http::Request& request, std::int64_t card_id);

}  // namespace vorn::api
