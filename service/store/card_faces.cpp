/*
 * Loads the details shown with a set of cards, and the input definitions of an environment, in a
 * fixed number of queries however many cards or inputs there are. card_faces runs one query per
 * kind of detail over the same id list and sorts the rows into a map by card id. The files query
 * depends on the inputs query before it, because files are attached to the values already loaded.
 * environment_inputs works in the same way: inputs first, then their options matched by id.
 */
#include "store/card_faces.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace vorn::store {
namespace {

// Bound as one parameter: `IN (SELECT value FROM json_each(?))`.
std::string id_list(const std::vector<std::int64_t>& ids) { return nlohmann::json(ids).dump(); }

}  // namespace

std::map<std::int64_t, CardDetails> card_faces(Connection& db,
                                               const std::vector<std::int64_t>& card_ids) {
  std::map<std::int64_t, CardDetails> faces;
  // Creates an empty entry for each requested id, so callers find a card that has no details at
  // all. A repeated id gives one entry.
  for (const std::int64_t id : card_ids) faces[id];
  if (card_ids.empty()) return faces;
  // For cards 3 and 7 this is the text [3,7], which json_each turns back into rows; the SQL stays
  // the same for any number of ids.
  const std::string ids = id_list(card_ids);
  {
    // The inner join leaves out an assignment whose user row does not exist. Each query sits in
    // its own block, so its statement is released before the next one starts.
    auto q = db.query(
        "SELECT r.id, r.card_id, u.id, u.name, u.email, u.profile_photo_path, u.color "
        "FROM card_responsibles r JOIN users u ON u.id = r.user_id "
        "WHERE r.card_id IN (SELECT value FROM json_each(?)) ORDER BY r.id",
        ids);
    while (q->step()) {
      faces[q->int64(1)].responsables.push_back(
          {q->int64(0),
           q->int64(1),
           {q->int64(2), q->text(3), q->text(4), q->optional_text(5), q->optional_text(6)}});
    }
  }
  {
    // Assignments that are no longer active are left out; labels with equal `sort` fall back to id
    // order.
    auto q = db.query(
        "SELECT a.id, a.card_id, l.id, l.environment_id, l.name, l.color, l.sort "
        "FROM card_labels a JOIN labels l ON l.id = a.label_id "
        "WHERE a.card_id IN (SELECT value FROM json_each(?)) AND a.active = 1 "
        "ORDER BY l.sort, l.id",
        ids);
    while (q->step()) {
      faces[q->int64(1)].labels.push_back(
          {q->int64(0),
           q->int64(1),
           {q->int64(2), q->int64(3), q->text(4), q->text(5), q->real(6)}});
    }
  }
  {
    // Left joins keep a value that has no chosen option or related card; an inner join would drop
    // plain text values.
    auto q = db.query(
        "SELECT v.id, v.card_id, v.input_card_id, v.content, o.id, o.content, o.color, "
        "v.relation_card_id, v.relation_environment_id, rc.title "
        "FROM content_inputs v LEFT JOIN option_selects o ON o.id = v.option_select_id "
        "LEFT JOIN cards rc ON rc.id = v.relation_card_id "
        "WHERE v.card_id IN (SELECT value FROM json_each(?)) ORDER BY v.id",
        ids);
    while (q->step()) {
      ContentInput v;
      v.id = q->int64(0);
      v.card_id = q->int64(1);
      v.input_card_id = q->int64(2);
      v.content = q->optional_text(3);
      // A null option id means the left join found no option, so `option_select` stays empty.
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
        "SELECT id, card_id, input_card_id, content_inputs_id, path, name, extension, "
        "file_size_bytes FROM input_files WHERE card_id IN (SELECT value FROM json_each(?)) "
        "ORDER BY id",
        ids);
    while (q->step()) {
      InputFile f{q->int64(0), q->int64(1), q->int64(2), q->optional_int64(3),
                  q->text(4),  q->text(5),  q->text(6),  q->int64(7)};
      auto& values = faces[f.card_id].inputs;
      // Files are matched to a value by input, not by content_inputs_id; the first value of that
      // input takes them.
      auto it = std::find_if(values.begin(), values.end(), [&](const ContentInput& v) {
        return v.input_card_id == f.input_card_id;
      });
      // A file may belong to an input with no stored value. An otherwise empty value is then added
      // to carry it, and a second file of the same input finds that one.
      if (it == values.end()) {
        ContentInput holder;
        holder.card_id = f.card_id;
        holder.input_card_id = f.input_card_id;
        values.push_back(std::move(holder));
        // push_back may move the elements, so the iterator is taken anew.
        it = std::prev(values.end());
      }
      it->files.push_back(std::move(f));
    }
  }
  {
    // Each comparison yields 0 or 1, so SUM counts matches. A card with two subtasks, one done,
    // and three checklist items, one done, gives 1, 2 and 3. Deleted children are ignored, and a
    // card without children has no row and keeps its defaults.
    auto q = db.query(
        "SELECT parent_card_id, COALESCE(SUM(checklist = 0 AND date_conclusion IS NULL), 0), "
        "COALESCE(SUM(checklist = 1 AND date_conclusion IS NULL), 0), "
        "COALESCE(SUM(checklist = 1), 0) FROM cards "
        "WHERE parent_card_id IN (SELECT value FROM json_each(?)) AND deleted_at IS NULL "
        "GROUP BY parent_card_id",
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
        "SELECT card_id, COUNT(*) FROM comments "
        "WHERE card_id IN (SELECT value FROM json_each(?)) GROUP BY card_id",
        ids);
    while (q->step()) faces[q->int64(0)].comments_count = q->int64(1);
  }
  {
    // Notes with an exclusion date are not counted.
    auto q = db.query(
        "SELECT card_id, COUNT(*) FROM notes WHERE card_id IN (SELECT value FROM json_each(?)) "
        "AND excluded_at IS NULL GROUP BY card_id",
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
  // Options arrive in their own sort order and are appended as read, so each input's list ends up
  // sorted; an input without options keeps an empty list.
  auto q = db.query(
      "SELECT o.id, o.input_card_id, o.content, o.color FROM option_selects o "
      "JOIN inputs i ON i.id = o.input_card_id WHERE i.environment_id = ? ORDER BY o.sort, o.id",
      environment_id);
  while (q->step()) {
    const std::int64_t input_id = q->int64(1);
    // A linear search over the inputs of one environment, repeated for each option row.
    for (auto& i : list) {
      if (i.id == input_id)
        i.option_selects.push_back({q->int64(0), input_id, q->text(2), q->text(3)});
    }
  }
  return list;
}

}  // namespace vorn::store
