/*
 * Stores display preferences per user, as one plain value for an environment and as a JSON text
 * for an organisation. Both writers are upserts on the pair of ids, so a user has one row per
 * environment or organisation.
 */
#include "store/panel_preferences.hpp"

namespace vorn::store {

void PanelPreferenceRepository::set_environment(std::int64_t environment_id, std::int64_t user_id,
                                                const std::string& card_painel_size) {
  db_.run(
      "INSERT INTO environment_preferences (environment_id, user_id, card_painel_size) "
      "VALUES (?, ?, ?) ON CONFLICT (environment_id, user_id) DO UPDATE SET card_painel_size = "
      "excluded.card_painel_size",
      environment_id, user_id, card_painel_size);
}

nlohmann::json PanelPreferenceRepository::enterprise(std::int64_t enterprise_id,
                                                     std::int64_t user_id) {
  auto q = db_.query(
      "SELECT preferences FROM enterprise_preferences WHERE enterprise_id = ? AND user_id = ?",
      enterprise_id, user_id);
  if (!q->step()) return nlohmann::json::object();
  // With exceptions turned off, malformed text parses to a discarded value. That is not an object,
  // so the caller gets the same empty object as when no row exists.
  nlohmann::json stored = nlohmann::json::parse(q->text(0), nullptr, false);
  return stored.is_object() ? stored : nlohmann::json::object();
}

void PanelPreferenceRepository::set_enterprise(std::int64_t enterprise_id, std::int64_t user_id,
                                               const nlohmann::json& preferences) {
  // The stored map is replaced, not merged: to change one area, read the map, edit it and pass it
  // back whole.
  db_.run(
      "INSERT INTO enterprise_preferences (enterprise_id, user_id, preferences) VALUES (?, ?, ?) "
      "ON CONFLICT (enterprise_id, user_id) DO UPDATE SET preferences = excluded.preferences",
      enterprise_id, user_id, preferences.dump());
}

}  // namespace vorn::store
