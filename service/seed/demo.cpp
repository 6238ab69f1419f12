/*
 * Fills a database with a demonstration organisation: accounts first, then the organisation and
 * its roles, then the records that hang on them. The owner's account doubles as the marker that
 * seeding has been done, so it is committed together with the rest at the end. The colleagues are
 * optional throughout, and later steps receive them as empty when their address was already taken.
 * The bench seeding runs separately and finds the organisation again through the owner's address.
 */
#include "seed/demo.hpp"

#include <optional>

#include "core/log.hpp"
#include "core/time.hpp"
#include "seed/demo_card_extras.hpp"
#include "seed/demo_chat.hpp"
#include "seed/demo_fields.hpp"
#include "seed/demo_members.hpp"
#include "seed/demo_notifications.hpp"
#include "seed/demo_work.hpp"
#include "store/organisations.hpp"
#include "store/users.hpp"

namespace vorn::seed {
namespace {

// The demo organisation's other two accounts share the demo password.
constexpr const char* kManagerEmail = "gerente@vorn.local";
constexpr const char* kMemberEmail = "membro@vorn.local";
// Owner of the demo's second organisation, which has invited the demo owner.
constexpr const char* kPartnerEmail = "parceira@vorn.local";

// A demo account created now; none when someone already registered the address. Such an
// account is theirs: it is never adopted into the demo organisation.
std::optional<store::User> create_user(store::UserRepository& users,
                                       const auth::PasswordHasher& passwords,
                                       const std::string& name, const std::string& email,
                                       const std::string& password, const std::string& color) {
  if (users.by_email(email)) {
    log::warn("seed: " + email + " is already registered; it is left out of the demo");
    return std::nullopt;
  }
  return users.create(
      {name, email, passwords.hash(password), "pt-BR", color, clock::now_seconds()});
}

}  // namespace

void seed_demo(store::Database& database, const auth::PasswordHasher& passwords,
               const Settings& settings) {
  // The normalised form is used for both the lookup and the new account, so a different spelling
  // in the settings still finds the existing owner; seed_bench normalises the same way.
  const std::string email = auth::normalise_email(settings.demo_email);
  auto db = database.acquire();
  store::UserRepository users(*db);
  if (users.by_email(email)) return;
  store::Transaction tx(*db);
  const store::User user = users.create({"Demo Vorn", email, passwords.hash(settings.demo_password),
                                         "pt-BR", "#3B82F6", clock::now_seconds()});
  // If the configured demo address equals one of the fixed ones, the lookup finds the owner just
  // created and that role stays empty.
  const auto manager = create_user(users, passwords, "Gabriela Gerente", kManagerEmail,
                                   settings.demo_password, "#22C55E");
  const auto member = create_user(users, passwords, "Marcos Membro", kMemberEmail,
                                  settings.demo_password, "#F97316");
  store::OrganisationRepository organisations(*db);
  const store::Enterprise demo = organisations.create(
      {"Vorn Demo", "Organização de demonstração", "", std::nullopt, "#8B5CF6", user.id, true});
  if (manager) organisations.set_member(demo.id, manager->id, store::Role::kManager);
  if (member) organisations.set_member(demo.id, member->id, store::Role::kMember);
  // The work set-up goes first because the fields and card extras look up its environments and
  // cards by querying this same connection.
  seed_demo_work(*db, {demo.id, user, manager, member});
  seed_demo_fields(*db, {demo.id, user, manager, member});
  seed_demo_card_extras(*db, {demo.id, user, manager, member}, settings.data_dir / "uploads");
  seed_demo_chat(*db, {demo.id, user, manager, member}, settings.data_dir / "uploads");
  seed_demo_notifications(*db, {demo.id, user, manager, member});
  // The partner stays out of DemoPeople because this account belongs to the second organisation,
  // not to the demo one.
  const auto partner = create_user(users, passwords, "Paula Parceira", kPartnerEmail,
                                   settings.demo_password, "#0D9488");
  seed_demo_members(*db, {demo.id, user, manager, member}, partner, settings.invitation_lifetime);
  seed_demo_invitation_notices(*db, {demo.id, user, manager, member});
  tx.commit();
  // Logged after the commit, so the message never announces an organisation that was not stored.
  log::info("seed: demo account " + email + " (user " + std::to_string(user.id) +
            ") owning organisation " + demo.uuid +
            (manager ? std::string(" with ") + kManagerEmail + " (manager)" : "") +
            (member ? std::string(" with ") + kMemberEmail + " (member)" : ""));
}

void seed_bench(store::Database& database, const Settings& settings) {
  auto db = database.acquire();
  const auto owner =
      store::UserRepository(*db).by_email(auth::normalise_email(settings.demo_email));
  if (!owner) return;
  for (const auto& m : store::OrganisationRepository(*db).of_user(owner->id)) {
    // The owner may also belong to organisations of others, for example after accepting the
    // partner's invitation, so ownership is compared. The first match gets the cards and ends the
    // search; with no match nothing is written.
    if (m.enterprise.user_id == owner->id) {
      seed_bench_board(*db, m.enterprise.id, owner->id, settings.seed_bench_cards);
      return;
    }
  }
}

}  // namespace vorn::seed
