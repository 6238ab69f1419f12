/*
 * Stores a message with its files and mentions, then tells the conversation and its other readers.
 * Files reach the disk before the lock is taken, and rows, unread counts and events follow under
 * it, so slow writes do not hold up other posts. A failure before the commit removes the files
 * again.
 */
#include "api/chat/message_posting.hpp"

#include "api/chat/chat_json.hpp"
#include "api/chat/chat_live.hpp"
#include "api/notifications/chat_notices.hpp"
#include "store/chats.hpp"
#include "store/uploads.hpp"

namespace vorn::api {

// One mutex serves the whole process, and the caller holds it for as long as the returned lock
// lives. It is not recursive: post_message takes it itself, so it must not be called with the lock
// held.
std::unique_lock<std::mutex> posting_lock() {
  static std::mutex order;
  return std::unique_lock(order);
}

void remove_stored_files(ServiceContext& ctx, const std::vector<std::string>& stored_names) {
  const store::UploadStore uploads(ctx.settings.data_dir / "uploads");
  for (const auto& name : stored_names) uploads.remove(name);
}

nlohmann::json post_message(ServiceContext& ctx, store::Connection& db, const ChatAccess& access,
                            Post post, LiveEvents& live) {
  // Written before the transaction; taken away again if the message is not stored.
  std::vector<store::StoredFile> saved;
  std::vector<std::string> saved_names;
  try {
    if (post.files) {
      store::UploadStore uploads(ctx.settings.data_dir / "uploads");
      for (const auto& part : *post.files) {
        saved.push_back(uploads.save(part.filename.value_or("file"), part.content_type, part.data));
        // Noted after each save, so a failure at the third file still removes the first two.
        saved_names.push_back(saved.back().stored_name);
      }
    }
    auto lock = posting_lock();
    store::ChatMessageRepository messages(db);
    std::int64_t id = 0;
    {
      store::Transaction tx(db);
      id = messages.create(post.message);
      for (const auto& f : saved) {
        messages.add_file(id, {0, id, f.stored_name, f.original_name, f.content_type,
                               static_cast<std::int64_t>(f.size)});
      }
      for (const auto& mention : post.mentions) messages.add_mention(id, mention);
      tx.commit();
    }
    // From here on committed rows refer to the files. Emptying the list keeps the catch block from
    // removing them if an event fails.
    saved_names.clear();
    const auto stored = store::required(messages.by_id(id), "the new message");
    nlohmann::json record = MessageWriter(db, ctx.settings.public_url).write(stored);
    // A message without a user gets actor 0, so the loop below skips nobody as its sender.
    const std::int64_t actor = post.message.user_id.value_or(0);
    to_chat(live, access.chat, post.message.system_kind ? "chat.system.event" : "chat.message.sent",
            record, actor);
    store::ChatRepository chats(db);
    for (const auto& p : access.directory.participants(access.chat)) {
      if (p.user.id == actor) continue;
      to_member(live, access.chat, p.user.id, "chat.message.received",
                {{"chat_id", access.chat.id},
                 {"unread_messages", chats.unread_count(access.chat.id, p.user.id)},
                 {"last_message", record}},
                actor);
      if (!post.message.system_kind)
        notify_chat_reader(db, live, access.chat, p.user.id, actor, post.mentions);
    }
    // Published while the lock is still held; releasing it earlier would let a later post's counts
    // arrive first.
    live.publish();
    return record;
  } catch (...) {
    remove_stored_files(ctx, saved_names);
    throw;
  }
}

}  // namespace vorn::api
