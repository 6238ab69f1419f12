/*
 * Fills the demo people's notification lists by sending hand-written entries and pending
 * invitations through api::notify, then rewriting the time and read state of each stored row. Both
 * entry points build a LiveEvents over a broadcaster that does nothing, so the rows are the
 * lasting result. The first looks up cards and chats by reading the database, so the work and chat
 * must be seeded before it runs; the second reads pending invitations and needs those in place.
 */
#include "seed/demo_notifications.hpp"

#include <vector>

#include "api/live/live_events.hpp"
#include "api/notifications/notify.hpp"
#include "core/time.hpp"
#include "push/broadcaster.hpp"
#include "store/cards.hpp"
#include "store/chats.hpp"
#include "store/environments.hpp"
#include "store/invitations.hpp"
#include "store/notifications.hpp"
#include "store/organisations.hpp"
#include "store/pipelines.hpp"
#include "store/users.hpp"

// Drafts are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::seed {
namespace {

// Nobody listens while the service starts: the events notify() queues go nowhere.
class Silence : public push::Broadcaster {
 public:
  void broadcast(const std::string&, const std::string&, const nlohmann::json&,
                 std::string_view) override {}
  void broadcast_to(const std::string&, const std::string&, const nlohmann::json&,
                    const std::set<std::int64_t>&, const nlohmann::json*,
                    std::string_view) override {}
};

}  // namespace

// Ids are found by name and position, not passed in, with 0 meaning not found. Without a "Produto"
// environment, nothing is written.
void seed_demo_notifications(store::Connection& db, const DemoPeople& people) {
  std::int64_t environment_id = 0;
  for (const auto& e : store::EnvironmentRepository(db).of_enterprise(people.enterprise_id)) {
    if (e.name == "Produto") environment_id = e.id;
  }
  if (environment_id == 0) return;
  std::vector<std::int64_t> cards;
  store::CardRepository card_repo(db);
  for (const auto& column : store::PipelineRepository(db).of_environment(environment_id)) {
    for (const auto& pivot : card_repo.column(column.id, 0, 2)) cards.push_back(pivot.card_id);
  }
  std::int64_t direct = 0, general = 0;
  for (const auto& chat : store::ChatRepository(db).of_enterprise(people.enterprise_id)) {
    // Keeps the first direct chat listed; later ones don't replace it.
    if (chat.kind == "direct" && direct == 0) direct = chat.id;
    if (chat.name == "geral") general = chat.id;
  }
  // The entries below index cards[0] to cards[4] as the array is built, so fewer than five cards
  // must stop here.
  if (cards.size() < 5) return;

  const std::int64_t now = clock::now_seconds();
  Silence silence;
  const http::Request no_request;
  api::LiveEvents live(silence, no_request);
  store::NotificationRepository repo(db);
  // An absent person becomes 0. Entries addressed to 0 are skipped further down, while 0 as the
  // actor is passed on, just as for deadlines, which name nobody.
  const std::int64_t manager = people.manager ? people.manager->id : 0;
  const std::int64_t member = people.member ? people.member->id : 0;
  struct Entry {
    std::int64_t to;
    std::int64_t by;
    const char* type;
    std::optional<std::int64_t> card;
    std::optional<std::int64_t> chat;
    int minutes_ago;
    bool read;
    bool archived;
  };
  const std::int64_t owner = people.owner.id;
  const Entry entries[] = {
      {owner, 0, "trash_restored", std::nullopt, std::nullopt, 60 * 24 * 6, true, true},
      {owner, manager, "chat_mention", std::nullopt, general, 60 * 24 * 3, true, false},
      {owner, manager, "card_updated", cards[4], std::nullopt, 60 * 24 * 2, true, false},
      {owner, 0, "deadline_reached", cards[3], std::nullopt, 60 * 26, false, false},
      {owner, member, "message_received", std::nullopt, direct, 60 * 5, true, false},
      {owner, member, "comment_mention", cards[2], std::nullopt, 125, false, false},
      {owner, manager, "responsable_card", cards[0], std::nullopt, 18, false, false},
      {member, owner, "responsable_card", cards[1], std::nullopt, 40, false, false},
      {member, 0, "deadline_reached", cards[3], std::nullopt, 60 * 26, false, false},
      {member, manager, "chat_mention", std::nullopt, general, 60 * 24 * 3, true, false},
      {manager, member, "card_updated", cards[2], std::nullopt, 90, false, false},
      {manager, owner, "promoted", std::nullopt, std::nullopt, 60 * 24, true, false},
  };
  for (const auto& e : entries) {
    // A chat of nullopt means the entry has no chat and passes; a chat holding 0 means the lookup
    // above failed, so the entry is dropped.
    if (e.to == 0 || (e.chat && *e.chat == 0)) continue;
    // Each draft carries the Produto id, chat entries included. The type is compared as a
    // std::string because comparing two char pointers would compare addresses, not text.
    const auto id = api::notify(
        db, live,
        {.user_id = e.to,
         .actor_id = e.by,
         .enterprise_id = people.enterprise_id,
         .type = e.type,
         .card_id = e.card,
         .environment_id = environment_id,
         .chat_id = e.chat,
         .local = e.type == std::string("trash_restored") ? "Revisar contrato de suporte" : ""});
    if (!id) continue;
    // Minutes become seconds before now: 18 gives now - 1080. One shared now keeps the gaps
    // between entries exact.
    repo.backdate(*id, now - e.minutes_ago * 60, e.read);
    if (e.archived) repo.set_archived(*id, e.to, now - e.minutes_ago * 60);
  }
}

// Invitations are matched by e-mail address, so a person gets one notice for each pending
// invitation whose organisation can be loaded.
void seed_demo_invitation_notices(store::Connection& db, const DemoPeople& people) {
  const std::int64_t now = clock::now_seconds();
  Silence silence;
  const http::Request no_request;
  api::LiveEvents live(silence, no_request);
  store::InvitationRepository invitations(db);
  store::OrganisationRepository organisations(db);
  store::UserRepository users(db);
  store::NotificationRepository repo(db);
  std::vector<store::User> invited{people.owner};
  if (people.manager) invited.push_back(*people.manager);
  if (people.member) invited.push_back(*people.member);
  for (const auto& person : invited) {
    for (const auto& invitation : invitations.pending_for(person.email, now)) {
      const auto enterprise = organisations.by_id(invitation.enterprise_id);
      if (!enterprise) continue;
      // A missing sender id and an unknown user both end as an empty sender, giving actor 0 and no
      // sender name.
      const auto sender =
          invitation.sender_id ? users.by_id(*invitation.sender_id) : std::optional<store::User>();
      const auto id =
          api::notify(db, live,
                      {.user_id = person.id,
                       .actor_id = sender ? sender->id : 0,
                       .type = "enterprise_invite",
                       .local = enterprise->name,
                       .sender_name = sender ? std::optional(sender->name) : std::nullopt});
      // Shown as unread and 2100 seconds old.
      if (id) repo.backdate(*id, now - 35 * 60, false);
    }
  }
}

}  // namespace vorn::seed
