#pragma once
// The notification work that no request starts, done in rounds (every 30 s in the service):
// deadlines reached since the last round become "deadline_reached" notifications (each deadline
// announced to each person once, also across restarts: the announced ones and the moment last
// looked at are stored with the notifications they made; at the very first round nothing older
// is announced); e-mails owed for notifications go out, at most `email_task_limit` items each;
// summaries go out at their interval and fixed or custom times. No e-mail leaves while the
// recipient's do-not-disturb period is on; it waits until the period ends.
#include <cstdint>

#include "auth/mail_queue.hpp"
#include "core/settings.hpp"
#include "push/broadcaster.hpp"
#include "store/database.hpp"

namespace vorn::api {

class NotificationScheduler {
 public:
  NotificationScheduler(const Settings& settings, store::Database& database, auth::MailQueue& mail,
                        push::Broadcaster& broadcaster)
      : settings_(settings), database_(database), mail_(mail), broadcaster_(broadcaster) {}

  // One round at `now`; logs and swallows failures.
  void tick(std::int64_t now);

  void announce_deadlines(std::int64_t now);
  void send_owed_mail(std::int64_t now);
  void send_summaries(std::int64_t now);

 private:
  const Settings& settings_;
  store::Database& database_;
  auth::MailQueue& mail_;
  push::Broadcaster& broadcaster_;
};

}  // namespace vorn::api
