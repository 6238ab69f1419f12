// Channels: creating them, their name, description, picture and settings, their members and
// roles, leaving and deleting. Changes that readers see in the conversation come with a system
// message ("member_added", "member_removed", "chat_renamed", "chat_description_updated",
// "chat_visibility_updated").
#include <set>

#include "api/chat/chat.hpp"
#include "api/chat/chat_access.hpp"
#include "api/chat/chat_json.hpp"
#include "api/chat/chat_live.hpp"
#include "api/chat/chat_texts.hpp"
#include "api/chat/message_input.hpp"
#include "api/chat/message_posting.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "store/chats.hpp"
#include "store/uploads.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = chat_texts;

// Names and descriptions are limited in characters after trimming, the picture in bytes
// (5,242,880).
constexpr std::size_t kMaxChannelName = 30;
constexpr std::size_t kMaxDescription = 1000;
constexpr std::size_t kMaxPictureBytes = 5 * 1024 * 1024;

std::int64_t chat_id_of(const http::Request& request) { return parse_id(request.param("chat")); }

// With one error added the last line throws, so control does not come back to the caller. The
// handlers rely on this: update_settings reads *flag straight after a call that would have refused
// an empty one.
void invalid(const Texts& t, const std::string& field,
             const Phrase& phrase = texts::kInvalidField) {
  http::ValidationErrors errors;
  errors.add(field, t(phrase, {{"field", field}}));
  errors.throw_if_any();
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "São" has
// four bytes, one of them a continuation byte, and counts as 3. A letter followed by a separate
// combining accent counts as 2.
std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Trimming comes before measuring, so outer spaces neither count towards the limit nor make up a
// name: "  Geral  " is stored as "Geral", and a name of spaces is refused. 30 characters pass, 31
// do not.
std::string channel_name(const std::string& given, const Texts& t) {
  std::string name = trimmed(given);
  if (name.empty() || characters(name) > kMaxChannelName) invalid(t, "name", texts::kChannelName);
  return name;
}

// Accepts a hex colour or a plain word such as "blue-500", up to 32 letters, digits and hyphens.
// The unsigned char matters, as std::isalnum is undefined for negative values.
bool plausible_colour(const std::string& colour) {
  if (is_hex_colour(colour)) return true;
  return !colour.empty() && colour.size() <= 32 &&
         std::all_of(colour.begin(), colour.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// The fields of a channel form: multipart (with the picture) or JSON.
struct ChannelForm {
  // Starts as an object so that fields can be looked up even if the form held none. From a
  // multipart form the values are strings.
  json fields = json::object();
  std::vector<std::int64_t> members;  // -1 for an unusable entry
  // Filled from a multipart form only; a JSON request creates a channel without a picture.
  std::optional<http::FormPart> image;
};

// Brings both request kinds to one shape, so create_channel need not know which was sent. Unusable
// member entries become -1 and are not dropped: the caller can then refuse the request, where
// dropping them would quietly create a channel without someone who was meant to be in it.
ChannelForm read_channel_form(const http::Request& request) {
  ChannelForm form;
  if (!is_multipart(request)) {
    form.fields = request.json_body();
    if (form.fields.contains("members") && form.fields["members"].is_array()) {
      for (const auto& m : form.fields["members"]) {
        // The entry is wrapped in a small object because id_field reads a named field and not a
        // bare value.
        const std::int64_t id = id_field({{"id", m}}, "id");
        form.members.push_back(id > 0 ? id : -1);
      }
    }
    return form;
  }
  for (auto& part : request.form_parts()) {
    // A part with a file name is taken as a file and is ignored unless it is called "image". If
    // several are sent, the last one stays.
    if (part.filename) {
      if (part.name == "image") form.image = std::move(part);
    } else if (part.name == "members[]" || part.name == "members") {
      const std::int64_t id = parse_id(trimmed(part.data));
      form.members.push_back(id > 0 ? id : -1);
    } else {
      // A field sent twice keeps its last value, unlike members, which are collected.
      form.fields[part.name] = std::string(part.data);
    }
  }
  return form;
}

// Posts a system message about a change to the channel.
void post_system(ServiceContext& ctx, store::Connection& db, const ChatAccess& access,
                 const store::User& actor, const std::string& kind, const store::BoardUser* target,
                 const std::optional<std::string>& new_value, const http::Request& request) {
  Post post;
  post.message.chat_id = access.chat.id;
  post.message.user_id = actor.id;
  post.message.system_kind = kind;
  // The name is stored next to the id, so the message carries the name the person had at that
  // moment. Kinds without a target, such as "chat_renamed", leave both unset.
  if (target) {
    post.message.system_target_id = target->id;
    post.message.system_target_name = target->name;
  }
  post.message.system_new_value = new_value;
  post.message.sent_at = clock::now_seconds();
  // A separate set of live events, handed to post_message. The callers that send events of their
  // own publish them first, so the change is announced before the message about it.
  LiveEvents live(ctx.broadcaster(), request);
  post_message(ctx, db, access, std::move(post), live);
}

// The record is built for one viewer, so add_members calls this again for each person it adds.
json record_for(ServiceContext& ctx, store::Connection& db, const ChatAccess& access,
                std::int64_t viewer) {
  return chat_json_for(db, ctx.settings.public_url, access.chat, access.directory, viewer);
}

// The conversation again after a change, with a fresh directory.
ChatAccess reload(store::Connection& db, const ChatAccess& access) {
  // Returns a new value and leaves the old one as it was. update_settings needs both, to tell who
  // could read the channel before the change from who can now.
  return {ChatDirectory(db, access.directory.enterprise()),
          store::required(store::ChatRepository(db).by_id(access.chat.id), "the channel")};
}

// Everything is checked before anything is stored. The picture comes last among the checks because
// its file is written outside the transaction, and a refusal after that point would leave it
// behind.
http::Response create_channel(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const Access organisation = require_chat_organisation(*db, user, request);
  const ChannelForm form = read_channel_form(request);
  const std::string name = channel_name(string_field(form.fields, "name"), t);
  std::string visibility = string_field(form.fields, "visibility");
  if (visibility.empty()) visibility = "public";
  if (visibility != "public" && visibility != "private") invalid(t, "visibility");
  std::string colour = trimmed(string_field(form.fields, "color"));
  if (!colour.empty() && !plausible_colour(colour)) invalid(t, "color");
  const ChatDirectory directory(*db, organisation.enterprise);
  std::set<std::int64_t> members;
  // For a public channel the member list is ignored, including entries that could not be read.
  if (visibility == "private") {
    for (const std::int64_t id : form.members) {
      if (id <= 0 || !directory.role_of(id)) {
        invalid(t, "members", texts::kNotOrganisationMember);
      }
      // The creator is already handed to create_channel below; adding them here would set their
      // role to "member". The set merges repeats: 7, 7 and the creator's own id give just 7.
      if (id != user.id) members.insert(id);
    }
  }
  std::optional<store::StoredFile> picture;
  if (form.image) {
    const std::string& type = form.image->content_type;
    // SVG is turned away although its type begins with "image/", because it is a document that can
    // contain scripts. The size is that of the received data.
    if (!type.starts_with("image/") || type == "image/svg+xml" ||
        form.image->data.size() > kMaxPictureBytes) {
      invalid(t, "image", texts::kImageOnly);
    }
    // Skipping the six characters of "image/" leaves the extension, so "image/png" is saved under
    // the name "canal.png". The channel's row needs the stored name, so the file has to come
    // first.
    picture = store::UploadStore(ctx.settings.data_dir / "uploads")
                  .save("canal." + type.substr(6), type, form.image->data);
  }
  const std::int64_t now = clock::now_seconds();
  store::ChatRepository repo(*db);
  store::Chat chat;
  {
    // The channel and its first participants are committed together, so a private channel does not
    // appear without the people invited to it.
    store::Transaction tx(*db);
    chat =
        repo.create_channel({organisation.enterprise.id, name, visibility, colour,
                             picture ? std::optional(picture->stored_name) : std::nullopt, user.id},
                            now);
    for (const std::int64_t id : members) repo.set_participant(chat.id, id, "member", now);
    tx.commit();
  }
  // Read again, because the first directory was loaded before the channel and its participants
  // existed.
  const ChatDirectory after(*db, organisation.enterprise);
  const json record = chat_json(chat, after, user.id, {}, ctx.settings.public_url);
  LiveEvents live(ctx.broadcaster(), request);
  for (const auto& p : after.participants(chat)) {
    // People picked in the form are told they were added; the others who can read the channel, the
    // creator among them, are told it was created. For a public channel the set is empty, so
    // everyone gets the second event.
    const bool invited = members.contains(p.user.id);
    to_member(live, chat, p.user.id, invited ? "chat.membership.added" : "chat.created", record,
              user.id);
  }
  live.publish();
  return http::Response::json(201, {{"data", record}});
}

// One change for each request: if both fields are sent, the name is used and the description is
// ignored. A body with neither is refused.
http::Response update_channel(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  require_channel_admin(access, user);
  const json body = request.json_body();
  store::ChatRepository repo(*db);
  const std::int64_t now = clock::now_seconds();
  if (body.contains("name")) {
    const std::string name = channel_name(string_field(body, "name"), t);
    // Sending the present name again succeeds but writes nothing and puts no message in the
    // conversation.
    if (name != access.chat.name) {
      repo.rename(access.chat.id, name, now);
      post_system(ctx, *db, access, user, "chat_renamed", nullptr, name, request);
    }
  } else if (body.contains("description")) {
    const json& given = body["description"];
    // Null, an empty string and a string of spaces clear the description; other types, such as a
    // number, are refused.
    if (!given.is_null() && !given.is_string()) invalid(t, "description");
    std::optional<std::string> description;
    if (given.is_string() && !trimmed(given.get<std::string>()).empty()) {
      description = trimmed(given.get<std::string>());
      if (characters(*description) > kMaxDescription) invalid(t, "description");
    }
    // Two missing descriptions are equal, so clearing one that is already empty changes nothing.
    // The message carries no new text, unlike the one for a rename.
    if (description != access.chat.description) {
      repo.describe(access.chat.id, description, now);
      post_system(ctx, *db, access, user, "chat_description_updated", nullptr, std::nullopt,
                  request);
    }
  } else {
    invalid(t, "name");
  }
  return http::Response::json({{"data", record_for(ctx, *db, reload(*db, access), user.id)}});
}

http::Response update_settings(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  require_channel_admin(access, user);
  const json body = request.json_body();
  // Both settings start from their present values, so a request that names one leaves the other
  // alone.
  std::string visibility = access.chat.visibility;
  bool only_admins = access.chat.only_admins_can_post;
  if (body.contains("visibility")) {
    visibility = string_field(body, "visibility");
    if (visibility != "public" && visibility != "private") invalid(t, "visibility");
  }
  if (body.contains("only_admins_can_post")) {
    const auto flag = flag_field(body, "only_admins_can_post");
    // Tests whether a value could be read, not whether it is true: false is a valid setting and
    // passes.
    if (!flag) invalid(t, "only_admins_can_post");
    only_admins = *flag;
  }
  // Without this an empty request would store and announce settings that had not changed.
  if (!body.contains("visibility") && !body.contains("only_admins_can_post")) {
    invalid(t, "visibility");
  }
  const std::int64_t now = clock::now_seconds();
  store::ChatRepository repo(*db);
  // Both are judged against the channel as it was before the write. Sending the visibility it
  // already has makes neither true, so no participants are added and no message is posted.
  const bool becomes_private = visibility == "private" && !access.chat.is_private_channel();
  const bool becomes_public = visibility == "public" && access.chat.is_private_channel();
  {
    store::Transaction tx(*db);
    repo.set_settings(access.chat.id, visibility, only_admins, now);
    // Nobody loses the channel when it closes: everyone in it stays, as a participant.
    if (becomes_private) {
      // This directory was read while the channel was still public, so it also lists readers who
      // have no participant row. Those are the ones who would lose access.
      for (const auto& p : access.directory.participants(access.chat)) {
        // Existing rows are left alone, since writing "member" over them would take the role from
        // owners and admins.
        if (!repo.participant_role(access.chat.id, p.user.id)) {
          repo.set_participant(access.chat.id, p.user.id, "member", now);
        }
      }
    }
    tx.commit();
  }
  const ChatAccess after = reload(*db, access);
  const json settings = {{"only_admins_can_post", only_admins}, {"visibility", visibility}};
  LiveEvents live(ctx.broadcaster(), request);
  to_chat(live, after.chat, "chat.settings.updated",
          {{"chat_id", after.chat.id}, {"settings", settings}}, user.id);
  if (becomes_public) {
    const json record =
        chat_json(after.chat, after.directory, user.id, {}, ctx.settings.public_url);
    for (const auto& p : after.directory.participants(after.chat)) {
      // The old `access` tells who could not read the channel while it was private. For them it is
      // new, so they get the full record; the rest have the settings event above.
      if (!access.directory.may_read(access.chat, p.user.id)) {
        to_member(live, after.chat, p.user.id, "chat.created", record, user.id);
      }
    }
  }
  live.publish();
  // A change of who may post is announced live but leaves no message in the conversation.
  if (becomes_private || becomes_public) {
    post_system(ctx, *db, after, user, "chat_visibility_updated", nullptr, visibility, request);
  }
  return http::Response::json({{"data", {{"chat_id", after.chat.id}, {"settings", settings}}}});
}

json participants_json(const ChatAccess& access) {
  json list = json::array();
  for (const auto& p : access.directory.participants(access.chat)) {
    list.push_back(participant_json(p));
  }
  return list;
}

// Called for adding and removing members. change_role does not call it, so roles can be given in
// public channels too.
void require_private_channel(const ChatAccess& access, const store::User& user) {
  if (!access.chat.is_private_channel()) {
    throw http::HttpError(422, Texts(user)(texts::kPublicChannelMembers));
  }
}

http::Response add_members(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  require_channel_admin(access, user);
  require_private_channel(access, user);
  const json body = request.json_body();
  if (!body.contains("user_ids") || !body["user_ids"].is_array() || body["user_ids"].empty()) {
    invalid(t, "user_ids");
  }
  // Filled completely before the first write, so one bad id refuses the whole list and adds
  // nobody.
  std::vector<std::int64_t> added;
  for (const auto& entry : body["user_ids"]) {
    const std::int64_t id = id_field({{"id", entry}}, "id");
    if (id <= 0 || !access.directory.role_of(id)) {
      invalid(t, "user_ids", texts::kNotOrganisationMember);
    }
    // People who are in already are passed over without an error, which also keeps their role from
    // being set back to "member". With 8 already in, the list 5, 5, 8 adds just 5.
    if (!access.directory.may_read(access.chat, id) &&
        std::find(added.begin(), added.end(), id) == added.end()) {
      added.push_back(id);
    }
  }
  store::ChatRepository repo(*db);
  const std::int64_t now = clock::now_seconds();
  {
    store::Transaction tx(*db);
    // The list may be empty here. The request then still succeeds and answers with the
    // participants as they are.
    for (const std::int64_t id : added) repo.set_participant(access.chat.id, id, "member", now);
    tx.commit();
  }
  const ChatAccess after = reload(*db, access);
  const json participants = participants_json(after);
  LiveEvents live(ctx.broadcaster(), request);
  to_chat(live, after.chat, "chat.member.added",
          {{"chat_id", after.chat.id}, {"participants", participants}}, user.id);
  for (const std::int64_t id : added) {
    to_member(live, after.chat, id, "chat.membership.added", record_for(ctx, *db, after, id),
              user.id);
  }
  live.publish();
  // One message for each person, posted after the live events. The names come from the reloaded
  // directory.
  for (const std::int64_t id : added) {
    post_system(ctx, *db, after, user, "member_added", after.directory.member(id), std::nullopt,
                request);
  }
  return http::Response::json({{"data", {{"participants", participants}}}});
}

// Serves both leaving and removing someone else. The difference is whether the caller's own id is
// in the path: leaving needs no admin right.
http::Response remove_member(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  // Checked here because require_channel_admin is not called for someone who is leaving.
  if (!access.chat.is_channel()) throw http::HttpError(422, t(texts::kChannelsOnly));
  require_private_channel(access, user);
  const std::int64_t target = parse_id(request.param("user"));
  const bool leaving = target == user.id;
  if (!leaving) require_channel_admin(access, user);
  if (target <= 0 || !access.directory.may_read(access.chat, target)) {
    throw http::HttpError(404, t(texts::kNotParticipant));
  }
  if (access.directory.chat_role(access.chat, target) == "owner") {
    // The owner can neither leave nor be removed. Trying to leave answers 422, trying to remove
    // them 403.
    throw http::HttpError(leaving ? 422 : 403, t(texts::kOwnerStays));
  }
  const store::BoardUser* member = access.directory.member(target);
  if (!member) throw http::HttpError(404, t(texts::kNotParticipant));
  // Copied before the removal, so the system message can still name the person without looking
  // them up in the reloaded directory.
  const store::BoardUser removed = *member;
  store::ChatRepository(*db).remove_participant(access.chat.id, target);
  const ChatAccess after = reload(*db, access);
  LiveEvents live(ctx.broadcaster(), request);
  to_chat(live, after.chat, "chat.member.removed",
          {{"chat_id", after.chat.id}, {"user_id", target}}, user.id);
  // The person removed is told directly, with the channel's name, as they are no longer among its
  // readers.
  to_member(live, after.chat, target, "chat.membership.removed",
            {{"chat_id", after.chat.id}, {"name", after.chat.name}}, user.id);
  live.publish();
  post_system(ctx, *db, after, user, "member_removed", &removed, std::nullopt, request);
  return http::Response::json({{"data", {{"chat_id", after.chat.id}, {"user_id", target}}}});
}

http::Response change_role(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  require_channel_admin(access, user);
  const std::int64_t target = parse_id(request.param("user"));
  // Comes before the other checks on the target, so it holds for the owner too: nobody can raise
  // or lower their own role.
  if (target == user.id) throw http::HttpError(403, t(texts::kOwnRole));
  if (target <= 0 || !access.directory.may_read(access.chat, target)) {
    throw http::HttpError(404, t(texts::kNotParticipant));
  }
  if (access.directory.chat_role(access.chat, target) == "owner") {
    throw http::HttpError(403, t(texts::kOwnerStays));
  }
  const std::string role = string_field(request.json_body(), "role");
  // "owner" is not accepted, so ownership cannot be handed over by this request.
  if (role != "admin" && role != "member") invalid(t, "role");
  // In a public channel the target may be a reader without a participant row; this call then gives
  // them one with the new role.
  store::ChatRepository(*db).set_participant(access.chat.id, target, role, clock::now_seconds());
  const ChatAccess after = reload(*db, access);
  json participant = nullptr;
  for (const auto& p : after.directory.participants(after.chat)) {
    if (p.user.id == target) participant = participant_json(p);
  }
  LiveEvents live(ctx.broadcaster(), request);
  to_chat(live, after.chat, "chat.member.role.updated",
          {{"chat_id", after.chat.id}, {"user_id", target}, {"role", role}}, user.id);
  live.publish();
  return http::Response::json({{"data", {{"participant", participant}}}});
}

http::Response delete_channel(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const ChatAccess access = require_chat(*db, user, chat_id_of(request));
  require_channel_admin(access, user);
  const auto role = access.directory.role_of(user.id);
  // A stricter rule than for the other changes: a channel admin who is a plain member of the
  // organisation and not the channel's owner is refused. The channel's owner passes whatever their
  // role in the organisation.
  if (access.directory.chat_role(access.chat, user.id) != "owner" && role == store::Role::kMember) {
    throw http::HttpError(403, t(texts::kAdminsOnly));
  }
  // Collected before the deletion, since these are the people to tell afterwards.
  const auto readers = access.directory.participants(access.chat);
  std::vector<std::string> files;
  {
    store::Transaction tx(*db);
    // The file names have to be read while the messages still exist; once the channel is removed
    // they could not be found.
    files = store::ChatMessageRepository(*db).stored_names_of_chat(access.chat.id);
    if (access.chat.photo) files.push_back(*access.chat.photo);
    store::ChatRepository(*db).remove(access.chat.id);
    tx.commit();
  }
  // Files go after the commit. If the deletion failed, the messages would still be there and would
  // still need them.
  remove_stored_files(ctx, files);
  LiveEvents live(ctx.broadcaster(), request);
  for (const auto& p : readers) {
    to_member(live, access.chat, p.user.id, "chat.membership.removed",
              {{"chat_id", access.chat.id}, {"name", access.chat.name}}, user.id);
  }
  live.publish();
  return http::Response::json({{"data", {{"chat_id", access.chat.id}}}});
}

}  // namespace

void register_chat_channels(http::Router& router, ServiceContext& ctx) {
  router.post("/api/chats/channels", handler(ctx, create_channel));
  // Creating a channel is the one route here that takes a multipart form, so it is the only one
  // opened for uploads, with signed_in_uploads as its check.
  router.accept_uploads("POST", "/api/chats/channels", signed_in_uploads(ctx.database));
  router.patch("/api/chats/{chat}", handler(ctx, update_channel));
  router.del("/api/chats/{chat}", handler(ctx, delete_channel));
  router.patch("/api/chats/{chat}/settings", handler(ctx, update_settings));
  router.post("/api/chats/{chat}/members", handler(ctx, add_members));
  router.del("/api/chats/{chat}/members/{user}", handler(ctx, remove_member));
  router.patch("/api/chats/{chat}/members/{user}/role", handler(ctx, change_role));
}

}  // namespace vorn::api
