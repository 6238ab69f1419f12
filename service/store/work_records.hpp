#pragma once
// The records of the work model as the store reads them. Times are seconds since the epoch;
// card dates are the texts the client wrote ("yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::store {

// A user as board records embed them.
struct BoardUser {
  std::int64_t id = 0;
  std::string name;
  std::string email;
  std::optional<std::string> profile_photo_path;
  std::optional<std::string> color;
};

// Rights in one environment, by rank: a minimum-right check compares these values.
enum class EnvironmentRole { kView = 0, kComment = 1, kEdit = 2, kCompleteAccess = 3, kOwner = 4 };

std::string_view environment_role_name(EnvironmentRole role);
// Trimmed and lower-cased before lookup; nothing for an unknown value.
std::optional<EnvironmentRole> parse_environment_role(std::string_view text);

struct Folder {
  std::int64_t id = 0;
  std::int64_t enterprise_id = 0;
  std::optional<std::int64_t> parent_id;
  std::string name;
  std::string emoji;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

struct Environment {
  std::int64_t id = 0;
  std::string uuid;
  std::int64_t enterprise_id = 0;
  std::optional<std::int64_t> folder_id;
  std::optional<std::int64_t> user_id;
  std::string name;
  std::string photo;
  std::string color;
  std::string permission = "public";  // "public" or "private"
  bool only_member = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::int64_t> deleted_at;

