/*
 * Stores custom fields, their options, the values cards hold and the files registered for them,
 * all through one connection. Each kind of row has a shared SELECT text and a reader that picks
 * columns by position, and the query methods add their own WHERE to that text. Most creating
 * methods insert and then read the row back, so the caller gets what the database holds. Uploads
 * pass through a waiting table: issued under a stored name, then taken once by the same user and
 * organisation. Deletes lean on the foreign keys to clear or unlink dependent rows.
 */
#include "store/inputs.hpp"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

#include "core/time.hpp"
#include "store/like_pattern.hpp"

namespace vorn::store {
namespace {

// `input_row` reads these by position, and `task_columns` repeats the same list with a table
// prefix for its join. The three must change together. The trailing space lets a WHERE follow
// directly.
constexpr const char* kInputColumns =
    "SELECT id, enterprise_id, environment_id, name, type, sort, hide, view_option, "
    "relation_environment_id FROM inputs ";

Input input_row(const Query& q) {
  Input i;
  i.id = q.int64(0);
  i.enterprise_id = q.int64(1);
  i.environment_id = q.int64(2);
  i.name = q.text(3);
  i.type = q.text(4);
  i.sort = q.real(5);
  i.hide = q.int64(6) != 0;
  i.view_option = q.text(7);
  i.relation_environment_id = q.optional_int64(8);
  return i;
}

// Both joins are LEFT so that a plain text value, with neither an option nor a related card, still
// gives a row. Card rows are joined whatever their `deleted_at`, so a related card in the trash
// still supplies its title.
constexpr const char* kValueColumns =
    "SELECT v.id, v.card_id, v.input_card_id, v.content, o.id, o.content, o.color, "
    "v.relation_card_id, v.relation_environment_id, rc.title "
    "FROM content_inputs v LEFT JOIN option_selects o ON o.id = v.option_select_id "
    "LEFT JOIN cards rc ON rc.id = v.relation_card_id ";

ContentInput value_row(const Query& q) {
  ContentInput v;
  v.id = q.int64(0);
  v.card_id = q.int64(1);
  v.input_card_id = q.int64(2);
  v.content = q.optional_text(3);
  // Column 4 is the option's own id, null when the value has no option. The field id in the option
  // comes from the value's row, as the query does not select it from `option_selects`.
  if (!q.is_null(4))
    v.option_select = OptionSelect{q.int64(4), v.input_card_id, q.text(5), q.text(6)};
  v.relation_card_id = q.optional_int64(7);
  v.relation_environment_id = q.optional_int64(8);
  v.relation_card_title = q.optional_text(9);
  return v;
}

constexpr const char* kFileColumns =
    "SELECT id, card_id, input_card_id, content_inputs_id, path, name, extension, "
    "file_size_bytes FROM input_files ";

InputFile file_row(const Query& q) {
  return {q.int64(0), q.int64(1), q.int64(2), q.optional_int64(3),
          q.text(4),  q.text(5),  q.text(6),  q.int64(7)};
}

}  // namespace

// Runs several statements and opens no transaction itself: a caller that needs the field and its
// options to appear together must hold one.
Input InputRepository::create(const NewInput& input, const std::vector<NewOption>& options) {
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO inputs (enterprise_id, environment_id, name, type, sort, hide, "
      "relation_environment_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      input.enterprise_id, input.environment_id, input.name, input.type, input.sort,
      input.hide ? 1 : 0, input.relation_environment_id, now, now);
  // Kept before the options go in, because each option insert changes the connection's last id.
  const std::int64_t id = db_.last_insert_id();
  // Options keep the order of the list: in a new field the first gets sort 0, the second 1, the
  // third 2.
  for (const auto& option : options) add_option(id, option);
  return required(by_id(id), "input");
}

// The field and its options are read by separate queries; an unknown id stops at the first.
// Options with equal sort come in order of id.
std::optional<Input> InputRepository::by_id(std::int64_t id) {
  std::optional<Input> found;
  {
    auto q = db_.query(std::string(kInputColumns) + "WHERE id = ?", id);
    if (!q->step()) return std::nullopt;
    found = input_row(*q);
  }
  auto q = db_.query(
      "SELECT id, input_card_id, content, color FROM option_selects WHERE input_card_id = ? "
      "ORDER BY sort, id",
      id);
  while (q->step())
    found->option_selects.push_back({q->int64(0), q->int64(1), q->text(2), q->text(3)});
  return found;
}

// The ids travel as one bound JSON text, such as "[5,3]", which `json_each` turns back into rows,
// so the SQL stays the same for a list of any length. The result follows the fields' sort, not the
// order asked for; a repeated id gives one field and an unknown id gives none.
std::vector<Input> InputRepository::by_ids(const std::vector<std::int64_t>& ids) {
  std::vector<Input> list;
  if (ids.empty()) return list;
  auto q = db_.query(
      std::string(kInputColumns) + "WHERE id IN (SELECT value FROM json_each(?)) ORDER BY sort, id",
      nlohmann::json(ids).dump());
  while (q->step()) list.push_back(input_row(*q));
  return list;
}

// Ignores `hide`, `view_option` and the options carried by the argument: visibility goes through
// `set_visibility`, options through their own methods. The organisation and environment of a field
// are not changed here either.
void InputRepository::update(const Input& input) {
  db_.run(
      "UPDATE inputs SET name = ?, type = ?, sort = ?, relation_environment_id = ?, "
      "updated_at = ? WHERE id = ?",
      input.name, input.type, input.sort, input.relation_environment_id, clock::now_seconds(),
      input.id);
}

void InputRepository::set_visibility(std::int64_t id, bool hide, const std::string& view_option) {
  db_.run("UPDATE inputs SET hide = ?, view_option = ?, updated_at = ? WHERE id = ?", hide ? 1 : 0,
          view_option, clock::now_seconds(), id);
}

// Answers only the stored names that no other field still uses, so the caller can delete those
// files. With names a and b on this field and b also registered on another, the answer is just a.
// The names must be read before the delete, since the cascade takes their rows along.
std::vector<std::string> InputRepository::remove(std::int64_t id) {
  std::vector<std::string> paths;
  {
    auto q = db_.query("SELECT DISTINCT path FROM input_files WHERE input_card_id = ?", id);
    while (q->step()) paths.push_back(q->text(0));
  }
  // Values, options, files and subtask-list columns go with the field (ON DELETE CASCADE).
  db_.run("DELETE FROM inputs WHERE id = ?", id);
  // Checked after the delete: before it, the field's own rows would make each name look in use.
  std::vector<std::string> unused;
  for (auto& path : paths)
    if (!file_in_use(path)) unused.push_back(std::move(path));
  return unused;
}

// Places the option after the present ones. With no options MAX is null, COALESCE makes it -1 and
// the sort becomes 0; with sorts 0 and 4 the new one gets 5, so gaps left by removed options are
// not filled.
OptionSelect InputRepository::add_option(std::int64_t input_id, const NewOption& option) {
  double sort = 0;
  {
    auto q = db_.query(
        "SELECT COALESCE(MAX(sort), -1) + 1 FROM option_selects "
        "WHERE input_card_id = ?",
        input_id);
    if (q->step()) sort = q->real(0);
  }
  db_.run("INSERT INTO option_selects (input_card_id, content, color, sort) VALUES (?, ?, ?, ?)",
          input_id, option.content, option.color, sort);
  return {db_.last_insert_id(), input_id, option.content, option.color};
}

std::optional<OptionSelect> InputRepository::option(std::int64_t id) {
  auto q =
      db_.query("SELECT id, input_card_id, content, color FROM option_selects WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return OptionSelect{q->int64(0), q->int64(1), q->text(2), q->text(3)};
}

// Only text and colour are written; the option keeps its field and its place in the order.
void InputRepository::update_option(const OptionSelect& option) {
  db_.run("UPDATE option_selects SET content = ?, color = ? WHERE id = ?", option.content,
          option.color, option.id);
}

void InputRepository::remove_option(std::int64_t id) {
  // A value that held the option is left without one (ON DELETE SET NULL): it reads as empty.
  db_.run("DELETE FROM option_selects WHERE id = ?", id);
}

// At most one row can match, as the upsert in `write_value` relies on card and field being unique
// together. The files are not loaded here, only by `values_of_card`.
std::optional<ContentInput> InputRepository::value(std::int64_t card_id, std::int64_t input_id) {
  auto q = db_.query(std::string(kValueColumns) + "WHERE v.card_id = ? AND v.input_card_id = ?",
                     card_id, input_id);
  if (!q->step()) return std::nullopt;
  return value_row(*q);
}

std::optional<ContentInput> InputRepository::value_by_id(std::int64_t id) {
  auto q = db_.query(std::string(kValueColumns) + "WHERE v.id = ?", id);
  if (!q->step()) return std::nullopt;
  return value_row(*q);
}

// Replaces the whole value, not just the parts that are set. On a conflict the existing row is
// updated in place, so its id and `created_at` stay, and files linked through `content_inputs_id`
// keep their link; deleting and inserting again would cut it.
ContentInput InputRepository::write_value(std::int64_t card_id, std::int64_t input_id,
                                          const ValueWrite& value) {
  const std::int64_t now = clock::now_seconds();
  db_.run(
      "INSERT INTO content_inputs (card_id, input_card_id, content, option_select_id, "
      "relation_card_id, relation_environment_id, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (card_id, input_card_id) DO UPDATE SET "
      "content = excluded.content, option_select_id = excluded.option_select_id, "
      "relation_card_id = excluded.relation_card_id, "
      "relation_environment_id = excluded.relation_environment_id, updated_at = "
      "excluded.updated_at",
      card_id, input_id, value.content, value.option_select_id, value.relation_card_id,
      value.relation_environment_id, now, now);
  // Read back by card and field, because an upsert that ends in an update does not set the last
  // insert id. `this->` is needed as the parameter hides the method of the same name.
  return required(this->value(card_id, input_id), "field value");
}

void InputRepository::remove_value(std::int64_t id) {
  // Files of a file field stay registered against the card and the field; only their link to
  // the removed value record is dropped (ON DELETE SET NULL).
  db_.run("DELETE FROM content_inputs WHERE id = ?", id);
}

// Loads values and files with one query each and pairs them in memory. With a value for field 7
// and files for fields 7, 9 and 9, the result is the value of 7 with one file, then a holder for 9
// with two.
std::vector<ContentInput> InputRepository::values_of_card(std::int64_t card_id) {
  std::vector<ContentInput> values;
  {
    auto q = db_.query(std::string(kValueColumns) + "WHERE v.card_id = ? ORDER BY v.id", card_id);
    while (q->step()) values.push_back(value_row(*q));
  }
  for (auto& f : files_of_card(card_id)) {
    // Matched on the field, not on `content_inputs_id`, which is null for files whose value record
    // was removed.
    auto it = std::find_if(values.begin(), values.end(), [&](const ContentInput& v) {
      return v.input_card_id == f.input_card_id;
    });
    if (it == values.end()) {
      // The holder has no database record behind it, so its id must not be passed to `value_by_id`
      // or `remove_value`. Later files of the same field find it and join it.
      ContentInput holder;
      holder.card_id = f.card_id;
      holder.input_card_id = f.input_card_id;
      values.push_back(std::move(holder));
      // `push_back` may move the vector's storage, which leaves the old iterator unusable.
      it = std::prev(values.end());
    }
    it->files.push_back(std::move(f));
  }
  return values;
}

std::vector<InputFile> InputRepository::files_of_card(std::int64_t card_id) {
  std::vector<InputFile> files;
  auto q = db_.query(std::string(kFileColumns) + "WHERE card_id = ? ORDER BY id", card_id);
  while (q->step()) files.push_back(file_row(*q));
  return files;
}

// The id in the argument is ignored; the returned file carries the one the database assigned.
InputFile InputRepository::add_file(const InputFile& file) {
  db_.run(
      "INSERT INTO input_files (card_id, input_card_id, content_inputs_id, path, name, extension, "
      "file_size_bytes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      file.card_id, file.input_card_id, file.content_inputs_id, file.path, file.name,
      file.extension, file.file_size_bytes, clock::now_seconds());
  return required(this->file(db_.last_insert_id()), "field file");
}

std::optional<InputFile> InputRepository::file(std::int64_t id) {
  auto q = db_.query(std::string(kFileColumns) + "WHERE id = ?", id);
  if (!q->step()) return std::nullopt;
  return file_row(*q);
}

// Drops the registration only. Whether the stored file itself can go is a question for
// `file_in_use`, asked after this call.
void InputRepository::remove_file(std::int64_t id) {
  db_.run("DELETE FROM input_files WHERE id = ?", id);
}

// The stored name is the table's primary key, so issuing the same name again while it waits is
// refused by the database.
void InputRepository::issue_upload(const PendingUpload& upload) {
  db_.run(
      "INSERT INTO input_uploads (stored_name, user_id, enterprise_id, name, size, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      upload.stored_name, upload.user_id, upload.enterprise_id, upload.name, upload.size,
      clock::now_seconds());
}

// Name, user and organisation must all match. A mismatch returns before the delete, so the upload
// stays waiting for the user it was issued to; after a match the row is gone and a second call
// finds nothing.
std::optional<PendingUpload> InputRepository::take_upload(const std::string& stored_name,
                                                          std::int64_t user_id,
                                                          std::int64_t enterprise_id) {
  std::optional<PendingUpload> found;
  {
    auto q = db_.query(
        "SELECT stored_name, user_id, enterprise_id, name, size FROM input_uploads "
        "WHERE stored_name = ? AND user_id = ? AND enterprise_id = ?",
        stored_name, user_id, enterprise_id);
    if (!q->step()) return std::nullopt;
    found = PendingUpload{q->text(0), q->int64(1), q->int64(2), q->text(3), q->int64(4)};
  }
  // The name alone is enough here, being the primary key of the row just matched.
  db_.run("DELETE FROM input_uploads WHERE stored_name = ?", stored_name);
  return found;
}

bool InputRepository::file_in_use(const std::string& stored_name) {
  auto q = db_.query("SELECT 1 FROM input_files WHERE path = ? LIMIT 1", stored_name);
  return q->step();
}

// Several registrations may share a stored name; the one with the lowest id is answered.
std::optional<InputFile> InputRepository::file_by_path(const std::string& stored_name) {
  auto q = db_.query(std::string(kFileColumns) + "WHERE path = ? ORDER BY id LIMIT 1", stored_name);
  if (!q->step()) return std::nullopt;
  return file_row(*q);
}

// Each row is a placement of a card in a column, so a card placed in two of the searched
// environments appears, and is counted, twice.
std::vector<RelationTarget> InputRepository::relation_targets(const RelationScope& scope,
                                                              const std::string& term,
                                                              std::int64_t offset,
                                                              std::int64_t limit,
                                                              std::int64_t& total) {
  const std::string ids = nlohmann::json(scope.environment_ids).dump();
  const std::string whole = nlohmann::json(scope.whole_columns).dump();
  // An empty term becomes "%%" and matches each title; a term of 50% becomes "%50\%%", where the
  // escaped sign stands for itself.
  const std::string pattern = contains_pattern(term);
  // Shared by the count and the page so that both apply the same conditions. The numbered
  // parameters keep their meaning in both, with ?5 and ?6 added only for the page. A restricted
  // column lets a card through when its environment is in the whole list or the reader is
  // responsible for it.
  constexpr const char* kFrom =
      "FROM card_pivots cp JOIN cards c ON c.id = cp.card_id "
      "JOIN pipelines p ON p.id = cp.pipeline_id JOIN environments e ON e.id = cp.environment_id "
      "WHERE cp.environment_id IN (SELECT value FROM json_each(?1)) AND c.deleted_at IS NULL "
      "AND p.deleted_at IS NULL AND c.title LIKE ?2 ESCAPE '\\' "
      "AND (p.only_responsable_card = 0 OR cp.environment_id IN (SELECT value FROM json_each(?3)) "
      " OR EXISTS (SELECT 1 FROM card_responsibles r WHERE r.card_id = c.id AND r.user_id = ?4)) ";
  {
    auto q =
        db_.query(std::string("SELECT COUNT(*) ") + kFrom, ids, pattern, whole, scope.reader_id);
    // Counts all matches before paging: with 45 matches, offset 20 and limit 20, the page has 20
    // rows and the total is 45.
    total = q->step() ? q->int64(0) : 0;
  }
  std::vector<RelationTarget> list;
  auto q = db_.query(std::string("SELECT c.id, c.uuid, c.title, e.id, e.name, e.photo, e.color, "
                                 "p.id, p.name, p.photo, p.color ") +
                         kFrom + "ORDER BY c.title COLLATE NOCASE, c.id LIMIT ?5 OFFSET ?6",
                     ids, pattern, whole, scope.reader_id, limit, offset);
  while (q->step()) {
    RelationTarget r;
    r.card_id = q->int64(0);
    r.uuid = q->text(1);
    r.title = q->text(2);
    r.environment.id = q->int64(3);
    r.environment.name = q->text(4);
    r.environment.photo = q->text(5);
    r.environment.color = q->text(6);
    r.pipeline.id = q->int64(7);
    r.pipeline.name = q->text(8);
    r.pipeline.photo = q->optional_text(9);
    r.pipeline.color = q->text(10);
    list.push_back(std::move(r));
  }
  return list;
}

// The setting is the presence of the row: an id means empty fields are hidden, nothing means they
// are shown.
std::optional<std::int64_t> InputRepository::hidden_empty_flag(std::int64_t environment_id) {
  auto q = db_.query("SELECT id FROM hidden_empty_inputs WHERE environment_id = ?", environment_id);
  if (!q->step()) return std::nullopt;
  return q->int64(0);
}

// Safe to repeat: an existing flag is left alone and its id is answered again, which is why the id
// is read back and not taken from the insert.
std::int64_t InputRepository::hide_empty(std::int64_t environment_id) {
  db_.run(
      "INSERT INTO hidden_empty_inputs (environment_id, created_at) VALUES (?, ?) "
      "ON CONFLICT (environment_id) DO NOTHING",
      environment_id, clock::now_seconds());
  return required(hidden_empty_flag(environment_id), "hidden empty fields flag");
}

std::optional<std::int64_t> InputRepository::hidden_empty_environment(std::int64_t flag_id) {
  auto q = db_.query("SELECT environment_id FROM hidden_empty_inputs WHERE id = ?", flag_id);
  if (!q->step()) return std::nullopt;
  return q->int64(0);
}

void InputRepository::show_empty(std::int64_t flag_id) {
  db_.run("DELETE FROM hidden_empty_inputs WHERE id = ?", flag_id);
}

// Ordered by the fields' own sort, not by when they became columns. The options are not filled in.
std::vector<Input> InputRepository::task_columns(std::int64_t environment_id) {
  std::vector<Input> list;
  auto q = db_.query(
      "SELECT i.id, i.enterprise_id, i.environment_id, i.name, i.type, i.sort, i.hide, "
      "i.view_option, i.relation_environment_id FROM input_task_columns t "
      "JOIN inputs i ON i.id = t.input_card_id WHERE t.environment_id = ? ORDER BY i.sort, i.id",
      environment_id);
  while (q->step()) list.push_back(input_row(*q));
  return list;
}

// Adding a column twice keeps the first row and its time.
void InputRepository::add_task_column(std::int64_t environment_id, std::int64_t input_id) {
  db_.run(
      "INSERT INTO input_task_columns (environment_id, input_card_id, created_at) "
      "VALUES (?, ?, ?) ON CONFLICT (environment_id, input_card_id) DO NOTHING",
      environment_id, input_id, clock::now_seconds());
}

void InputRepository::remove_task_column(std::int64_t environment_id, std::int64_t input_id) {
  db_.run("DELETE FROM input_task_columns WHERE environment_id = ? AND input_card_id = ?",
          environment_id, input_id);
}

}  // namespace vorn::store
