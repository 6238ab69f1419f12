#include "seed/demo.hpp"

#include "core/log.hpp"
#include "core/time.hpp"
#include "store/organisations.hpp"
#include "store/users.hpp"

namespace vorn::seed {
namespace {

// The demo organisation's other two accounts share the demo password.
constexpr const char* kManagerEmail = "gerente@vorn.local";
constexpr const char* kMemberEmail = "membro@vorn.local";

store::User ensure_user(store::UserRepository& users, const auth::PasswordHasher& passwords,
                        const std::string& name, const std::string& email,
                        const std::string& password, const std::string& color) {
  if (auto existing = users.by_email(email)) return *existing;
  return users.create(
      {name, email, passwords.hash(password), "pt-BR", color, clock::now_seconds()});
}

}  // namespace

void seed_demo(store::Database& database, const auth::PasswordHasher& passwords,
               const Settings& settings) {
  const std::string email = auth::normalise_email(settings.demo_email);
  auto db = database.acquire();
  store::UserRepository users(*db);
  if (users.by_email(email)) return;
  store::Transaction tx(*db);
  const store::User user = users.create({"Demo Vorn", email, passwords.hash(settings.demo_password),
                                         "pt-BR", "#3B82F6", clock::now_seconds()});
  const store::User manager = ensure_user(users, passwords, "Gabriela Gerente", kManagerEmail,
                                          settings.demo_password, "#22C55E");
  const store::User member = ensure_user(users, passwords, "Marcos Membro", kMemberEmail,
                                         settings.demo_password, "#F97316");
  store::OrganisationRepository organisations(*db);
  const store::Enterprise demo = organisations.create(
      {"Vorn Demo", "Organização de demonstração", "", std::nullopt, "#8B5CF6", user.id, true});
  organisations.set_member(demo.id, manager.id, store::Role::kManager);
  organisations.set_member(demo.id, member.id, store::Role::kMember);
  tx.commit();
  log::info("seed: demo account " + email + " (user " + std::to_string(user.id) +
            ") owning organisation " + demo.uuid + " with " + kManagerEmail + " (manager) and " +
            kMemberEmail + " (member)");
}

}  // namespace vorn::seed
