// Responsible members of a card: add, remove, and hand the card over to others. Only members of
// the card's organisation can be responsible.
#include "api/cards/card_responsibles.hpp"

#include "api/cards/card_access.hpp"
#include "api/cards/card_replies.hpp"
#include "api/cards/card_routes.hpp"
#include "api/cards/card_texts.hpp"
#include "api/members/member_changes.hpp"
#include "api/notifications/card_notices.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/card_history.hpp"
#include "http/error.hpp"
#include "store/cards.hpp"
#include "store/organisations.hpp"
#include "store/users.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// An id without a user gives an empty name rather than an error, so a history line can still be
// written for it.
std::string name_of(store::Connection& db, std::int64_t user_id) {
  const auto user = store::UserRepository(db).by_id(user_id);
  return user ? user->name : std::string();
}

// Reads the list from the store on each call, so the result reflects writes made just before on
// the same connection. A missing card gives an empty list, the same answer as a card with nobody
// responsible.
std::vector<std::int64_t> responsible_ids(store::Connection& db, std::int64_t card_id) {
  std::vector<std::int64_t> ids;
  const auto card = store::CardRepository(db).by_id(card_id);
  if (!card) return ids;
  for (const auto& link : store::CardRepository(db).details(*card).responsables)
    ids.push_back(link.user.id);
  return ids;
}

}  // namespace

void change_responsibles(store::Connection& db, LiveEvents& events, std::int64_t actor_id,
                         const store::Card& card, const std::vector<std::int64_t>& add,
                         const std::vector<std::int64_t>& remove) {
  store::CardRepository cards(db);
  // Writes one history line, with the member's name on the side that fits the change. Removing
  // member 7 puts the name in `old_value` and leaves `new_value` empty; adding does the reverse.
  // Both keep the id and the name in `params`, so the line stays readable if the member is later
  // renamed.
  auto line = [&](const char* type, std::int64_t user_id) {
    const std::string name = name_of(db, user_id);
    append_history(db, events,
                   {.card_id = card.id,
                    .user_id = actor_id,
                    .type = type,
                    .field = "responsible",
                    .old_value = std::string(type) == "remove" ? std::optional(name) : std::nullopt,
                    .new_value = std::string(type) == "add" ? std::optional(name) : std::nullopt,
                    .params = json{{"related_id", user_id}, {"related_name", name}}.dump()});
  };
  // An id the store did not remove, such as someone who was not responsible, leaves no history
  // line.
  for (const std::int64_t id : remove)
    if (cards.remove_responsible(card.id, id)) line("remove", id);
  // Read after the removals on purpose: an id present in both lists is taken off and then added
  // again, with a line for each step.
  const auto current = responsible_ids(db, card.id);
  for (const std::int64_t id : add) {
    // Someone already responsible is passed over, which spares them a second history line and a
    // second notice.
    if (std::find(current.begin(), current.end(), id) != current.end()) continue;
    cards.add_responsible(card.id, id);
    line("add", id);
    notify_card_assigned(db, events, card.enterprise_id, card.id, id, actor_id);
  }
  // One event covers the whole change, however many members it touched. It is built after the
  // writes, so the card it carries shows the new list. It is queued even when neither list changed
  // anything.
  const auto pivots = cards.pivots_of(card.id);
  card_event(
      db, events, card, "card.updated",
      {{"card", card_item(db, card, pivots.empty() ? std::nullopt : std::optional(pivots.front()),
                          RelatedCards::for_broadcast())}},
      actor_id);
}

