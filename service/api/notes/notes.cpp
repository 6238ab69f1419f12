// Notes of a card and note folders. A card's notes and folders follow the card (read with the
// card, changed with "edit"); folders made without a card are their owner's. Adding a note to a
// card or deleting one writes the card's history ("add"/"remove" of "note"), which also tells
// every open window to refresh the card's notes and their count.
#include "api/notes/notes.hpp"

#include <map>

#include "api/environments/environment_access.hpp"
#include "api/notes/note_access.hpp"
#include "api/notes/note_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/card_history.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "store/cards.hpp"

// Records are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = note_texts;

// Levels count from 1 at a root folder, so a fifth nested folder is accepted and a sixth refused.
constexpr int kMaxFolderDepth = 5;
// Counted with characters(), so accented letters cost one each, as in the title limit below.
constexpr std::size_t kMaxFolderName = 100;
constexpr std::size_t kMaxTitle = 500;
// Counted in bytes, unlike the two limits above, since folder_look compares it with size(). An
// emoji of four UTF-8 bytes uses 4 of the 32.
constexpr std::size_t kMaxEmoji = 32;

// Counts UTF-8 code points by skipping continuation bytes, those whose top two bits are 10. "São"
// has four bytes but counts as 3, because the second byte of "ã" is skipped.
std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Ends the request with an error filed under the field's name, so the client can show it next to
// that input. `max` matters only to phrases that contain {max}.
[[noreturn]] void invalid(const Texts& t, const std::string& field, const Phrase& phrase,
                          const std::string& max = "") {
  http::ValidationErrors errors;
  errors.add(field, t(phrase, {{"field", field}, {"max", max}}));
  errors.throw_if_any();
  // Not reached, since an error was added just above; it keeps the [[noreturn]] promise without
  // relying on what the compiler knows of throw_if_any.
  throw std::logic_error("unreachable");
}

// A text that may be null: the document arrives as JSON text or as the array itself.
std::optional<std::string> nullable_text(const json& body, const char* name) {
  // Absent and null give the same result, so a caller that must tell "leave it" from "clear it"
  // has to test contains() first, as update_note does.
  if (!body.contains(name) || body[name].is_null()) return std::nullopt;
  if (body[name].is_string()) return body[name].get<std::string>();
  // Anything that is neither null nor a string is stored as its JSON text, so the array [1,2]
  // becomes "[1,2]".
  return body[name].dump();
}

// A null or absent title passes as no title. The limit is applied to the text as it will be
// stored, so a title sent as an array is measured in its JSON form.
std::optional<std::string> checked_title(const json& body, const Texts& t) {
  auto title = nullable_text(body, "title");
  if (title && characters(*title) > kMaxTitle)
    invalid(t, "title", texts::kTooLong, std::to_string(kMaxTitle));
  return title;
}

// The card a request names by id or by uuid (0 when unusable).
std::int64_t card_id_in(store::Connection& db, const json& body) {
  if (!body.contains("card_id")) return 0;
  const json& value = body["card_id"];
  // A uuid is tried first; one that matches no card gives 0, the same as a request without
  // card_id, and the caller decides how to answer that.
  if (value.is_string() && is_uuid_text(value.get<std::string>())) {
    const auto card = store::CardRepository(db).by_uuid(value.get<std::string>());
    return card ? card->id : 0;
  }
  // Strings that are not uuids land here along with numbers. This is the path of a numeric id from
  // the query string, which list_card_notes passes as text.
  return id_field(body, "card_id");
}

// Whether a folder may hold things of this place: the same card, or the same owner's own
// folders in the same organisation.
bool same_place(const store::NoteFolder& folder, std::optional<std::int64_t> card_id,
                std::int64_t owner_id, std::int64_t enterprise_id) {
  // For a card only the card is compared, not the owner, so people who share the card can use each
  // other's folders. A personal folder has no card_id and therefore never matches here.
  if (card_id) return folder.card_id == card_id;
  // The test for an absent card_id keeps card folders out even when the same person made them in
  // the same organisation.
  return !folder.card_id && folder.user_id == owner_id && folder.enterprise_id == enterprise_id;
}

