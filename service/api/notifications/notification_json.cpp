/*
 * Turns a stored notification into the JSON the client gets. The card and environment are looked
 * up by id on each call, so their titles and names are current and a list costs up to two lookups
 * per notification.
 */
#include "api/notifications/notification_json.hpp"

#include "core/time.hpp"
#include "store/cards.hpp"
#include "store/environments.hpp"

namespace vorn::api {

nlohmann::json notification_json(store::Connection& db, const store::Notification& n) {
  using nlohmann::json;
  // With exceptions off, unreadable text gives a value that is no object and so becomes {} below;
  // one bad record cannot fail a whole list.
  json context = json::parse(n.context, nullptr, false);
  if (!context.is_object()) context = json::object();
  json record = {{"id", n.id},
                 {"notification_type", n.notification_type},
                 {"context", context},
                 {"verified", n.verified_at.has_value()},
                 {"archived", n.archived_at.has_value()},
                 {"is_invite", n.is_invite},
                 {"card", nullptr},
                 {"card_id", n.card_id ? json(*n.card_id) : json(nullptr)},
                 {"environment_id", n.environment_id ? json(*n.environment_id) : json(nullptr)},
                 {"chat_id", n.chat_id ? json(*n.chat_id) : json(nullptr)},
                 {"environment", nullptr},
                 {"enterprise_id", n.enterprise_id ? json(*n.enterprise_id) : json(nullptr)},
                 {"created_at", clock::iso8601(n.created_at)}};
  // The ids stay in the reply even when the card or environment is missing or soft-deleted; the
  // nested object is then null.
  if (n.card_id) {
    if (const auto card = store::CardRepository(db).by_id(*n.card_id); card && !card->deleted_at) {
      record["card"] = {{"id", card->id}, {"uuid", card->uuid}, {"title", card->title}};
    }
  }
  if (n.environment_id) {
    if (const auto e = store::EnvironmentRepository(db).by_id(*n.environment_id);
        e && !e->deleted_at) {
      record["environment"] = {{"id", e->id}, {"uuid", e->uuid}, {"name", e->name}};
    }
  }
  return record;
}

}  // namespace vorn::api
