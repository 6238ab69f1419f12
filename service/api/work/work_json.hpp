#pragma once
// The records of the work model as the client receives them, shared by every family that answers
// them. Field names are the wire's own (`responsable`, `card_painel_size`, ...).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "store/work_records.hpp"

namespace vorn::api {

// "#RRGGBB" for a letter of the avatar and column colour table; "#D1D5DB" for anything else.
std::string letter_color(std::string_view text);

nlohmann::json board_user_json(const store::BoardUser& user);
nlohmann::json folder_json(const store::Folder& folder);

// How one user sees an environment; empty parts are left out of the record.
struct EnvironmentView {
  std::optional<store::EnvironmentRole> role;  // the user's right; none for an outsider
  std::optional<std::string> card_painel_size;
  bool is_favorite = false;
  std::optional<std::int64_t> total_cards;
  std::optional<nlohmann::json> fields;      // native and custom field visibility
  std::optional<nlohmann::json> breadcrumb;  // folder path
  std::vector<store::FieldVisibility> fields_visibility;
};
nlohmann::json environment_json(const store::Environment& environment,
                                const EnvironmentView& view = {});
// Only what identifies it: for listeners who may not see the rest.
nlohmann::json environment_reference_json(const store::Environment& environment);

nlohmann::json pipeline_json(const store::Pipeline& pipeline);
nlohmann::json label_json(const store::Label& label);
nlohmann::json label_association_json(const store::LabelAssociation& association);
nlohmann::json responsible_json(const store::ResponsibleLink& link);
nlohmann::json option_select_json(const store::OptionSelect& option);
nlohmann::json input_json(const store::Input& input);
nlohmann::json input_file_json(const store::InputFile& file);
nlohmann::json content_input_json(const store::ContentInput& value);
// One custom field as a card shows it: the definition with the card's value, if any.
nlohmann::json input_value_json(const store::Input& input,
                                const std::optional<store::ContentInput>& value);
nlohmann::json comment_attachment_json(const store::CommentAttachment& attachment);
nlohmann::json comment_json(const store::Comment& comment);
nlohmann::json card_note_json(const store::CardNote& note);
nlohmann::json placement_json(const store::PlacementSummary& placement);
// The card; with details, also its related lists and counters.
nlohmann::json card_json(const store::Card& card, const store::CardDetails* details = nullptr);
// A card as the board's card face shows it: identity, title, description, priority, dates and
// status, responsible users, labels, the custom field values it holds (each with its definition,
// found in `inputs`) and the counters. The body, contact fields and placements are the detail's.
nlohmann::json card_face_json(const store::Card& card, const store::CardDetails& face,
                              const std::vector<store::Input>& inputs);
nlohmann::json checklist_item_json(const store::Card& item,
                                   const std::vector<store::ResponsibleLink>& responsables = {});
nlohmann::json card_pivot_json(const store::CardPivot& pivot, nlohmann::json card);
nlohmann::json history_entry_json(const store::HistoryEntry& entry);

}  // namespace vorn::api
