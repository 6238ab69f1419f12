/*
 * Loads what card faces show for a whole set of cards, and the custom field definitions of an
 * environment. card_faces turns the ids into one JSON text, binds it to every query in turn and
 * gathers the rows in a map keyed by card id. The file query must come after the field value
 * query, because it attaches files to values already in the map. environment_inputs reads the
 * fields first and then hangs the options on them by field id.
 */
#include "store/card_faces.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace vorn::store {
namespace {

// Bound as one parameter and read as the outer loop, `FROM json_each(?) j CROSS JOIN …`: each id
// is looked up in the table's card index in turn, with no temporary index of the list built first
// as `IN (SELECT value FROM json_each(?))` does. Each id once, so no row is joined twice.
std::string id_list(std::vector<std::int64_t> ids) {
  // std::unique only removes equal neighbours, so the sort has to come first: {7, 3, 7} becomes
  // {3, 7} and is bound as "[3,7]". With 7 left in twice, its comment count would come out
  // doubled.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return nlohmann::json(ids).dump();
}

}  // namespace

std::map<std::int64_t, CardDetails> card_faces(Connection& db,
                                               const std::vector<std::int64_t>& card_ids) {
  std::map<std::int64_t, CardDetails> faces;
  // Indexing creates the entry, so a card that no query returns a row for still comes back, with
  // default details.
  for (const std::int64_t id : card_ids) faces[id];
  if (card_ids.empty()) return faces;
  const std::string ids = id_list(card_ids);
  {
    auto q = db.query(
        "SELECT r.id, r.card_id, u.id, u.name, u.email, u.profile_photo_path, u.color "
        "FROM json_each(?) j CROSS JOIN card_responsibles r ON r.card_id = j.value "
        "JOIN users u ON u.id = r.user_id ORDER BY r.id",
        ids);
    while (q->step()) {
      faces[q->int64(1)].responsables.push_back(
          {q->int64(0),
           q->int64(1),
           {q->int64(2), q->text(3), q->text(4), q->optional_text(5), q->optional_text(6)}});
    }
  }
  {
    auto q = db.query(
        "SELECT a.id, a.card_id, l.id, l.environment_id, l.name, l.color, l.sort "
        "FROM json_each(?) j CROSS JOIN card_labels a ON a.card_id = j.value "
        "JOIN labels l ON l.id = a.label_id WHERE a.active = 1 ORDER BY l.sort, l.id",
        ids);
    while (q->step()) {
      faces[q->int64(1)].labels.push_back(
          {q->int64(0),
           q->int64(1),
           {q->int64(2), q->int64(3), q->text(4), q->text(5), q->real(6)}});
    }
  }
  {
    auto q = db.query(
        "SELECT v.id, v.card_id, v.input_card_id, v.content, o.id, o.content, o.color, "
        "v.relation_card_id, v.relation_environment_id, rc.title "
        "FROM json_each(?) j CROSS JOIN content_inputs v ON v.card_id = j.value "
        "LEFT JOIN option_selects o ON o.id = v.option_select_id "
        "LEFT JOIN cards rc ON rc.id = v.relation_card_id ORDER BY v.id",
        ids);
    while (q->step()) {
      ContentInput v;
      v.id = q->int64(0);
      v.card_id = q->int64(1);
      v.input_card_id = q->int64(2);
      v.content = q->optional_text(3);
      // The LEFT JOIN keeps a value that has no option row, and o.id is then null. The option's
      // field id is taken from the value, as the query does not select it from option_selects.
      if (!q->is_null(4))
        v.option_select = OptionSelect{q->int64(4), v.input_card_id, q->text(5), q->text(6)};
      v.relation_card_id = q->optional_int64(7);
      v.relation_environment_id = q->optional_int64(8);
      v.relation_card_title = q->optional_text(9);
      faces[v.card_id].inputs.push_back(std::move(v));
    }
  }
  {
    auto q = db.query(
        "SELECT f.id, f.card_id, f.input_card_id, f.content_inputs_id, f.path, f.name, "
        "f.extension, f.file_size_bytes FROM json_each(?) j "
        "CROSS JOIN input_files f ON f.card_id = j.value ORDER BY f.id",
        ids);
    while (q->step()) {
      InputFile f{q->int64(0), q->int64(1), q->int64(2), q->optional_int64(3),
                  q->text(4),  q->text(5),  q->text(6),  q->int64(7)};
      auto& values = faces[f.card_id].inputs;
      // A file is matched by its field, not by content_inputs_id, and goes to the first value of
      // that field in id order. With values for fields 4 and 9, a file of field 9 joins the second
      // one.
      auto it = std::find_if(values.begin(), values.end(), [&](const ContentInput& v) {
        return v.input_card_id == f.input_card_id;
      });
      if (it == values.end()) {
        // A field can have files but no value row. The holder carries just the card and field ids,
        // and later files of the same field find it and join it.
        ContentInput holder;
        holder.card_id = f.card_id;
        holder.input_card_id = f.input_card_id;
        values.push_back(std::move(holder));
        it = std::prev(values.end());
      }
      it->files.push_back(std::move(f));
    }
  }
  {
    // A comparison is 1 or 0 in SQLite, so each SUM counts children. Two subtasks with one
    // completed and three checklist items with one completed give 1, 2 and 3. A card without live
    // children returns no row and keeps its defaults.
    auto q = db.query(
        "SELECT c.parent_card_id, COALESCE(SUM(c.checklist = 0 AND c.date_conclusion IS NULL), 0), "
        "COALESCE(SUM(c.checklist = 1 AND c.date_conclusion IS NULL), 0), "
        "COALESCE(SUM(c.checklist = 1), 0) FROM json_each(?) j "
        "CROSS JOIN cards c ON c.parent_card_id = j.value WHERE c.deleted_at IS NULL "
        "GROUP BY c.parent_card_id",
        ids);
    while (q->step()) {
      auto& face = faces[q->int64(0)];
      face.subtasks_pending = q->int64(1);
      face.checklist_pending = q->int64(2);
      face.checklist_total = q->int64(3);
    }
  }
  {
    auto q = db.query(
        "SELECT m.card_id, COUNT(*) FROM json_each(?) j "
        "CROSS JOIN comments m ON m.card_id = j.value GROUP BY m.card_id",
        ids);
    while (q->step()) faces[q->int64(0)].comments_count = q->int64(1);
  }
  {
    auto q = db.query(
        "SELECT n.card_id, COUNT(*) FROM json_each(?) j CROSS JOIN notes n ON n.card_id = j.value "
        "WHERE n.excluded_at IS NULL GROUP BY n.card_id",
        ids);
    while (q->step()) faces[q->int64(0)].notes_count = q->int64(1);
  }
  return faces;
}