// `notes` and `children` start empty and are filled only by card_notes_reply. The replies to
// creating, saving or moving a folder leave them empty whatever the folder holds.
json folder_record(const store::NoteFolder& f) {
  return {{"id", f.id},
          {"name", f.name},
          {"emoji", f.emoji},
          {"color", f.color},
          {"parent_id", f.parent_id ? json(*f.parent_id) : json(nullptr)},
          {"card_id", f.card_id ? json(*f.card_id) : json(nullptr)},
          {"enterprise_id", f.enterprise_id},
          {"user_id", f.user_id},
          {"notes", json::array()},
          {"children", json::array()}};
}

// The card's folders as a tree, each with its notes; the notes outside folders apart.
json card_notes_reply(store::Connection& db, const store::Card& card) {
  store::NoteRepository notes(db);
  const auto folders = notes.folders_of_card(card.id);
  std::map<std::int64_t, json> records;
  for (const auto& f : folders) records[f.id] = folder_record(f);
  json root_notes = json::array();
  for (const auto& n : notes.of_card(card.id)) {
    // A note whose folder is not among those loaded for the card is listed with the root notes, so
    // it stays visible instead of vanishing from the reply.
    if (n.folder_note_id && records.contains(*n.folder_note_id))
      records[*n.folder_note_id]["notes"].push_back(card_note_json(n));
    else
      root_notes.push_back(card_note_json(n));
  }
  // Children before parents: deepest folders first, so each record is complete when it moves.
  std::vector<std::pair<int, std::int64_t>> order;
  // Depth is negated so that an ascending sort puts the deepest first, with ties by id. For a > b
  // > c the keys are -3, -2 and -1: c moves into b, b into a, and a into the roots.
  for (const auto& f : folders) order.emplace_back(-notes.depth_of(f.id), f.id);
  std::sort(order.begin(), order.end());
  json roots = json::array();
  std::map<std::int64_t, std::optional<std::int64_t>> parent;
  for (const auto& f : folders) parent[f.id] = f.parent_id;
  for (const auto& [depth, id] : order) {
    const auto up = parent[id];
    // A moved record keeps its key in the map but loses its content, so contains() alone does not
    // prove the parent is still whole; the depth order does. A folder whose parent was not loaded
    // becomes a root.
    if (up && records.contains(*up))
      records[*up]["children"].push_back(std::move(records[id]));
    else
      roots.push_back(std::move(records[id]));
  }
  // Only the roots are sorted by name; children keep the id order of the loop above. Names compare
  // by bytes, so "Zebra" comes before "atas".
  std::sort(roots.begin(), roots.end(),
            [](const json& a, const json& b) { return a["name"] < b["name"]; });
  return {{"card_id", card.id}, {"notes", std::move(root_notes)}, {"folders", std::move(roots)}};
}

// Call it inside the transaction that changes the note, so that the note and its history are kept
// or dropped together. The caller publishes `events` after the commit.
void note_history(store::Connection& db, LiveEvents& events, const store::CardNote& note,
                  std::int64_t user_id, const char* type) {
  // A personal note has no card whose history could be written.
  if (!note.card_id) return;
  const std::string title = note.title.value_or("");
  // "add" puts the title in new_value and any other type puts it in old_value. Removing a note
  // titled "Ata" gives old "Ata" and no new value; an untitled note is recorded with an empty
  // title.
  const bool added = std::string(type) == "add";
  append_history(db, events,
                 {.card_id = *note.card_id,
                  .user_id = user_id,
                  .type = type,
                  .field = "note",
                  .old_value = added ? std::nullopt : std::optional(title),
                  .new_value = added ? std::optional(title) : std::nullopt,
                  .params = json{{"related_id", note.id}, {"related_name", title}}.dump()});
}

// GET /note/card?card_id=N: `card_id`, `notes` (outside folders) and `folders` (the tree).
http::Response list_card_notes(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  // The parameter is wrapped in a JSON object so that card_id_in reads it by the same rules as a
  // request body. Without the parameter the id is 0.
  json query = json::object();
  if (const auto id = request.query_value("card_id")) query["card_id"] = *id;
  const CardAccess access = require_card(*db, user, request, card_id_in(*db, query));
  return http::Response::json(card_notes_reply(*db, access.card));
}

