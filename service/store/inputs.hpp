#pragma once
// Custom fields of environments: their definitions and options, the values cards hold, the files
// of file fields, and the per-environment settings (hide empty fields, subtask-list columns).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "store/work_records.hpp"

namespace vorn::store {

struct NewInput {
  std::int64_t enterprise_id = 0;
  std::int64_t environment_id = 0;
  std::string name;
  std::string type;
  double sort = 0;
  bool hide = false;
  std::optional<std::int64_t> relation_environment_id;
};

struct NewOption {
  std::string content;
  std::string color;
};

// A value to write: what stays null is cleared.
struct ValueWrite {
  std::optional<std::string> content;
  std::optional<std::int64_t> option_select_id;
  std::optional<std::int64_t> relation_card_id;
  std::optional<std::int64_t> relation_environment_id;
};

// A file uploaded for a file field, waiting to be registered on a card.
struct PendingUpload {
  std::string stored_name;
  std::int64_t user_id = 0;
  std::int64_t enterprise_id = 0;
  std::string name;
  std::int64_t size = 0;
};

// A card a relation may point at, with where it is shown.
struct RelationTarget {
  std::int64_t card_id = 0;
  std::string uuid;
  std::string title;
  Environment environment;  // id, name, photo and colour
  Pipeline pipeline;        // id, name, photo and colour
};

class InputRepository {
 public:
  explicit InputRepository(Connection& connection) : db_(connection) {}

  // Definitions.
  Input create(const NewInput& input, const std::vector<NewOption>& options);
  std::optional<Input> by_id(std::int64_t id);
  // Definitions by id, without their options.
  std::vector<Input> by_ids(const std::vector<std::int64_t>& ids);
  void update(const Input& input);
  void set_visibility(std::int64_t id, bool hide, const std::string& view_option);
  // Removes the field with its options, values and files; answers the stored names of its files.
  std::vector<std::string> remove(std::int64_t id);

  // Options.
  OptionSelect add_option(std::int64_t input_id, const NewOption& option);
  std::optional<OptionSelect> option(std::int64_t id);
  void update_option(const OptionSelect& option);
  void remove_option(std::int64_t id);

  // Values.
  std::optional<ContentInput> value(std::int64_t card_id, std::int64_t input_id);
  std::optional<ContentInput> value_by_id(std::int64_t id);
  ContentInput write_value(std::int64_t card_id, std::int64_t input_id, const ValueWrite& value);
  void remove_value(std::int64_t id);
  // Every value of a card with its files (a file field without a value record gets a holder).
  std::vector<ContentInput> values_of_card(std::int64_t card_id);
  std::vector<InputFile> files_of_card(std::int64_t card_id);

  // Files.
  InputFile add_file(const InputFile& file);
  std::optional<InputFile> file(std::int64_t id);
  void remove_file(std::int64_t id);
  void issue_upload(const PendingUpload& upload);
  // The upload, removed from the waiting list, when it was issued to `user_id` in the
  // organisation.
  std::optional<PendingUpload> take_upload(const std::string& stored_name, std::int64_t user_id,
                                           std::int64_t enterprise_id);
  // Whether any field file still points at the stored file.
  bool file_in_use(const std::string& stored_name);
  std::optional<InputFile> file_by_path(const std::string& stored_name);

  // The places searched for relation targets: environments, those of them whose columns that
  // show members only their own cards the reader sees whole, and the reader.
  struct RelationScope {
    std::vector<std::int64_t> environment_ids;
    std::vector<std::int64_t> whole_columns;
    std::int64_t reader_id = 0;
  };
  // Live top-level cards shown in live columns of the scope's environments whose title contains
  // `term`, by title; in a column that shows members only their own cards, only the reader's
  // (unless they see it whole). `total` receives their number.
  std::vector<RelationTarget> relation_targets(const RelationScope& scope, const std::string& term,
                                               std::int64_t offset, std::int64_t limit,
                                               std::int64_t& total);

  // Per-environment settings.
  std::optional<std::int64_t> hidden_empty_flag(std::int64_t environment_id);
  std::int64_t hide_empty(std::int64_t environment_id);
  // The environment of the flag record; nothing when unknown.
  std::optional<std::int64_t> hidden_empty_environment(std::int64_t flag_id);
  void show_empty(std::int64_t flag_id);
  std::vector<Input> task_columns(std::int64_t environment_id);
  void add_task_column(std::int64_t environment_id, std::int64_t input_id);
  void remove_task_column(std::int64_t environment_id, std::int64_t input_id);

 private:
  Connection& db_;
};

}  // namespace vorn::store
