/*
 * Answers who belongs to an organisation and carries out the database side of leaving it or
 * handing it over. Membership rows in enterprise_members drive the people lists, joined to users
 * for the account details. Removing a member leaves card_responsibles and the owner of record
 * alone; responsible_cards and set_owner_of_record deal with those separately.
 */
#include "store/members.hpp"

namespace vorn::store {

std::vector<OrganisationMember> MemberRepository::of_enterprise(std::int64_t enterprise_id) {
  auto q = db_.query(
      "SELECT u.id, u.name, u.email, u.profile_photo_path, u.color, m.role "
      "FROM enterprise_members m JOIN users u ON u.id = m.user_id WHERE m.enterprise_id = ? "
      "ORDER BY m.created_at, u.id",
      enterprise_id);
  std::vector<OrganisationMember> list;
  while (q->step()) {
    // The inner braces fill the BoardUser from columns 0 to 4; a role that cannot be parsed counts
    // as member.
    list.push_back({{q->int64(0), q->text(1), q->text(2), q->optional_text(3), q->optional_text(4)},
                    parse_role(q->text(5)).value_or(Role::kMember)});
  }
  return list;
}

std::vector<BoardUser> MemberRepository::known_to(std::int64_t user_id) {
  // Goes from the user's own memberships to everyone in the same organisations. DISTINCT lists a
  // colleague who shares two of them once, and deleted organisations are left out.
  auto q = db_.query(
      "SELECT DISTINCT u.id, u.name, u.email, u.profile_photo_path, u.color "
      "FROM enterprise_members mine "
      "JOIN enterprises e ON e.id = mine.enterprise_id AND e.deleted_at IS NULL "
      "JOIN enterprise_members m ON m.enterprise_id = mine.enterprise_id "
      "JOIN users u ON u.id = m.user_id WHERE mine.user_id = ? ORDER BY u.name, u.id",
      user_id);
  std::vector<BoardUser> list;
  while (q->step())
    list.push_back({q->int64(0), q->text(1), q->text(2), q->optional_text(3), q->optional_text(4)});
  return list;
}

std::vector<std::int64_t> MemberRepository::responsible_cards(std::int64_t enterprise_id,
                                                              std::int64_t user_id) {
  auto q = db_.query(
      "SELECT r.card_id FROM card_responsibles r JOIN cards c ON c.id = r.card_id "
      "WHERE c.enterprise_id = ? AND r.user_id = ? ORDER BY r.card_id",
      enterprise_id, user_id);
  std::vector<std::int64_t> cards;
  while (q->step()) cards.push_back(q->int64(0));
  return cards;
}

void MemberRepository::remove(std::int64_t enterprise_id, std::int64_t user_id) {
  // Environment places are found through the organisation's environments, so the user's places
  // elsewhere stay. The two deletes take effect as one only inside a caller's transaction.
  db_.run(
      "DELETE FROM environment_members WHERE user_id = ? AND environment_id IN "
      "(SELECT id FROM environments WHERE enterprise_id = ?)",
      user_id, enterprise_id);
  db_.run("DELETE FROM enterprise_members WHERE enterprise_id = ? AND user_id = ?", enterprise_id,
          user_id);
}

void MemberRepository::set_owner_of_record(std::int64_t enterprise_id, std::int64_t user_id) {
  // Changes only enterprises.user_id; the roles stored in enterprise_members stay as they were.
  db_.run("UPDATE enterprises SET user_id = ? WHERE id = ?", user_id, enterprise_id);
}

}  // namespace vorn::store