// POST /note/card: `card_id`, `title`, `description`, `status`, `folder_note_id`
// (`enterprise_id`, when sent, is the card's).
http::Response create_card_note(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // The right is checked before the fields, so a caller who may not change the card gets that
  // answer and not a list of input errors.
  const CardAccess access = require_card_notes_change(*db, user, request, card_id_in(*db, body));
  // A differing organisation is answered as if the card did not exist. Leaving the field out or
  // sending null is accepted.
  if (body.contains("enterprise_id") && !body["enterprise_id"].is_null() &&
      id_field(body, "enterprise_id") != access.enterprise_id())
    card_not_found(user);
  store::NewNote note;
  // Taken from the card and the session, never from the body, so a request cannot file a note
  // under another organisation or person.
  note.enterprise_id = access.enterprise_id();
  note.user_id = user.id;
  note.card_id = access.card.id;
  note.title = checked_title(body, t);
  note.description = nullable_text(body, "description");
  note.info = string_field(body, "info");
  const std::string status = trimmed(string_field(body, "status"));
  // A missing or blank status leaves the default of NewNote in place.
  if (!status.empty()) note.status = status;
  // folder_id is read only when folder_note_id is absent; a folder_note_id of null still wins and
  // means no folder. The chosen key also names the field in the error below.
  const char* folder_key = body.contains("folder_note_id") ? "folder_note_id" : "folder_id";
  note.folder_note_id = nullable_id_field(body, folder_key);
  if (note.folder_note_id) {
    const auto folder = store::NoteRepository(*db).folder(*note.folder_note_id);
    // A folder that does not exist and one of another place get the same error, so its existence
    // elsewhere is not revealed.
    if (!folder || !same_place(*folder, access.card.id, user.id, access.enterprise_id()))
      invalid(t, folder_key, texts::kOtherPlace);
  }
  LiveEvents events(ctx.broadcaster(), request);
  // Opened after all the checks, so a refused request starts no transaction. The note and its
  // history line are committed as one.
  store::Transaction tx(*db);
  const store::CardNote created = store::NoteRepository(*db).create(note);
  note_history(*db, events, created, user.id, "add");
  tx.commit();
  // Comes after the commit: if that throws, no window is told of a note that was not kept.
  events.publish();
  return http::Response::json(
      201, {{"note", card_note_json(created)}, {"message", t(texts::kNoteAdded)}});
}

// POST /note/{id}/update/card: `title`, `description`, `info` (each kept when left out).
http::Response update_note(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const NoteAccess access = require_note(*db, user, request, parse_id(request.param("note")), true);
  // contains() separates keeping from clearing: a body without `title` keeps the stored one, while
  // "title": null removes it. The description works the same way.
  const auto title = body.contains("title") ? checked_title(body, t) : access.note.title;
  const auto description =
      body.contains("description") ? nullable_text(body, "description") : access.note.description;
  const std::string info = body.contains("info") ? string_field(body, "info") : access.note.info;
  store::NoteRepository notes(*db);
  notes.update(access.note.id, title, description, info);
  // Read again after the update so that the reply shows the row as stored, not the copy loaded for
  // the access check.
  const auto saved = store::required(notes.live_by_id(access.note.id), "the note");
  return http::Response::json({{"note", card_note_json(saved)}, {"message", t(texts::kNoteSaved)}});
}

// DELETE /note/{id}: to the trash, with the moment it was deleted.
http::Response delete_note(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  // Looks among live notes only, so deleting the same note twice gives 404 the second time and no
  // second history line.
  const NoteAccess access = require_note(*db, user, request, parse_id(request.param("note")), true);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  store::NoteRepository(*db).to_trash(access.note.id);
  // Uses the copy loaded before the note went to the trash, which still carries the card and title
  // that the history needs.
  note_history(*db, events, access.note, user.id, "remove");
  tx.commit();
  events.publish();
  return http::Response::json({{"note_id", access.note.id}, {"message", t(texts::kNoteDeleted)}});
}

