/*
 * Reads and changes labels and the card_labels rows that tie them to cards. An association counts
 * only while its active flag is 1, and the reads of associations filter on that. Switching a label
 * on revives or inserts a row, while switching it off deletes the row.
 */
#include "store/labels.hpp"

#include "core/time.hpp"

namespace vorn::store {
namespace {

// Ends in AND, so each caller must append a condition. The seven columns are read by position in
// read_association, the last five filling the nested label.
constexpr const char* kAssociation =
    "SELECT a.id, a.card_id, l.id, l.environment_id, l.name, l.color, l.sort FROM card_labels a "
    "JOIN labels l ON l.id = a.label_id WHERE a.active = 1 AND ";

LabelAssociation read_association(Query& q) {
  return {q.int64(0), q.int64(1), {q.int64(2), q.int64(3), q.text(4), q.text(5), q.real(6)}};
}

}  // namespace

std::optional<Label> LabelRepository::by_id(std::int64_t id) {
  auto q = db_.query("SELECT id, environment_id, name, color, sort FROM labels WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return Label{q->int64(0), q->int64(1), q->text(2), q->text(3), q->real(4)};
}

void LabelRepository::rename(std::int64_t id, const std::string& name, const std::string& color) {
  db_.run("UPDATE labels SET name = ?, color = ? WHERE id = ?", name, color, id);
}

void LabelRepository::remove(std::int64_t id) { db_.run("DELETE FROM labels WHERE id = ?", id); }

std::optional<LabelAssociation> LabelRepository::association(std::int64_t id) {
  auto q = db_.query(std::string(kAssociation) + "a.id = ?", id);
  if (!q->step()) return std::nullopt;
  return read_association(*q);
}

std::optional<LabelAssociation> LabelRepository::association_of(std::int64_t card_id,
                                                                std::int64_t label_id) {
  auto q =
      db_.query(std::string(kAssociation) + "a.card_id = ? AND a.label_id = ?", card_id, label_id);
  if (!q->step()) return std::nullopt;
  return read_association(*q);
}

LabelAssociation LabelRepository::associate(std::int64_t card_id, std::int64_t label_id) {
  // The conflict clause needs card_id and label_id to be unique together. An existing row keeps
  // its id and created_at and only has active set to 1, so repeating the call adds nothing.
  db_.run(
      "INSERT INTO card_labels (card_id, label_id, active, created_at) VALUES (?, ?, 1, ?) "
      "ON CONFLICT (card_id, label_id) DO UPDATE SET active = 1",
      card_id, label_id, clock::now_seconds());
  // Looked up by card and label because the row may be an older one, whose id the last insert
  // would not give.
  return required(association_of(card_id, label_id), "the label association just written");
}

void LabelRepository::dissociate(std::int64_t association_id) {
  // Deletes the row instead of clearing active, so a later associate starts a new one with a new
  // created_at.
  db_.run("DELETE FROM card_labels WHERE id = ?", association_id);
}

std::vector<std::int64_t> LabelRepository::cards_with(std::int64_t label_id) {
  auto q = db_.query(
      "SELECT card_id FROM card_labels WHERE label_id = ? AND active = 1 ORDER BY card_id",
      label_id);
  std::vector<std::int64_t> ids;
  while (q->step()) ids.push_back(q->int64(0));
  return ids;
}

}  // namespace vorn::store
