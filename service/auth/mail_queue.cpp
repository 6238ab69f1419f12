#include "auth/mail_queue.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "core/time.hpp"

namespace vorn::auth {
namespace {

// The first retry after 30 s, then twice as long each time, at most an hour apart.
std::int64_t pause_after(int attempts) {
  return std::min<std::int64_t>(3600, 30LL << std::min(attempts - 1, 7));
}

// Long enough for the request that queued a mail to finish its own first attempt before a
// retry could pick the same row.
constexpr std::int64_t kFirstAttemptWindow = 60;

}  // namespace

void MailQueue::send(store::Connection& db, const Mail& mail) {
  const std::int64_t now = clock::now_seconds();
  db.run(
      "INSERT INTO mail_queue (recipient, subject, body, next_attempt_at, created_at) "
      "VALUES (?, ?, ?, ?, ?)",
      mail.to, mail.subject, mail.body, now + kFirstAttemptWindow, now);
  deliver(db, db.last_insert_id(), mail, 0, now);
}

bool MailQueue::deliver(store::Connection& db, std::int64_t id, const Mail& mail, int attempts,
                        std::int64_t now) {
  try {
    outbox_.send(mail);
  } catch (const std::exception& e) {
    const int made = attempts + 1;
    log::warn("mail: \"" + mail.subject + "\" to " + mail.to + " not delivered (attempt " +
              std::to_string(made) + "): " + e.what() + "; it stays queued");
    try {
      db.run("UPDATE mail_queue SET attempts = ?, next_attempt_at = ?, last_error = ? WHERE id = ?",
             made, now + pause_after(made), std::string(e.what()), id);
    } catch (const std::exception& again) {
      log::error(std::string("mail: cannot reschedule a queued mail: ") + again.what());
    }
    return false;
  }
  try {
    db.run("DELETE FROM mail_queue WHERE id = ?", id);
  } catch (const std::exception& e) {
    // It would go out twice rather than not at all.
    log::error(std::string("mail: a delivered mail stays queued: ") + e.what());
  }
  return true;
}

int MailQueue::retry_due(std::int64_t now) {
  int delivered = 0;
  try {
    auto db = database_.acquire();
    struct Due {
      std::int64_t id;
      Mail mail;
      int attempts;
    };
    std::vector<Due> due;
    {
      auto q = db->query(
          "SELECT id, recipient, subject, body, attempts FROM mail_queue "
          "WHERE next_attempt_at <= ? ORDER BY id LIMIT 100",
          now);
      while (q->step()) {
        due.push_back(
            {q->int64(0), {q->text(1), q->text(2), q->text(3)}, static_cast<int>(q->int64(4))});
      }
    }
    for (const auto& d : due) {
      // Claimed first, so that two retries running at once send a mail only once.
      db->run("UPDATE mail_queue SET next_attempt_at = ? WHERE id = ? AND next_attempt_at <= ?",
              now + kFirstAttemptWindow, d.id, now);
      if (db->changes() != 1) continue;
      if (deliver(*db, d.id, d.mail, d.attempts, now)) ++delivered;
    }
  } catch (const std::exception& e) {
    log::error(std::string("mail: retry failed: ") + e.what());
  }
  return delivered;
}

std::int64_t MailQueue::waiting() {
  auto db = database_.acquire();
  auto q = db->query("SELECT COUNT(*) FROM mail_queue");
  return q->step() ? q->int64(0) : 0;
}

}  // namespace vorn::auth
