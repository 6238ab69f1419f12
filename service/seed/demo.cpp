#include "seed/demo.hpp"

#include "core/log.hpp"
#include "core/time.hpp"
#include "store/users.hpp"

namespace vorn::seed {

void seed_demo(store::Database& database, const auth::PasswordHasher& passwords,
               const Settings& settings) {
  const std::string email = auth::normalise_email(settings.demo_email);
  auto db = database.acquire();
  store::UserRepository users(*db);
  if (users.by_email(email)) return;
  store::Transaction tx(*db);
  const store::User user = users.create({"Demo Vorn", email, passwords.hash(settings.demo_password),
                                         "pt-BR", "#3B82F6", clock::now_seconds()});
  tx.commit();
  log::info("seed: demo account " + email + " (user " + std::to_string(user.id) + ")");
}

}  // namespace vorn::seed