  bool is_private() const { return permission == "private"; }
};

struct EnvironmentMember {
  std::int64_t id = 0;
  std::int64_t environment_id = 0;
  EnvironmentRole role = EnvironmentRole::kView;
  BoardUser user;
};

struct FieldVisibility {
  std::string field;
  std::string view_option;
};

struct ViewPipeline {
  std::int64_t id = 0;
  std::int64_t environment_id = 0;
  std::int64_t user_id = 0;
  int all_view_id = 1;
};

struct Pipeline {
  std::int64_t id = 0;
  std::int64_t enterprise_id = 0;
  std::int64_t environment_id = 0;
  std::string name;
  std::string color;
  std::optional<std::string> photo;
  double sort = 0;
  bool hide = false;
  bool only_responsable_card = false;
  std::optional<std::string> column_order;  // JSON list of column ids
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::int64_t> deleted_at;  // in the trash
};

struct Label {
  std::int64_t id = 0;
  std::int64_t environment_id = 0;
  std::string name;
  std::string color;
  double sort = 0;
};

struct LabelAssociation {
  std::int64_t id = 0;
  std::int64_t card_id = 0;
  Label label;
};

struct ResponsibleLink {
  std::int64_t id = 0;
  std::int64_t card_id = 0;
  BoardUser user;
};

struct OptionSelect {
  std::int64_t id = 0;
  std::int64_t input_card_id = 0;
  std::string content;
  std::string color;
};

struct Input {
  std::int64_t id = 0;
  std::int64_t enterprise_id = 0;
  std::int64_t environment_id = 0;
  std::string name;
  std::string type;
  double sort = 0;
  bool hide = false;
  std::string view_option = "BOTH";
  std::optional<std::int64_t> relation_environment_id;
  std::vector<OptionSelect> option_selects;
};

struct InputFile {
  std::int64_t id = 0;
  std::int64_t card_id = 0;
  std::int64_t input_card_id = 0;
  std::optional<std::int64_t> content_inputs_id;
  std::string path;
  std::string name;
  std::string extension;
  std::int64_t file_size_bytes = 0;
};

// The stored value of one custom field on one card.
struct ContentInput {
  std::int64_t id = 0;
  std::int64_t card_id = 0;
  std::int64_t input_card_id = 0;
  std::optional<std::string> content;
  std::optional<OptionSelect> option_select;
  std::optional<std::int64_t> relation_card_id;
  std::optional<std::int64_t> relation_environment_id;
  std::optional<std::string> relation_card_title;
  // Set when the reply's reader may not read the related card: no title, no environment.
  bool relation_restricted = false;
  std::vector<InputFile> files;
};

struct CommentAttachment {
  std::int64_t id = 0;
  std::string url;
  std::string original_name;
  std::string mime_type;
  std::string kind;  // "image", "video" or "file"
  std::int64_t size = 0;
  std::optional<std::int64_t> upload_file_id;  // the stored file, when the service holds it
};

// A member a comment mentions; no user id is the mention of everyone ("all").
struct CommentMention {
  std::optional<std::int64_t> user_id;
  std::string name;
};

struct Comment {
  std::int64_t id = 0;
  std::int64_t card_id = 0;
  std::int64_t enterprise_id = 0;
  std::string comment;
  std::optional<BoardUser> user;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::vector<CommentAttachment> attachments;
  std::vector<CommentMention> mentions;
};

struct CardNote {
  std::int64_t id = 0;
  std::string uuid;
  std::int64_t enterprise_id = 0;
  std::int64_t user_id = 0;
  std::optional<std::int64_t> card_id;
  std::optional<std::int64_t> folder_note_id;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::string info;
  std::optional<std::string> tag;
  std::string status = "Ativa";
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

struct Card {
  std::int64_t id = 0;
  std::string uuid;
  std::int64_t enterprise_id = 0;
  std::optional<std::int64_t> user_id;
  std::optional<std::int64_t> parent_card_id;
  std::optional<std::string> parent_uuid;
  std::optional<std::int64_t> pipeline_id;
  bool checklist = false;
  bool is_private = false;
  std::string title;
  std::optional<std::string> description;
  std::string content;
  std::optional<std::string> annotation;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> priority;
  std::optional<std::string> date;
  std::optional<std::string> due_date;
  std::optional<std::string> start_date;
  std::optional<std::string> end_date;
  std::optional<std::string> date_conclusion;
  std::optional<std::string> progress;
  double sort = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t status_changed_at = 0;
  std::optional<std::int64_t> deleted_at;
};

// A card's placement as the card's own `card_pivots` list shows it.
struct PlacementSummary {
  std::int64_t id = 0;
  std::int64_t environment_id = 0;
  std::string environment_uuid;
  std::string environment_name;
  std::optional<std::int64_t> folder_id;
  std::optional<std::string> folder_name;
  std::int64_t pipeline_id = 0;
  std::string pipeline_name;
  std::string pipeline_color;
  std::int64_t default_environment = 0;
};

// What hangs from a card in the answers that carry the whole record.
struct CardDetails {
  std::vector<ResponsibleLink> responsables;
  std::vector<LabelAssociation> labels;
  std::vector<ContentInput> inputs;
  std::vector<PlacementSummary> placements;
  std::int64_t subtasks_pending = 0;
  std::int64_t checklist_pending = 0;
  std::int64_t checklist_total = 0;
  std::int64_t notes_count = 0;
  std::int64_t comments_count = 0;
};

// Who may read a card is decided by its top-level card (the card itself when it has no parent).
struct ReadingPlaces {
  std::int64_t enterprise_id = 0;
  bool is_private = false;
  std::optional<std::int64_t> owner_id;
  std::vector<std::int64_t> environment_ids;  // where the top-level card is placed
  // Of those, the placements in columns that show members only their own cards, where the reader
  // is responsible neither for the card nor for its top-level card.
  std::vector<std::int64_t> others_only_environment_ids;
};

// One item of a column: a placement with its card.
struct CardPivot {
  std::int64_t id = 0;
  std::int64_t card_id = 0;
  std::int64_t environment_id = 0;
  std::int64_t pipeline_id = 0;
  std::int64_t default_environment = 0;
  double sort_card = 0;
};

struct HistoryEntry {
  std::int64_t id = 0;
  std::int64_t card_id = 0;
  std::string type;
  std::string field;
  std::optional<std::string> old_value;
  std::optional<std::string> new_value;
  std::string field_label;
  std::string description;
  std::string params;  // JSON object text
  std::optional<BoardUser> user;
  std::int64_t created_at = 0;
  // A relation field's line: the related cards whose titles the values are, and whether the
  // reply's reader is kept from each value (they may not read that card).
  std::optional<std::int64_t> old_relation_card_id;
  std::optional<std::int64_t> new_relation_card_id;
  bool old_value_restricted = false;
  bool new_value_restricted = false;
};

}  // namespace vorn::store
