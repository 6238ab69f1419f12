/*
 * Builds the JSON that clients receive for conversations, participants and messages.
 * MessageWriter::write turns a list of messages into records, fetching what belongs to them in
 * batches. chat_json builds a conversation from a ChatDirectory and a ChatView with the viewer's
 * own state, so the same conversation can differ between viewers. chat_json_for fills that view
 * from the database for a single conversation and then calls chat_json.
 */
#include "api/chat/chat_json.hpp"

#include <set>

#include "api/work/work_json.hpp"
#include "core/time.hpp"
#include "store/chat_messages.hpp"
#include "store/chats.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

json optional_time(const std::optional<std::int64_t>& t) {
  return t ? json(clock::iso8601(*t)) : json(nullptr);
}

std::string user_color(const store::BoardUser& user) {
  return user.color.value_or(letter_color(user.name));
}

json author_json(const store::BoardUser& user) {
  return {{"id", user.id},
          {"name", user.name},
          {"email", user.email},
          {"profile_picture", user.profile_photo_path ? json(*user.profile_photo_path) : json()},
          {"color_icon_enterprise",
           {{"color", user_color(user)}, {"letter", first_letter(user.name)}}}};
}

json system_json(const store::ChatMessage& m) {
  // An ordinary message has null here; a system message has every key, with null for the values it
  // lacks.
  if (!m.system_kind) return nullptr;
  return {{"kind", *m.system_kind},
          {"target",
           {{"id", m.system_target_id ? json(*m.system_target_id) : json()},
            {"name", m.system_target_name ? json(*m.system_target_name) : json()}}},
          {"new_value", m.system_new_value ? json(*m.system_new_value) : json()}};
}

}  // namespace

// The prefix must stay equal to the one chat_channel_verdict checks, or listeners are no longer
// matched to their conversation. Conversation 42 gives "private-chat.42".
std::string chat_channel(std::int64_t chat_id) { return "private-chat." + std::to_string(chat_id); }

std::string first_letter(const std::string& name) {
  if (name.empty()) return "?";
  const auto lead = static_cast<unsigned char>(name[0]);
  // The first byte of a UTF-8 character tells its length, so a letter is not cut in half: "é"
  // starts with 0xC3 and takes 2 bytes, "a" is below 0x80 and takes 1. The unsigned cast above
  // matters, since a signed char would make such bytes negative and fail these comparisons.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::string letter = name.substr(0, std::min(length, name.size()));
  // Only single-byte letters are raised: "anna" gives "A", while "é" stays as it is.
  if (letter.size() == 1) letter[0] = static_cast<char>(std::toupper(lead));
  return letter;
}

json participant_json(const store::ChatParticipant& p) {
  return {{"user",
           {{"id", p.user.id},
            {"name", p.user.name},
            {"email", p.user.email},
            {"photo", p.user.profile_photo_path ? json(*p.user.profile_photo_path) : json()},
            {"status", "offline"}}},
          {"role", p.role},
          {"color", user_color(p.user)},
          {"letter", first_letter(p.user.name)},
          {"status", "offline"}};
}

std::string media_url(const std::string& public_url, const std::string& stored_name) {
  // The path brings its own leading slash, so public_url is expected without one at its end.
  return public_url + "/api/chats/media/" + stored_name;
}

std::string MessageWriter::media_url(const std::string& stored_name) const {
  // The qualifier is needed because the member function hides the free function of the same name.
  return api::media_url(public_url_, stored_name);
}

json MessageWriter::media_json(const store::ChatFile& f) const {
  const std::string url = media_url(f.stored_name);
  return {{"id", f.id},     {"url", url},     {"path", url},
          {"name", f.name}, {"type", f.type}, {"size", f.size}};
}

