/*
 * Keeps invitations in SQLite, from the insert as pending to the update that settles them. The
 * reads share one column list, one join and one row reader that goes by column position. Every
 * later change repeats status = 'pending' in its own WHERE clause, so the database itself decides
 * whether the row may still move, and a settled invitation cannot be changed through this class.
 */
#include "store/invitations.hpp"

#include "core/crypto.hpp"
#include "core/time.hpp"

namespace vorn::store {
namespace {

// read_invitation takes these by position, 0 to 9, so a column added or moved here must move there
// too.
constexpr const char* kColumns =
    "i.id, i.uuid, i.enterprise_id, i.email, i.role, i.sender_id, i.status, i.created_at, "
    "i.expires_at, COALESCE(s.name, '')";
// The LEFT JOIN keeps invitations whose sender_id is null; the trailing space lets callers append
// WHERE or another JOIN.
constexpr const char* kFrom = " FROM invitations i LEFT JOIN users s ON s.id = i.sender_id ";

Invitation read_invitation(Query& q) {
  return {q.int64(0),
          q.text(1),
          q.int64(2),
          q.text(3),
          parse_role(q.text(4)).value_or(Role::kMember),
          q.optional_int64(5),
          q.text(6),
          q.int64(7),
          q.int64(8),
          q.text(9)};
}

}  // namespace

Invitation InvitationRepository::create(const NewInvitation& input) {
  const std::int64_t now = clock::now_seconds();
  const std::string uuid = crypto::new_uuid();
  db_.run(
      "INSERT INTO invitations (uuid, enterprise_id, email, role, sender_id, created_at, "
      "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      uuid, input.enterprise_id, input.email, std::string(role_name(input.role)), input.sender_id,
      now, input.expires_at);
  // The INSERT leaves status out, so the table's default 'pending' applies and is repeated here by
  // hand.
  return {db_.last_insert_id(),
          uuid,
          input.enterprise_id,
          input.email,
          input.role,
          input.sender_id,
          "pending",
          now,
          input.expires_at,
          {}};
}

std::optional<Invitation> InvitationRepository::by_uuid(const std::string& uuid) {
  auto q = db_.query(std::string("SELECT ") + kColumns + kFrom + "WHERE i.uuid = ?", uuid);
  if (!q->step()) return std::nullopt;
  return read_invitation(*q);
}

std::vector<Invitation> InvitationRepository::of_enterprise(std::int64_t enterprise_id) {
  auto q = db_.query(std::string("SELECT ") + kColumns + kFrom +
                         "WHERE i.enterprise_id = ? "
                         "ORDER BY i.created_at DESC, i.id DESC",
                     enterprise_id);
  std::vector<Invitation> list;
  while (q->step()) list.push_back(read_invitation(*q));
  return list;
}

std::vector<Invitation> InvitationRepository::pending_for(const std::string& email,
                                                          std::int64_t now) {
  // The expiry test is strict, as in accept: with expires_at 1000 an invitation is listed at 999
  // and gone at 1000. NOCASE folds ASCII letters only.
  auto q = db_.query(std::string("SELECT ") + kColumns + kFrom +
                         "JOIN enterprises e ON e.id = i.enterprise_id "
                         "WHERE i.email = ? COLLATE NOCASE AND i.status = 'pending' AND "
                         "i.expires_at > ? AND e.deleted_at IS NULL "
                         "ORDER BY i.created_at DESC, i.id DESC",
                     email, now);
  std::vector<Invitation> list;
  while (q->step()) list.push_back(read_invitation(*q));
  return list;
}

bool InvitationRepository::set_status(std::int64_t id, const std::string& status) {
  db_.run("UPDATE invitations SET status = ? WHERE id = ? AND status = 'pending'", status, id);
  return db_.changes() > 0;
}

bool InvitationRepository::accept(std::int64_t id, std::int64_t user_id, std::int64_t now) {
  // Status and expiry are tested in the same statement that writes, so of two attempts on one
  // invitation only the first changes a row. An unknown, settled or expired id gives false.
  db_.run(
      "UPDATE invitations SET status = 'accepted', accepted_by = ?, accepted_at = ? "
      "WHERE id = ? AND status = 'pending' AND expires_at > ?",
      user_id, now, id, now);
  return db_.changes() > 0;
}

void InvitationRepository::renew(std::int64_t id, std::int64_t expires_at) {
  // Expiry is not tested, so a pending invitation that has run out becomes usable again with a
  // later date.
  db_.run("UPDATE invitations SET expires_at = ? WHERE id = ? AND status = 'pending'", expires_at,
          id);
}

}  // namespace vorn::store
