/*
 * Turns a notification draft into one stored row and, when conditions allow, one live event for
 * the recipient. The checks run first and end the call before anything is written. After them the
 * acting name is settled, because the target lookup needs it for direct chats, and both feed the
 * JSON context saved with the row. Quiet hours and the draft's push setting affect only the live
 * event, while the email decision is recorded on the row.
 */
#include "api/notifications/notify.hpp"

#include <algorithm>

#include "api/notifications/notification_json.hpp"
#include "api/notifications/notification_texts.hpp"
#include "api/notifications/preferences.hpp"
#include "api/notifications/quiet_hours.hpp"
#include "api/reply_texts.hpp"
#include "core/time.hpp"
#include "store/cards.hpp"
#include "store/chats.hpp"
#include "store/environments.hpp"
#include "store/notifications.hpp"
#include "store/organisations.hpp"
#include "store/users.hpp"

// Drafts are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = notification_texts;

// Gives null for a type missing from the table; the caller then uses the raw type as title and the
// target's name as message.
const texts::KindTexts* kind_of(std::string_view type) {
  const auto* it = std::find_if(std::begin(texts::kKinds), std::end(texts::kKinds),
                                [type](const auto& k) { return k.type == type; });
  return it == std::end(texts::kKinds) ? nullptr : it;
}

// Where the notification leads and the name of that place.
struct Target {
  std::string route;
  std::string local;
};

// The ids are tried in the order card, chat, environment, and a name already in the draft wins
// over a looked-up one. With enterprise uuid "a1", environment "b2" and card "c3" the route
// becomes "/c/a1/e/b2/t/c3/k".
Target target_of(store::Connection& db, const NotificationDraft& d,
                 const std::optional<store::Enterprise>& enterprise, const std::string& actor) {
  Target target{{}, d.local};
  const std::string base = enterprise ? "/c/" + enterprise->uuid : std::string();
  std::optional<store::Environment> environment;
  if (d.environment_id) environment = store::EnvironmentRepository(db).by_id(*d.environment_id);
  // The branch depends on the id being set, not on the card being found: a missing card does not
  // fall through to the chat or environment, but to the defaults at the end.
  if (d.card_id) {
    if (const auto card = store::CardRepository(db).by_id(*d.card_id)) {
      if (target.local.empty()) target.local = card->title;
      // A card route needs its environment too; without one the card still supplies the name, and
      // the route falls back to the base.
      if (environment) target.route = base + "/e/" + environment->uuid + "/t/" + card->uuid + "/k";
    }
  } else if (d.chat_id) {
    if (const auto chat = store::ChatRepository(db).by_id(*d.chat_id)) {
      // A direct chat is shown under the name of whoever acted.
      if (target.local.empty()) target.local = chat->kind == "direct" ? actor : chat->name;
      target.route = base + "/chat/" + std::to_string(chat->id) + "/messages";
    }
  } else if (environment) {
    if (target.local.empty()) target.local = environment->name;
    target.route = base + "/e/" + environment->uuid + "/k";
  }
  if (target.local.empty() && enterprise) target.local = enterprise->name;
  // Without an enterprise the base is empty, so the route can stay empty for types other than
  // invitations.
  if (target.route.empty())
    target.route = d.type == "enterprise_invite" ? "/manage-enterprises" : base;
  return target;
}

}  // namespace

// Returns the id of the new row, even when no live event was sent, or nullopt when a check stopped
// it and nothing was stored.
std::optional<std::int64_t> notify(store::Connection& db, LiveEvents& live,
                                   const NotificationDraft& d) {
  // Nobody is notified of their own action.
  if (d.user_id <= 0 || d.user_id == d.actor_id) return std::nullopt;
  store::UserRepository users(db);
  const auto recipient = users.by_id(d.user_id);
  if (!recipient) return std::nullopt;
  std::optional<store::Enterprise> enterprise;
  json preferences = default_preferences();
  if (d.enterprise_id > 0) {
    store::OrganisationRepository organisations(db);
    enterprise = organisations.by_id(d.enterprise_id);
    // The recipient must hold a role here, so an invitation to a non-member gets through only if
    // its draft has no enterprise id.
    if (!enterprise || enterprise->deleted_at || !organisations.role_of(d.user_id, d.enterprise_id))
      return std::nullopt;
    preferences = load_preferences(db, d.user_id, d.enterprise_id);
    // The master switch suppresses the row as well as the push; a missing key counts as on.
    if (preferences.value("master_notifications_enabled", true) == false) return std::nullopt;
  }
  const Texts t(*recipient);
  std::string actor = d.sender_name.value_or("");
  if (d.actor_id > 0) {
    // A user found by id overrides the draft's sender name, which remains the fallback.
    if (const auto user = users.by_id(d.actor_id)) actor = user->name;
  }
  if (actor.empty()) actor = t(texts::kSomeone);
  const Target target = target_of(db, d, enterprise, actor);
  const auto* kind = kind_of(d.type);
  // Invitations name the organisation invited to (the invitee is not a member yet, so the
  // draft carries it in `local`); everything else who acted.
  const std::string name = d.type != "enterprise_invite" ? actor
                           : enterprise                  ? enterprise->name
                                                         : d.local;
  json context = {{"type", d.type},
                  {"title", kind ? t(kind->title) : d.type},
                  {"message", kind ? t(kind->message, {{"name", name}, {"local", target.local}})
                                   : target.local},
                  {"name", name},
                  {"local", {{"name", target.local}}},
                  {"route", target.route},
                  {"enterprise_name", enterprise                      ? json(enterprise->name)
                                      : d.type == "enterprise_invite" ? json(d.local)
                                                                      : json(nullptr)},
                  {"sender_name", d.sender_name ? json(*d.sender_name) : json(nullptr)}};
  const std::string_view email_flag = email_preference_for(d.type);
  // Unlike the master switch, a missing email flag counts as off.
  const bool email_owed = enterprise && !email_flag.empty() &&
                          preferences.value(std::string(email_flag), false) == true;
  // One reading serves both the creation time and the quiet hours check, so the two cannot
  // disagree.
  const std::int64_t now = clock::now_seconds();
  store::NotificationRepository repo(db);
  const std::int64_t id =
      repo.create({.user_id = d.user_id,
                   .enterprise_id = enterprise ? std::optional(enterprise->id) : std::nullopt,
                   .notification_type = kind ? std::string(kind->notification_type) : d.type,
                   .context = context.dump(),
                   .card_id = d.card_id,
                   .environment_id = d.environment_id,
                   .chat_id = d.chat_id,
                   .is_invite = d.type == "enterprise_invite",
                   .email_owed = email_owed,
                   .created_at = now});
  // The channel is built from the enterprise id, so notifications without an enterprise are stored
  // but not pushed.
  if (d.push && enterprise && !is_quiet(preferences, local_moment(now))) {
    // Reading the row back makes the event carry what was stored, including its id.
    const auto stored = store::required(repo.by_id(id), "the new notification");
    live.add(member_channel(enterprise->id, d.user_id), "notification.received",
             {{"data", notification_json(db, stored)}}, d.actor_id);
  }
  return id;
}

}  // namespace vorn::api