// Collects all ids first and asks for files, mentions, reactions and parents once per list, so the
// number of repository calls does not grow with the messages. The result keeps the order of the
// input.
std::vector<json> MessageWriter::write(const std::vector<store::ChatMessage>& messages) {
  std::vector<std::int64_t> ids;
  std::set<std::int64_t> parent_ids;
  for (const auto& m : messages) {
    ids.push_back(m.id);
    // A set, so a parent answered by several messages is asked for once.
    if (m.parent_id) parent_ids.insert(*m.parent_id);
  }
  store::ChatMessageRepository repo(db_);
  auto files = repo.files_of(ids);
  auto mentions = repo.mentions_of(ids);
  auto reactions = repo.reactions_of(ids);
  std::map<std::int64_t, store::ChatMessage> parents;
  for (auto& p : repo.by_ids({parent_ids.begin(), parent_ids.end()})) parents.emplace(p.id, p);

  std::vector<json> out;
  for (const auto& m : messages) {
    json medias = json::array();
    for (const auto& f : files[m.id]) medias.push_back(media_json(f));
    json mention_list = json::array();
    for (const std::int64_t id : mentions[m.id]) {
      // Id 0 stands for a mention of everyone and becomes "all"; other ids are written as strings,
      // so 42 becomes "42".
      mention_list.push_back(id == 0 ? json("all") : json(std::to_string(id)));
    }
    json reaction_map = json::object();
    for (const auto& [emoji, user] : reactions[m.id]) {
      // The first reaction with an emoji finds null there, which push_back turns into an array;
      // users with the same emoji are thus grouped under one key.
      reaction_map[emoji].push_back({{"id", user.id}, {"name", user.name}});
    }
    json parent = nullptr;
    if (m.parent_id) {
      // A parent that was not found leaves null. A deleted parent is still shown with its author
      // and deletion time, but its text is withheld.
      if (const auto it = parents.find(*m.parent_id); it != parents.end()) {
        const auto& p = it->second;
        parent = {
            {"id", p.id},
            {"text", p.deleted_at || !p.text ? json() : json(*p.text)},
            {"content_type", "text"},
            {"author", p.author ? json{{"id", p.author->id}, {"name", p.author->name}} : json()},
            {"deleted_at", optional_time(p.deleted_at)}};
      }
    }
    json forwarded = nullptr;
    // Parsing with exceptions off gives a discarded value for broken text. It is replaced by null
    // below, because a discarded value does not serialise to valid JSON, and one bad record would
    // spoil the whole answer.
    if (m.forwarded_from) forwarded = json::parse(*m.forwarded_from, nullptr, false);
    if (forwarded.is_discarded()) forwarded = nullptr;
    out.push_back({{"id", m.id},
                   {"chat_id", m.chat_id},
                   {"author", m.author ? author_json(*m.author) : json()},
                   {"content",
                    {{"text", m.text ? json(*m.text) : json()},
                     {"medias", std::move(medias)},
                     {"mentions", std::move(mention_list)}}},
                   {"parent", std::move(parent)},
                   {"forwarded_from", std::move(forwarded)},
                   {"reactions", std::move(reaction_map)},
                   {"system", system_json(m)},
                   {"sent_at", clock::iso8601(m.sent_at)},
                   {"edited_at", optional_time(m.edited_at)},
                   {"deleted_at", optional_time(m.deleted_at)}});
  }
  return out;
}

json chat_json(const store::Chat& chat, const ChatDirectory& directory, std::int64_t viewer_id,
               const ChatView& view, const std::string& public_url) {
  const auto participants = directory.participants(chat);
  json list = json::array();
  for (const auto& p : participants) list.push_back(participant_json(p));

  std::string name = chat.name;
  json avatar = {{"kind", chat.kind}, {"profile_picture", nullptr}, {"photo", nullptr}};
  std::string color = chat.color;
  if (chat.kind == "direct") {
    for (const auto& p : participants) {
      // A direct conversation shows the other person's name, colour and picture, so each side sees
      // a different title. If the other one has left the organisation, participants() no longer
      // lists them and the conversation's own name and colour remain.
      if (p.user.id == viewer_id) continue;
      name = p.user.name;
      color = user_color(p.user);
      if (p.user.profile_photo_path) avatar["profile_picture"] = *p.user.profile_photo_path;
    }
  } else if (chat.kind == "environment") {
    // Name, colour and photo come from the environment itself; if the directory does not hold it,
    // the conversation's own name and colour stay.
    if (const auto* e = directory.environment(chat.environment_id.value_or(0))) {
      name = e->name;
      color = e->color;
      avatar["photo"] = e->photo;
    }
  } else if (chat.photo) {
    avatar["photo"] = media_url(public_url, *chat.photo);
  }
  // Runs after the branches above because both the fallback colour and the letter depend on the
  // final name.
  if (color.empty()) color = letter_color(name);
  avatar["color"] = color;
  avatar["letter"] = first_letter(name);

  json record = {
      {"id", chat.id},
      {"enterprise_id", chat.enterprise_id},
      {"name", name},
      {"kind", chat.kind},
      {"avatar", std::move(avatar)},
      {"status", "offline"},
      {"description", chat.description ? json(*chat.description) : json()},
      {"participants", std::move(list)},
      {"settings",
       {{"only_admins_can_post", chat.only_admins_can_post}, {"visibility", chat.visibility}}},
      {"is_favorite", view.is_favorite},
      {"unread_messages", view.unread_messages},
      {"last_message", view.last_message},
      {"ws_channel", {{"name", chat_channel(chat.id)}}},
      {"created_at", clock::iso8601(chat.created_at)}};
  // The key is left out, not null, for conversations without an environment.
  if (chat.environment_id) record["environment_id"] = *chat.environment_id;
  return record;
}

json chat_json_for(store::Connection& db, const std::string& public_url, const store::Chat& chat,
                   const ChatDirectory& directory, std::int64_t viewer_id) {
  store::ChatRepository chats(db);
  ChatView view;
  view.is_favorite = chats.is_favorite(chat.id, viewer_id);
  view.unread_messages = chats.unread_count(chat.id, viewer_id);
  // In a conversation without messages, last_message keeps the default of ChatView.
  if (auto last = store::ChatMessageRepository(db).newest(chat.id)) {
    view.last_message = MessageWriter(db, public_url).write(*last);
  }
  return chat_json(chat, directory, viewer_id, view, public_url);
}

}  // namespace vorn::api
