/*
 * Compares two states of a card, collects one history line for each difference worth recording,
 * and then saves the new state. History lines, the notice to responsible members and the
 * "card.updated" event follow the save, and all of it relies on the caller's transaction and on
 * the caller publishing the events. Moves and reordering are saved and broadcast too, but add no
 * line and no notice.
 */
#include "api/cards/card_update.hpp"

#include "api/cards/card_replies.hpp"
#include "api/notifications/card_notices.hpp"
#include "api/work/card_history.hpp"
#include "core/time.hpp"
#include "store/cards.hpp"

namespace vorn::api {
namespace {

using OptionalText = std::optional<std::string>;

// Describes one optional text field by a pointer to the member, so a single loop can compare and
// log them all.
struct TextField {
  const char* name;
  const char* type;
  OptionalText store::Card::*member;
  bool keep_values;  // long texts (the rich body) are not repeated in the history
};

// A new optional text field of the card needs only a row here to be compared and logged; `type`
// becomes the type of its history line.
constexpr TextField kFields[] = {
    {"description", "alter", &store::Card::description, true},
    {"annotation", "update", &store::Card::annotation, true},
    {"email", "alter", &store::Card::email, true},
    {"phone", "alter", &store::Card::phone, true},
    {"priority", "alter", &store::Card::priority, true},
    {"due_date", "alter", &store::Card::due_date, true},
    {"start_date", "alter", &store::Card::start_date, true},
    {"end_date", "alter", &store::Card::end_date, true},
};

}  // namespace

std::string card_status(const store::Card& card) {
  // Completion is tested first, so a card with both instants set counts as completed.
  if (card.date_conclusion) return "completed";
  return card.progress ? "in_progress" : "pending";
}

bool save_card_changes(store::Connection& db, LiveEvents& events, std::int64_t actor_id,
                       const store::Card& before, store::Card after) {
  std::vector<store::HistoryChange> lines;
  auto line = [&](const char* type, const char* field, OptionalText old_value,
                  OptionalText new_value) {
    lines.push_back({.card_id = before.id,
                     .user_id = actor_id,
                     .type = type,
                     .field = field,
                     .old_value = std::move(old_value),
                     .new_value = std::move(new_value)});
  };
  if (after.title != before.title) line("alter", "title", before.title, after.title);
  for (const auto& f : kFields) {
    if (after.*f.member == before.*f.member) continue;
    if (f.keep_values)
      line(f.type, f.name, before.*f.member, after.*f.member);
    else
      line(f.type, f.name, std::nullopt, std::nullopt);
  }
  if (after.content != before.content) line("update", "content", std::nullopt, std::nullopt);
  const std::string old_status = card_status(before);
  const std::string new_status = card_status(after);
  if (old_status != new_status) {
    line("alter", "status", old_status, new_status);
    // Stamped before the save below, so the instant is stored with the change that caused it.
    after.status_changed_at = clock::now_seconds();
  }
  // Differences that have no line of their own but must still be saved. Replacing one completion
  // instant with another, for example, leaves the status "completed" and adds no line.
  const bool other = after.date != before.date || after.pipeline_id != before.pipeline_id ||
                     after.parent_card_id != before.parent_card_id || after.sort != before.sort ||
                     after.date_conclusion != before.date_conclusion ||
                     after.progress != before.progress;
  if (lines.empty() && !other) return false;
  store::CardRepository cards(db);
  cards.save(after);
  for (const auto& change : lines) append_history(db, events, change);
  // Changes worth a history line concern the card's responsibles; moves and reordering do not.
  if (!lines.empty()) notify_card_updated(db, events, after, actor_id);
  card_event_after_commit(db, events, after.id, "card.updated", actor_id);
  return true;
}

}  // namespace vorn::api
