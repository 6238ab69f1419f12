/*
 * Adds invitations in different states to the demo organisation, then a second organisation that
 * invites the demo owner. The first part needs nothing beyond the people passed in; the second
 * depends on the partner account and is left out without it.
 */
#include "seed/demo_members.hpp"

#include "core/log.hpp"
#include "core/time.hpp"
#include "store/invitations.hpp"
#include "store/organisations.hpp"

namespace vorn::seed {

void seed_demo_members(store::Connection& db, const DemoPeople& people,
                       const std::optional<store::User>& partner,
                       std::int64_t invitation_lifetime) {
  store::InvitationRepository invitations(db);
  const std::int64_t now = clock::now_seconds();
  const std::int64_t day = 24 * 3600;
  // The owner stands in as sender when there is no manager account.
  const std::int64_t sender = people.manager ? people.manager->id : people.owner.id;
  invitations.create({people.enterprise_id, "ana.souza@example.com", store::Role::kMember, sender,
                      now + invitation_lifetime});
  invitations.create({people.enterprise_id, "bruno.costa@example.com", store::Role::kManager,
                      people.owner.id, now + invitation_lifetime});
  // The expiry lies one day in the past, so this invitation has expired from the start.
  invitations.create({people.enterprise_id, "carla.dias@example.com", store::Role::kMember,
                      people.owner.id, now - day});
  // Created like a valid one and then changed through its returned id.
  const store::Invitation revoked =
      invitations.create({people.enterprise_id, "diego.alves@example.com", store::Role::kMember,
                          sender, now + invitation_lifetime});
  invitations.set_status(revoked.id, "revoked");

  if (!partner) return;
  store::OrganisationRepository organisations(db);
  const store::Enterprise aurora =
      organisations.create({"Agência Aurora", "Agência de marketing e relacionamento com clientes",
                            "", std::nullopt, "#0d9488", partner->id, true});
  // The second organisation has the partner as owner and neither manager nor member.
  seed_second_organisation_work(db, {aurora.id, *partner, std::nullopt, std::nullopt});
  // Addressed to the demo owner's own e-mail, so that account has an invitation to answer.
  invitations.create({aurora.id, people.owner.email, store::Role::kManager, partner->id,
                      now + invitation_lifetime});
  log::info("seed: second organisation " + aurora.uuid + " inviting " + people.owner.email);
}

}  // namespace vorn::seed
