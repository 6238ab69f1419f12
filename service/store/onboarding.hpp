#pragma once
// The guided set-up of an organisation: where each of its saved steps stands.
#include <cstdint>
#include <string>

#include "store/database.hpp"

namespace vorn::store {

// Each step reads "pending", "completed" or "ignore" (left out of the set-up).
struct OnboardingProgress {
  std::string update_enterprise = "pending";
  std::string invite_member = "pending";
  std::string create_environment = "pending";
};

enum class OnboardingStep { kUpdateEnterprise, kInviteMember, kCreateEnvironment };

class OnboardingRepository {
 public:
  explicit OnboardingRepository(Connection& connection) : db_(connection) {}

  // The saved steps; all pending for an organisation that has saved none.
  OnboardingProgress progress(std::int64_t enterprise_id);
  void set_step(std::int64_t enterprise_id, OnboardingStep step, const std::string& state);
  // The set-up is over: the organisation opens on its pages from now on.
  void complete(std::int64_t enterprise_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
