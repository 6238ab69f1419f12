/*
 * Turns the conversation tables into chats, messages and read markers. Chats are created first and
 * collected in a map by their place in the data; a place missing from that map means its messages
 * are skipped. Messages are then written in table order, and their new ids are kept by table
 * position so that replies and read markers can refer to them. Read markers come last, since they
 * need the newest message of each chat.
 */
#include "seed/demo_chat.hpp"

#include <map>

#include "core/time.hpp"
#include "seed/demo_chat_data.hpp"
#include "store/chat_messages.hpp"
#include "store/chats.hpp"
#include "store/environments.hpp"
#include "store/uploads.hpp"

namespace vorn::seed {
namespace {

using namespace demo_chat_data;

// Returns a pointer into people, or null when that account was left out; callers skip whatever
// depends on a null person.
const store::User* person(const DemoPeople& people, Who who) {
  switch (who) {
    case Who::kOwner:
      return &people.owner;
    case Who::kManager:
      return people.manager ? &*people.manager : nullptr;
    case Who::kMember:
      return people.member ? &*people.member : nullptr;
  }
  return nullptr;
}

}  // namespace

void seed_demo_chat(store::Connection& db, const DemoPeople& people,
                    const std::filesystem::path& uploads) {
  const std::int64_t now = clock::now_seconds();
  store::ChatRepository chats(db);
  store::ChatMessageRepository messages(db);
  std::map<Where, std::int64_t> where;
  if (people.member) {
    where[Where::kDirect] =
        chats.ensure_direct(people.enterprise_id, people.owner.id, people.member->id, now).id;
  }
  for (const auto& spec : kChannels) {
    const auto chat = chats.create_channel(
        {people.enterprise_id, std::string(spec.name), std::string(spec.visibility),
         std::string(spec.color), std::nullopt, people.owner.id},
        now);
    chats.describe(chat.id, std::string(spec.description), now);
    // Only the private channel gets the manager as an explicit participant here.
    if (spec.visibility == "private" && people.manager) {
      chats.set_participant(chat.id, people.manager->id, "admin", now);
    }
    where[spec.where] = chat.id;
  }
  for (const auto& e : store::EnvironmentRepository(db).of_enterprise(people.enterprise_id)) {
    if (e.name == kEnvironment) {
      where[Where::kEnvironment] = chats.ensure_environment(people.enterprise_id, e.id, now).id;
    }
  }

  std::map<std::size_t, std::int64_t> ids;      // position in kMessages → message id
  std::map<std::int64_t, std::int64_t> newest;  // chat → newest message id
  store::UploadStore files(uploads);
  // Positions are kept even when a message is skipped, so ids may have gaps but reply_to still
  // means the index in the table.
  for (std::size_t i = 0; i < kMessages.size(); ++i) {
    const auto& spec = kMessages[i];
    const store::User* author = person(people, spec.who);
    const auto chat = where.find(spec.where);
    if (!author || chat == where.end()) continue;
    store::NewChatMessage message;
    message.chat_id = chat->second;
    message.user_id = author->id;
    message.text = std::string(spec.text);
    // A reply whose parent was skipped becomes an ordinary message: without the member, message 7
    // is missing and message 8 has no parent.
    if (spec.reply_to >= 0 && ids.contains(spec.reply_to)) message.parent_id = ids[spec.reply_to];
    // Minutes become seconds before now: 60 * 26 gives 1560 minutes, or 93600 seconds.
    message.sent_at = now - spec.minutes_ago * 60;
    const std::int64_t id = messages.create(message);
    // The table is oldest first, so the last write for a chat leaves its newest message.
    ids[i] = newest[chat->second] = id;
    if (!spec.file_name.empty()) {
      const auto f = files.save(spec.file_name, "text/plain", kFileText);
      messages.add_file(id, {0, id, f.stored_name, f.original_name, f.content_type,
                             static_cast<std::int64_t>(f.size)});
    }
    if (spec.text.starts_with("@todos")) messages.add_mention(id, std::nullopt);
    for (const auto& r : spec.reactions) {
      // A padding entry still holds some Who value, so the empty emoji is what rules it out.
      if (const store::User* who = person(people, r.who); who && !r.emoji.empty()) {
        messages.toggle_reaction(id, who->id, std::string(r.emoji), now);
      }
    }
  }
  // Everyone has read everything, but the owner has not seen the newest of "geral" nor the
  // member's last two direct messages.
  for (const auto& [chat, last] : newest) {
    for (const Who who : {Who::kOwner, Who::kManager, Who::kMember}) {
      if (const store::User* user = person(people, who)) chats.mark_read(chat, user->id, last);
    }
  }
  // Has to run after the loop above, which would otherwise overwrite the owner's earlier position.
  const auto read_up_to = [&](Where w, std::size_t position) {
    const auto chat = where.find(w);
    if (chat == where.end() || !ids.contains(position)) return;
    chats.set_last_read(chat->second, people.owner.id, ids[position]);
  };
  // Positions in kMessages: after 3 comes one more "geral" message, after 11 two direct ones.
  // Adding messages earlier in the table shifts both.
  read_up_to(Where::kGeneral, 3);
  read_up_to(Where::kDirect, 11);
}

}  // namespace vorn::seed