// The trimmed and checked values of a folder's appearance, shared by creating and updating so that
// both keep the same limits.
struct FolderLook {
  std::string name;
  std::string emoji;
  std::string color;
};

// Without `current` a folder is being created, and absent fields are checked as empty text, so the
// name is required. With it, absent fields keep their stored value: a body holding only `name`
// leaves emoji and colour alone.
FolderLook folder_look(const json& body, const Texts& t, const store::NoteFolder* current) {
  FolderLook look;
  look.name =
      body.contains("name") || !current ? trimmed(string_field(body, "name")) : current->name;
  // Tested after trimming, so a name made of spaces is refused too, also when an update sends it.
  if (look.name.empty()) invalid(t, "name", texts::kNameRequired);
  if (characters(look.name) > kMaxFolderName)
    invalid(t, "name", texts::kTooLong, std::to_string(kMaxFolderName));
  look.emoji =
      body.contains("emoji") || !current ? trimmed(string_field(body, "emoji")) : current->emoji;
  if (look.emoji.size() > kMaxEmoji) invalid(t, "emoji", texts::kInvalidField);
  look.color =
      body.contains("color") || !current ? trimmed(string_field(body, "color")) : current->color;
  // An empty colour is allowed and means that none is set.
  if (!look.color.empty() && !is_hex_colour(look.color)) invalid(t, "color", texts::kInvalidField);
  return look;
}

// POST /folder-note: `name`, `emoji`, `color`, `parent_id`; `card_id` (the card's uuid) for a
// card's folder, else one of the caller's own in the request's organisation.
http::Response create_folder(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  store::NoteFolder folder;
  folder.user_id = user.id;
  // A null card_id counts as absent and leads to a personal folder.
  if (body.contains("card_id") && !body["card_id"].is_null()) {
    const std::int64_t card_id = card_id_in(*db, body);
    // A uuid that matches no card ends here as an input error on card_id, before any access check.
    if (card_id <= 0) invalid(t, "card_id", texts::kCardRequired);
    const CardAccess access = require_card_notes_change(*db, user, request, card_id);
    folder.card_id = access.card.id;
    // For a card's folder the organisation is the card's; an enterprise_id in the body is not read
    // in this branch.
    folder.enterprise_id = access.enterprise_id();
  } else {
    std::optional<std::int64_t> enterprise_id;
    if (body.contains("enterprise_id")) enterprise_id = id_field(body, "enterprise_id");
    // Checks the caller against the organisation before the folder can be placed in it; a body
    // without enterprise_id passes no value.
    folder.enterprise_id =
        require_scope_organisation(*db, user, request, enterprise_id).enterprise.id;
  }
  const FolderLook look = folder_look(body, t, nullptr);
  folder.name = look.name;
  folder.emoji = look.emoji;
  folder.color = look.color;
  folder.parent_id = nullable_id_field(body, "parent_id");
  store::NoteRepository notes(*db);
  if (folder.parent_id) {
    const auto parent = notes.folder(*folder.parent_id);
    // Keeps a tree within one place: a card's folder cannot hang under a personal one, nor one
    // person's folder under another's.
    if (!parent || !same_place(*parent, folder.card_id, user.id, folder.enterprise_id))
      invalid(t, "parent_id", texts::kOtherPlace);
    // The new folder sits one level below its parent: a parent at level 4 gives 5 and passes, one
    // at level 5 gives 6 and is refused.
    if (notes.depth_of(parent->id) + 1 > kMaxFolderDepth)
      invalid(t, "parent_id", texts::kTooDeep, std::to_string(kMaxFolderDepth));
  }
  const store::NoteFolder created = notes.create_folder(folder);
  return http::Response::json(
      201, {{"folder", folder_record(created)}, {"message", t(texts::kFolderCreated)}});
}

// PUT /folder-note/{id}: `name`, `emoji`, `color`.
http::Response update_folder(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const NoteFolderAccess access =
      require_note_folder(*db, user, request, parse_id(request.param("folder")), true);
  // Passing the stored folder makes absent fields keep their values.
  const FolderLook look = folder_look(body, t, &access.folder);
  store::NoteRepository notes(*db);
  notes.update_folder(access.folder.id, look.name, look.emoji, look.color);
  const auto saved = store::required(notes.folder(access.folder.id), "the folder");
  return http::Response::json(
      {{"folder", folder_record(saved)}, {"message", t(texts::kFolderUpdated)}});
}