std::vector<Input> environment_inputs(Connection& db, std::int64_t environment_id) {
  std::vector<Input> list;
  {
    auto q = db.query(
        "SELECT id, enterprise_id, environment_id, name, type, sort, hide, view_option, "
        "relation_environment_id FROM inputs WHERE environment_id = ? ORDER BY sort, id",
        environment_id);
    while (q->step()) {
      Input i;
      i.id = q->int64(0);
      i.enterprise_id = q->int64(1);
      i.environment_id = q->int64(2);
      i.name = q->text(3);
      i.type = q->text(4);
      i.sort = q->real(5);
      i.hide = q->int64(6) != 0;
      i.view_option = q->text(7);
      i.relation_environment_id = q->optional_int64(8);
      list.push_back(std::move(i));
    }
  }
  auto q = db.query(
      "SELECT o.id, o.input_card_id, o.content, o.color FROM option_selects o "
      "JOIN inputs i ON i.id = o.input_card_id WHERE i.environment_id = ? ORDER BY o.sort, o.id",
      environment_id);
  // Options of all the fields arrive in one sorted run, so appending them leaves each field's own
  // list in order without another sort.
  while (q->step()) {
    const std::int64_t input_id = q->int64(1);
    for (auto& i : list) {
      if (i.id == input_id)
        i.option_selects.push_back({q->int64(0), input_id, q->text(2), q->text(3)});
    }
  }
  return list;
}

}  // namespace vorn::store
