/*
 * Tracks an organisation's set-up steps in one row per organisation. The row is created when a
 * step is first saved, and until then progress reports the defaults. Completion is a separate flag
 * on the organisation itself.
 */
#include "store/onboarding.hpp"

#include "core/time.hpp"

namespace vorn::store {

OnboardingProgress OnboardingRepository::progress(std::int64_t enterprise_id) {
  auto q = db_.query(
      "SELECT update_enterprise, invite_member, create_environment FROM enterprise_onboarding "
      "WHERE enterprise_id = ?",
      enterprise_id);
  OnboardingProgress p;
  // Without a row, p keeps its default of pending for all three steps.
  if (q->step()) p = {q->text(0), q->text(1), q->text(2)};
  return p;
}

void OnboardingRepository::set_step(std::int64_t enterprise_id, OnboardingStep step,
                                    const std::string& state) {
  const std::int64_t now = clock::now_seconds();
  // Makes sure a row exists, since the updates below would otherwise match nothing. An existing
  // row is left as it is.
  db_.run("INSERT OR IGNORE INTO enterprise_onboarding (enterprise_id, updated_at) VALUES (?, ?)",
          enterprise_id, now);
  // The column comes from this fixed list, never from a request.
  switch (step) {
    case OnboardingStep::kUpdateEnterprise:
      db_.run(
          "UPDATE enterprise_onboarding SET update_enterprise = ?, updated_at = ? "
          "WHERE enterprise_id = ?",
          state, now, enterprise_id);
      break;
    case OnboardingStep::kInviteMember:
      db_.run(
          "UPDATE enterprise_onboarding SET invite_member = ?, updated_at = ? "
          "WHERE enterprise_id = ?",
          state, now, enterprise_id);
      break;
    case OnboardingStep::kCreateEnvironment:
      db_.run(
          "UPDATE enterprise_onboarding SET create_environment = ?, updated_at = ? "
          "WHERE enterprise_id = ?",
          state, now, enterprise_id);
      break;
  }
}

// Does not look at the saved steps or change them, so the set-up can end with some still pending.
void OnboardingRepository::complete(std::int64_t enterprise_id) {
  db_.run("UPDATE enterprises SET onboarding_completed = 1, updated_at = ? WHERE id = ?",
          clock::now_seconds(), enterprise_id);
}

}  // namespace vorn::store