namespace {

// `card_record` reads the responsible members again, so calling this after the commit is what puts
// the new list in the answer. Related cards are named as this user may see them, unlike in the
// broadcast form.
http::Response reply(store::Connection& db, const store::User& user, const store::Card& card,
                     const Phrase& message) {
  return http::Response::json(
      {{"card", card_record(db, card, RelatedCards(db, user, card.enterprise_id))},
       {"message", Texts(user)(message)}});
}

// POST /responsablecard: `user_id`, `card_id` (`enterprise_id`, when sent, is the card's).
http::Response add(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess a = require_card_change(*db, user, request, id_field(body, "card_id"));
  const std::int64_t member = id_field(body, "user_id");
  http::ValidationErrors errors;
  // Membership is checked against the card's own organisation, taken from the access check and not
  // from the body. An id of zero or less is refused without asking the store.
  if (member <= 0 || !store::OrganisationRepository(*db).is_member(member, a.enterprise_id()))
    errors.add("user_id", t(card_texts::kNotEnterpriseMember));
  errors.throw_if_any();
  // Events gather in `events` during the transaction and go out only after the commit. If a write
  // throws, `publish` is not reached and no window hears of a change that did not last.
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  change_responsibles(*db, events, user.id, a.card, {member}, {});
  tx.commit();
  events.publish();
  return reply(*db, user, a.card, card_texts::kResponsibleAdded);
}

// DELETE /responsablecard/{card}/user/{user}.
http::Response remove(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess a = require_card_change(*db, user, request, parse_id(request.param("card")));
  const std::int64_t member = parse_id(request.param("user"));
  const auto current = responsible_ids(*db, a.card.id);
  // Removing someone who is not responsible is answered as a validation error instead of passing
  // silently. `throw_if_any` always throws here, since an error has just been added, so the
  // transaction below is never opened.
  if (std::find(current.begin(), current.end(), member) == current.end()) {
    http::ValidationErrors errors;
    errors.add("user_id", t(card_texts::kNotResponsible));
    errors.throw_if_any();
  }
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  change_responsibles(*db, events, user.id, a.card, {}, {member});
  tx.commit();
  events.publish();
  return reply(*db, user, a.card, card_texts::kResponsibleRemoved);
}

// POST /responsablecard/moveResponsability/{card}: `to_users` (member ids) become the card's
// responsible members in place of the current ones.
http::Response hand_over(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Texts t(user);
  const CardAccess a = require_card_change(*db, user, request, parse_id(request.param("card")));
  std::vector<std::int64_t> to;
  http::ValidationErrors errors;
  // On a body that is not an object `find` gives `end()`, so such a body gets the same `to_users`
  // error as a missing or non-array field.
  const auto it = body.find("to_users");
  if (it == body.end() || !it->is_array()) {
    errors.add("to_users", t(card_texts::kInvalidField, {{"field", "to_users"}}));
  } else {
    store::OrganisationRepository organisations(*db);
    for (const auto& entry : *it) {
      // `id_field` reads a named field, so each array element is wrapped in a small object to be
      // parsed by the same rules as any other id.
      const std::int64_t id = id_field(json{{"id", entry}}, "id");
      // The first id that is not a member ends the loop with a single error, and the whole request
      // is refused below before anything is written.
      if (id <= 0 || !organisations.is_member(id, a.enterprise_id())) {
        errors.add("to_users", t(card_texts::kNotEnterpriseMember));
        break;
      }
      to.push_back(id);
    }
  }
  errors.throw_if_any();
  // Works out who loses the card. With 3 and 5 responsible and `to` holding 5 and 8, `leaving` is
  // 3; `change_responsibles` then removes 3, skips 5 and adds 8. An empty `to_users` array is
  // accepted and takes everybody off.
  std::vector<std::int64_t> leaving;
  for (const std::int64_t id : responsible_ids(*db, a.card.id))
    if (std::find(to.begin(), to.end(), id) == to.end()) leaving.push_back(id);
  LiveEvents events(ctx.broadcaster(), request);
  store::Transaction tx(*db);
  change_responsibles(*db, events, user.id, a.card, to, leaving);
  tx.commit();
  events.publish();
  return reply(*db, user, a.card, card_texts::kUpdated);
}

// The members page hands every card of a departing member on through the same path; its body
// says so with "from": "member", and the path then names the member.
http::Response hand_over_or_transfer(ServiceContext& ctx, http::Request& request) {
  const json body = request.json_body();
  // `is_object` comes first so that `string_field` is only asked about an object. Any other body
  // falls through to `hand_over`, which reports the bad `to_users`.
  if (body.is_object() && string_field(body, "from") == "member")
    return transfer_member_cards(ctx, request);
  return hand_over(ctx, request);
}

}  // namespace

void register_card_responsibles(http::Router& router, ServiceContext& ctx) {
  router.post("/api/responsablecard", handler(ctx, add));
  router.del("/api/responsablecard/{card}/user/{user}", handler(ctx, remove));
  router.post("/api/responsablecard/moveResponsability/{card}",
              handler(ctx, hand_over_or_transfer));
}

}  // namespace vorn::api
