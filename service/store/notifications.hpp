#pragma once
// Notifications of users: written where their causes happen, read and changed only by their
// owner. Times are seconds since the epoch.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace vorn::store {

struct Notification {
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  std::optional<std::int64_t> enterprise_id;
  std::string notification_type;
  std::string context;  // JSON text
  std::optional<std::int64_t> card_id;
  std::optional<std::int64_t> environment_id;
  std::optional<std::int64_t> chat_id;
  bool is_invite = false;
  std::optional<std::int64_t> verified_at;
  std::optional<std::int64_t> archived_at;
  std::int64_t created_at = 0;
};

struct NewNotification {
  std::int64_t user_id = 0;
  std::optional<std::int64_t> enterprise_id;
  std::string notification_type;
  std::string context;
  std::optional<std::int64_t> card_id;
  std::optional<std::int64_t> environment_id;
  std::optional<std::int64_t> chat_id;
  bool is_invite = false;
  bool email_owed = false;
  std::int64_t created_at = 0;
};

// Which of an owner's notifications a list or a bulk change covers.
struct NotificationScope {
  std::int64_t user_id = 0;
  // One organisation (with the notices of no organisation); none: every organisation.
  std::optional<std::int64_t> enterprise_id;
};

enum class NotificationShelf { kAll, kInbox, kArchived };

class NotificationRepository {
 public:
  explicit NotificationRepository(Connection& connection) : db_(connection) {}

  std::int64_t create(const NewNotification& input);
  std::optional<Notification> by_id(std::int64_t id);

  // Newest first.
  std::vector<Notification> list(const NotificationScope& scope, NotificationShelf shelf,
                                 std::int64_t limit, std::int64_t offset);
  std::int64_t count(const NotificationScope& scope, NotificationShelf shelf);

  // The owner's own notification only; false when `id` is not theirs (or does not exist).
  bool set_verified(std::int64_t id, std::int64_t owner_id, std::int64_t now);
  bool set_archived(std::int64_t id, std::int64_t owner_id, std::optional<std::int64_t> at);
  int verify_all(const NotificationScope& scope, std::int64_t now);
  int archive_all(const NotificationScope& scope, std::int64_t now);
  int unarchive_all(const NotificationScope& scope);

  // E-mails owed: the (user, organisation) pairs with pending ones, and their oldest first.
  std::vector<std::pair<std::int64_t, std::int64_t>> owners_with_pending_email();
  std::vector<Notification> pending_email(std::int64_t user_id, std::int64_t enterprise_id,
                                          std::int64_t limit);
  void mark_emailed(std::int64_t id);
  // The demo seed: a notification made earlier, read or not.
  void backdate(std::int64_t id, std::int64_t created_at, bool verified);

  // Unread, unarchived notifications of one organisation created after `since`, newest first.
  std::vector<Notification> unread_since(std::int64_t user_id, std::int64_t enterprise_id,
                                         std::int64_t since, std::int64_t limit);
  std::int64_t count_unread_since(std::int64_t user_id, std::int64_t enterprise_id,
                                  std::int64_t since);
  // Whether the user still has an unread, unarchived notification of `type` about the card.
  bool has_unread_about_card(std::int64_t user_id, std::int64_t card_id, std::string_view type);

 private:
  Connection& db_;
};

}  // namespace vorn::store
