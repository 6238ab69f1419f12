#pragma once
// Mail that a request owes its user (verification, reset and restore links) is kept in the
// database until the outbox has taken it. A request whose change committed answers success even
// when the outbox cannot be written at that moment: the mail stays queued, the failure is
// logged, and retry_due() delivers it later with a growing pause between attempts.
#include <cstdint>

#include "auth/outbox.hpp"
#include "store/database.hpp"

namespace vorn::auth {

class MailQueue {
 public:
  MailQueue(store::Database& database, Outbox& outbox) : database_(database), outbox_(outbox) {}

  // Queues the mail on the caller's connection (after its change committed) and tries to
  // deliver it at once. Throws only when the queue itself cannot be written.
  void send(store::Connection& db, const Mail& mail);
  // Delivers queued mail whose next attempt is due at `now`; never throws. Answers how many
  // were delivered.
  int retry_due(std::int64_t now);
  // Mails waiting in the queue.
  std::int64_t waiting();

 private:
  // Hands one queued mail to the outbox; on failure logs it and schedules the next attempt.
  bool deliver(store::Connection& db, std::int64_t id, const Mail& mail, int attempts,
               std::int64_t now);

  store::Database& database_;
  Outbox& outbox_;
};

}  // namespace vorn::auth
