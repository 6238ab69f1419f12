/*
 * Reads and writes organisations, their memberships and two organisation pointers on the user row,
 * through one borrowed connection. A membership row ties a user to an organisation with a role,
 * and the listings start from those rows and join the organisation onto them. Deletion only stamps
 * the organisation's row: role_of and of_user then stop seeing it, while by_id, by_uuid and
 * stored_role still do, until a restore clears the stamps. Rows are read by column position, so
 * the select list and its readers have to change together.
 */
#include "store/organisations.hpp"

#include <algorithm>

#include "core/crypto.hpp"
#include "core/time.hpp"

namespace vorn::store {
namespace {

// The order here is the index order in read_enterprise. These fifteen columns take indexes 0 to
// 14, which puts the m.role appended by the listings at 15; adding a column shifts that index too.
constexpr const char* kColumns =
    "e.id, e.uuid, e.name, e.description, e.links, e.photo, e.color, e.icon_color, "
    "e.icon_letter, e.user_id, e.onboarding_completed, e.created_at, e.updated_at, e.deleted_at, "
    "e.restore_until";

Enterprise read_enterprise(Query& q) {
  Enterprise e;
  e.id = q.int64(0);
  e.uuid = q.text(1);
  e.name = q.text(2);
  e.description = q.text(3);
  e.links = q.text(4);
  e.photo = q.optional_text(5);
  e.color = q.optional_text(6);
  e.icon_color = q.text(7);
  e.icon_letter = q.text(8);
  e.user_id = q.int64(9);
  e.onboarding_completed = q.int64(10) != 0;
  e.created_at = q.int64(11);
  e.updated_at = q.int64(12);
  e.deleted_at = q.optional_int64(13);
  e.restore_until = q.optional_int64(14);
  return e;
}

// The avatar letter: the first character of the name (a whole UTF-8 sequence), upper-cased
// when it is ASCII.
std::string first_letter(const std::string& name) {
  if (name.empty()) return "?";
  const auto lead = static_cast<unsigned char>(name[0]);
  // The lead byte gives the length of the sequence: 0x41 means 1, 0xC3 means 2, 0xE2 means 3 and
  // 0xF0 means 4. So "acme" yields "A", while "élan" yields both bytes of its first letter with
  // the case unchanged.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  std::string letter = name.substr(0, std::min(length, name.size()));
  if (length == 1 && letter[0] >= 'a' && letter[0] <= 'z') letter[0] = letter[0] - 'a' + 'A';
  return letter;
}

// Condition of each listing over `e` (the organisation) for a user who belongs to it.
std::string listing_condition(Listing listing) {
  // The text is pasted into a larger query, which must alias the memberships as `m` and bind the
  // current time as ?2 for the restorable case.
  switch (listing) {
    case Listing::kActive:
      return "e.deleted_at IS NULL AND e.onboarding_completed = 1";
    case Listing::kPending:
      return "e.deleted_at IS NULL AND e.onboarding_completed = 0";
    case Listing::kRestorable:
      // Only the owner may bring one back, so only the owner sees it.
      return "e.deleted_at IS NOT NULL AND e.restore_until > ?2 AND m.role = 'owner'";
  }
  // A value outside the enum gives a condition that is false for every row, so the listing comes
  // out empty.
  return "0";
}

}  // namespace

// set_member stores these strings, so they must agree with parse_role and with the 'owner' literal
// in listing_condition; rows already stored keep the old text if one is changed.
std::string_view role_name(Role role) {
  switch (role) {
    case Role::kOwner:
      return "owner";
    case Role::kManager:
      return "manager";
    case Role::kMember:
      return "member";
  }
  return "member";
}

// The match is exact and case-sensitive. Callers treat unknown text differently: role_of and
// stored_role pass it on as no role, while the listings fall back to member.
std::optional<Role> parse_role(std::string_view name) {
  if (name == "owner") return Role::kOwner;
  if (name == "manager") return Role::kManager;
  if (name == "member") return Role::kMember;
  return std::nullopt;
}

Enterprise OrganisationRepository::create(const NewEnterprise& input) {
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO enterprises (uuid, name, description, links, photo, color, icon_color, "
      "icon_letter, user_id, onboarding_completed, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?)",
      crypto::new_uuid(), input.name, input.description, input.links, input.photo, input.icon_color,
      first_letter(input.name), input.owner_id, input.onboarding_completed ? 1 : 0, now, now);
  // Read before set_member runs, because that inserts a row of its own and can move the last
  // insert id.
  const std::int64_t id = db_.last_insert_id();
  set_member(id, input.owner_id, Role::kOwner);
  return required(by_id(id), "the new organisation");
}

void OrganisationRepository::rename(std::int64_t id, const std::string& name) {
  db_.run("UPDATE enterprises SET name = ?, icon_letter = ?, updated_at = ? WHERE id = ?", name,
          first_letter(name), clock::now_seconds(), id);
}

std::optional<Enterprise> OrganisationRepository::by_id(std::int64_t id) {
  auto q = db_.query(std::string("SELECT ") + kColumns + " FROM enterprises e WHERE e.id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_enterprise(*q);
}

std::optional<Enterprise> OrganisationRepository::by_uuid(const std::string& uuid) {
  auto q =
      db_.query(std::string("SELECT ") + kColumns + " FROM enterprises e WHERE e.uuid = ?", uuid);
  if (!q->step()) return std::nullopt;
  return read_enterprise(*q);
}

std::optional<Role> OrganisationRepository::role_of(std::int64_t user_id,
                                                    std::int64_t enterprise_id) {
  auto q = db_.query(
      "SELECT m.role FROM enterprise_members m JOIN enterprises e ON e.id = m.enterprise_id "
      "WHERE m.user_id = ? AND m.enterprise_id = ? AND e.deleted_at IS NULL",
      user_id, enterprise_id);
  if (!q->step()) return std::nullopt;
  return parse_role(q->text(0));
}

std::optional<Role> OrganisationRepository::stored_role(std::int64_t user_id,
                                                        std::int64_t enterprise_id) {
  auto q = db_.query("SELECT role FROM enterprise_members WHERE user_id = ? AND enterprise_id = ?",
                     user_id, enterprise_id);
  if (!q->step()) return std::nullopt;
  return parse_role(q->text(0));
}

void OrganisationRepository::set_member(std::int64_t enterprise_id, std::int64_t user_id,
                                        Role role) {
  // For an existing membership only the role changes. created_at keeps its first value, so
  // promoting a member does not alter where the organisation stands in listings ordered by
  // m.created_at.
  db_.run(
      "INSERT INTO enterprise_members (enterprise_id, user_id, role, created_at) "
      "VALUES (?, ?, ?, ?) ON CONFLICT (enterprise_id, user_id) DO UPDATE SET role = excluded.role",
      enterprise_id, user_id, std::string(role_name(role)), clock::now_seconds());
}

std::vector<std::int64_t> OrganisationRepository::member_ids(std::int64_t enterprise_id) {
  // The deletion stamp is not looked at, so a deleted organisation still yields its members; an
  // unknown id yields an empty list.
  auto q =
      db_.query("SELECT user_id FROM enterprise_members WHERE enterprise_id = ? ORDER BY user_id",
                enterprise_id);
  std::vector<std::int64_t> ids;
  while (q->step()) ids.push_back(q->int64(0));
  return ids;
}

std::vector<MemberEnterprise> OrganisationRepository::of_user(std::int64_t user_id) {
  auto q = db_.query(std::string("SELECT ") + kColumns +
                         ", m.role FROM enterprise_members m JOIN enterprises e ON e.id = "
                         "m.enterprise_id WHERE m.user_id = ? AND e.deleted_at IS NULL "
                         "ORDER BY m.created_at, e.id",
                     user_id);
  std::vector<MemberEnterprise> list;
  while (q->step()) {
    // A stored role that parse_role does not know counts as plain member here, so the organisation
    // stays in the list.
    list.push_back({read_enterprise(*q), parse_role(q->text(15)).value_or(Role::kMember), false});
  }
  // The default is the oldest membership among finished organisations, else the oldest.
  auto finished = std::find_if(list.begin(), list.end(), [](const MemberEnterprise& m) {
    return m.enterprise.onboarding_completed;
  });
  // With A pending and then B and C finished, B becomes the default although A comes first; with
  // all three pending it is A. An empty list has nothing to mark.
  if (finished != list.end())
    finished->is_default = true;
  else if (!list.empty())
    list.front().is_default = true;
  return list;
}

std::vector<MemberEnterprise> OrganisationRepository::page_of_user(std::int64_t user_id,
                                                                   Listing listing,
                                                                   std::int64_t offset,
                                                                   std::int64_t limit,
                                                                   std::int64_t now) {
  // Numbered parameters let listing_condition refer to ?2 wherever its text lands. Ordering by
  // e.id after the membership time settles ties, so consecutive pages over unchanged data neither
  // repeat nor skip a row. Offset 20 with limit 10 gives the 21st to 30th.
  auto q =
      db_.query(std::string("SELECT ") + kColumns +
                    ", m.role FROM enterprise_members m JOIN enterprises e ON e.id = "
                    "m.enterprise_id WHERE m.user_id = ?1 AND " +
                    listing_condition(listing) + " ORDER BY m.created_at, e.id LIMIT ?3 OFFSET ?4",
                user_id, now, limit, offset);
  std::vector<MemberEnterprise> list;
  while (q->step()) {
    // is_default stays false, since one page cannot tell whether an earlier membership qualifies;
    // of_user works it out from the whole list.
    list.push_back({read_enterprise(*q), parse_role(q->text(15)).value_or(Role::kMember), false});
  }
  return list;
}

std::int64_t OrganisationRepository::count_of_user(std::int64_t user_id, Listing listing,
                                                   std::int64_t now) {
  // The active and pending conditions do not mention ?2, so the always-true `?2 = ?2` keeps a
  // place in the statement for the second bound value. page_of_user needs no such term because its
  // ?3 and ?4 come after it.
  auto q = db_.query(
      "SELECT COUNT(*) FROM enterprise_members m JOIN enterprises e ON e.id = m.enterprise_id "
      "WHERE m.user_id = ?1 AND " +
          listing_condition(listing) + " AND ?2 = ?2",
      user_id, now);
  return q->step() ? q->int64(0) : 0;
}

void OrganisationRepository::soft_delete(std::int64_t id, std::int64_t now,
                                         std::int64_t restore_until,
                                         const std::string& token_digest) {
  // The deleted_at test makes a second deletion a no-op, so the first deadline and token digest
  // stand. Membership rows are left alone, which is why roles are intact after a restore.
  db_.run(
      "UPDATE enterprises SET deleted_at = ?, restore_until = ?, restore_token_hash = ?, "
      "updated_at = ? WHERE id = ? AND deleted_at IS NULL",
      now, restore_until, token_digest, now, id);
}

bool OrganisationRepository::restore(std::int64_t id, const std::string& token_digest,
                                     std::int64_t now) {
  // The conditions and the clearing sit in one statement, so a token works once: a repeat finds
  // deleted_at NULL and changes no row. The deadline itself is already too late: with
  // restore_until 2000, a call at 1999 succeeds and one at 2000 returns false.
  db_.run(
      "UPDATE enterprises SET deleted_at = NULL, restore_until = NULL, restore_token_hash = NULL, "
      "updated_at = ? WHERE id = ? AND deleted_at IS NOT NULL AND restore_until > ? AND "
      "restore_token_hash = ?",
      now, id, now, token_digest);
  return db_.changes() == 1;
}

bool OrganisationRepository::restore_by_owner(std::int64_t id, std::int64_t now) {
  // No user is passed in or tested, so the caller must have established ownership first;
  // stored_role can still answer that for a deleted organisation. The deadline works as in
  // restore.
  db_.run(
      "UPDATE enterprises SET deleted_at = NULL, restore_until = NULL, restore_token_hash = NULL, "
      "updated_at = ? WHERE id = ? AND deleted_at IS NOT NULL AND restore_until > ?",
      now, id, now);
  return db_.changes() == 1;
}

void OrganisationRepository::set_last_enterprise(std::int64_t user_id, const std::string& uuid) {
  // This pointer holds the uuid, while set_current_enterprise writes the numeric id to a separate
  // column; setting one leaves the other as it was.
  db_.run("UPDATE users SET last_enterprise_uuid = ? WHERE id = ?", uuid, user_id);
}

void OrganisationRepository::set_current_enterprise(std::int64_t user_id,
                                                    std::int64_t enterprise_id) {
  db_.run("UPDATE users SET current_enterprise_id = ? WHERE id = ?", enterprise_id, user_id);
}

}  // namespace vorn::store