// DELETE /folder-note/{id}: its notes and sub-folders go to its parent.
http::Response delete_folder(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const NoteFolderAccess access =
      require_note_folder(*db, user, request, parse_id(request.param("folder")), true);
  // Removing a folder also hands its content to the parent, so the steps must take effect together
  // or not at all.
  store::Transaction tx(*db);
  store::NoteRepository(*db).remove_folder(access.folder.id);
  tx.commit();
  return http::Response::json(
      {{"folder_id", access.folder.id}, {"message", t(texts::kFolderDeleted)}});
}

// POST /folder-note/move: `folder_id`, `folder_to_id` (null: to the root).
http::Response move_folder(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const NoteFolderAccess access =
      require_note_folder(*db, user, request, id_field(body, "folder_id"), true);
  const auto target = nullable_id_field(body, "folder_to_id");
  store::NoteRepository notes(*db);
  if (target) {
    const auto into = notes.folder(*target);
    // The place comes from the moved folder, not the caller, so a move never changes its card,
    // owner or organisation.
    if (!into || !same_place(*into, access.folder.card_id, access.folder.user_id,
                             access.folder.enterprise_id))
      invalid(t, "folder_to_id", texts::kOtherPlace);
    // Without this a folder could become its own descendant, and the whole branch would be cut off
    // from the roots.
    if (notes.is_within(into->id, access.folder.id)) invalid(t, "folder_to_id", texts::kIntoItself);
    // The 1 is the level the moved folder takes, and its height is added for what it carries
    // along. A target at level 3 and a height of 2 give 3 + 1 + 2 = 6, over the limit of 5.
    if (notes.depth_of(into->id) + 1 + notes.height_of(access.folder.id) > kMaxFolderDepth)
      invalid(t, "folder_to_id", texts::kTooDeep, std::to_string(kMaxFolderDepth));
  }
  // A move to the root needs none of the checks above: it cannot form a cycle or make the branch
  // deeper.
  notes.move_folder(access.folder.id, target);
  const auto saved = store::required(notes.folder(access.folder.id), "the folder");
  return http::Response::json(
      {{"folder", folder_record(saved)}, {"message", t(texts::kFolderMoved)}});
}

// POST /folder-note/move-note: `note_id`, `folder_note_id` (null: to the root).
http::Response move_note(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const NoteAccess access = require_note(*db, user, request, id_field(body, "note_id"), true);
  const auto target = nullable_id_field(body, "folder_note_id");
  store::NoteRepository notes(*db);
  // Only the place is checked, since a note adds no level to the tree.
  if (target) {
    const auto into = notes.folder(*target);
    if (!into ||
        !same_place(*into, access.note.card_id, access.note.user_id, access.note.enterprise_id))
      invalid(t, "folder_note_id", texts::kOtherPlace);
  }
  notes.move(access.note.id, target);
  const auto saved = store::required(notes.live_by_id(access.note.id), "the note");
  return http::Response::json({{"note", card_note_json(saved)}, {"message", t(texts::kNoteMoved)}});
}

}  // namespace

// The names in braces must match the request.param() calls of the handlers. The fixed words "card"
// and "move" do not clash with {note} and {folder}, because the patterns of that length are
// registered for other methods.
void register_notes(http::Router& router, ServiceContext& ctx) {
  router.get("/api/note/card", handler(ctx, list_card_notes));
  router.post("/api/note/card", handler(ctx, create_card_note));
  router.post("/api/note/{note}/update/card", handler(ctx, update_note));
  router.del("/api/note/{note}", handler(ctx, delete_note));
  router.post("/api/folder-note", handler(ctx, create_folder));
  router.put("/api/folder-note/{folder}", handler(ctx, update_folder));
  router.del("/api/folder-note/{folder}", handler(ctx, delete_folder));
  router.post("/api/folder-note/move", handler(ctx, move_folder));
  router.post("/api/folder-note/move-note", handler(ctx, move_note));
}

}  // namespace vorn::api
