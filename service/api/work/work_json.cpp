/*
 * Converts store records into the JSON objects sent to clients. The functions keep no state and
 * nest in one another: users go into responsible links, options into field definitions and values,
 * and all of these into the card, which card_json builds in full and card_face_json cuts down for
 * the board. An unset optional field of a record is normally written as null so that the key stays
 * present, flags from the store are mostly written as 0 or 1, and times pass through
 * clock::iso8601. Members added only under a condition, such as the restricted marks, are the
 * exception, and their absence carries meaning.
 */
#include "api/work/work_json.hpp"

#include <algorithm>
#include <cctype>

#include "core/time.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// Both branches are spelled as json so that the conditional has a single type; an empty string or
// a zero is still a value and is not turned into null.
template <typename T>
json nullable(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

// Only an unset time gives null. A stored 0 is a present value and is formatted like any other
// second count.
json nullable_time(const std::optional<std::int64_t>& seconds) {
  return seconds ? json(clock::iso8601(*seconds)) : json(nullptr);
}

// The first character of a name (a whole UTF-8 sequence), upper-cased when ASCII; "?" if none.
std::string first_letter(std::string_view name) {
  if (name.empty()) return "?";
  const auto lead = static_cast<unsigned char>(name[0]);
  // The lead byte tells how long the sequence is: 'A' (0x41) takes one byte, the 0xC3 that starts
  // "É" two, 0xE2 three and 0xF0 four. A name cut short inside its first character yields the
  // bytes that are left.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  std::string letter(name.substr(0, std::min(length, name.size())));
  // toupper works on single bytes, so only a one-byte letter is changed: "ana" gives "A", while
  // "élise" keeps its small "é".
  if (length == 1)
    letter[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  return letter;
}

}  // namespace

std::string letter_color(std::string_view text) {
  if (text.empty()) return "#D1D5DB";
  // The cast matters because toupper is undefined for a negative char, which a non-ASCII byte can
  // be. Case is ignored, and only the first byte is looked at, so "Élise" falls to the default
  // grey, as do digits and the "?" of an empty name.
  switch (std::toupper(static_cast<unsigned char>(text[0]))) {
    case 'A':
      return "#3B82F6";
    case 'B':
    case 'I':
      return "#10B981";
    case 'C':
      return "#6366F1";
    case 'E':
    case 'J':
      return "#F59E0B";
    case 'F':
      return "#EC4899";
    case 'G':
      return "#14B8A6";
    case 'H':
      return "#EF4444";
    case 'K':
      return "#F43F5E";
    case 'L':
      return "#84CC16";
    case 'M':
      return "#06B6D4";
    case 'N':
      return "#D946EF";
    case 'O':
    case 'D':
      return "#8B5CF6";
    case 'P':
      return "#0EA5E9";
    case 'Q':
      return "#F97316";
    case 'R':
      return "#60A5FA";
    case 'S':
      return "#4ADE80";
    case 'T':
      return "#818CF8";
    case 'U':
      return "#A78BFA";
    case 'V':
      return "#FBBF24";
    case 'W':
      return "#F472B6";
    case 'X':
      return "#2DD4BF";
    case 'Y':
      return "#FB7185";
    case 'Z':
      return "#34D399";
    default:
      return "#D1D5DB";
  }
}

// The photo goes out under two keys with the same value. A colour set on the user wins; otherwise
// it follows from the initial, so "ana" without a colour gets letter "A" and #3B82F6, and an empty
// name gets "?" and #D1D5DB.
json board_user_json(const store::BoardUser& u) {
  const std::string letter = first_letter(u.name);
  const std::string color = u.color.value_or(letter_color(letter));
  return {{"id", u.id},
          {"name", u.name},
          {"email", u.email},
          {"profile_photo_path", nullable(u.profile_photo_path)},
          {"photo", nullable(u.profile_photo_path)},
          {"color_icon_enterprise", {{"color", color}, {"letter", letter}}},
          {"icon", {{"color", color}}}};
}

json folder_json(const store::Folder& f) {
  return {{"id", f.id},
          {"enterprise_id", f.enterprise_id},
          {"parent_id", nullable(f.parent_id)},
          {"name", f.name},
          {"emoji", f.emoji},
          {"created_at", clock::iso8601(f.created_at)},
          {"updated_at", clock::iso8601(f.updated_at)}};
}

// Joins the stored environment with one user's view of it. The default view, with nothing filled
// in, still gives a complete record: not a favourite, no permission object, panel size "sidebar".
json environment_json(const store::Environment& e, const EnvironmentView& view) {
  json record = {{"id", e.id},
                 {"uuid", e.uuid},
                 {"enterprise_id", e.enterprise_id},
                 {"name", e.name},
                 {"photo", e.photo},
                 {"color", e.color},
                 {"folder_id", nullable(e.folder_id)},
                 {"user_id", nullable(e.user_id)},
                 {"permission", e.permission},
                 {"only_member", e.only_member ? 1 : 0},
                 {"is_favorite", view.is_favorite},
                 {"created_at", clock::iso8601(e.created_at)},
                 {"updated_at", clock::iso8601(e.updated_at)},
                 {"deleted_at", nullable_time(e.deleted_at)}};
  // The size is resolved once because up to three places below repeat it, and they have to agree.
  const std::string size = view.card_painel_size.value_or("sidebar");
  record["card_painel_size"] = size;
  record["user_preferences"] = {{"card_painel_size", size}};
  // Without a role the whole permission object is null, but the size remains readable at the top
  // level and under user_preferences.
  record["user_permission"] =
      view.role ? json{{"role_environment", std::string(store::environment_role_name(*view.role))},
                       {"card_painel_size", size}}
                : json(nullptr);
  // The count goes out under two names. Without one, both keys are left out, so a client can tell
  // "not counted" from a count of 0.
  if (view.total_cards) {
    record["total_cards"] = *view.total_cards;
    record["cards_count"] = *view.total_cards;
  }
  if (view.fields) record["fields"] = *view.fields;
  if (view.breadcrumb) record["breadcrumb"] = *view.breadcrumb;
  // Starts as an array so that an empty list is written as [] and not as null.
  json visibility = json::array();
  for (const auto& v : view.fields_visibility)
    visibility.push_back({{"field", v.field}, {"view_option", v.view_option}});
  record["fields_visibility"] = visibility;
  return record;
}

json environment_reference_json(const store::Environment& e) {
  return {{"id", e.id}, {"uuid", e.uuid}, {"enterprise_id", e.enterprise_id}};
}

// face_text::column_item writes this same record directly as text, and its test compares the two
// byte for byte, so a change to the members here has to be made there as well.
json pipeline_json(const store::Pipeline& p) {
  json column_order = nullptr;
  if (p.column_order) {
    // With exceptions turned off, text that is not JSON gives a discarded value, which is not an
    // array. "[3,1,2]" therefore becomes a list, while "not a list", or valid JSON such as an
    // object, leaves column_order null instead of failing the whole reply.
    json parsed = json::parse(*p.column_order, nullptr, false);
    if (parsed.is_array()) column_order = std::move(parsed);
  }
  return {{"id", p.id},
          {"name", p.name},
          {"sort", p.sort},
          {"color", p.color},
          {"photo", nullable(p.photo)},
          {"hide", p.hide ? 1 : 0},
          {"only_responsable_card", p.only_responsable_card ? 1 : 0},
          {"enterprise_id", p.enterprise_id},
          {"environment_id", p.environment_id},
          {"column_order", column_order},
          {"created_at", clock::iso8601(p.created_at)},
          {"updated_at", clock::iso8601(p.updated_at)}};
}

json label_json(const store::Label& l) {
  return {{"id", l.id},
          {"name", l.name},
          {"color", l.color},
          {"sort", l.sort},
          {"environment_id", l.environment_id}};
}

// "id" is the association's own id and label_card_id the label's; the two come from different
// records and must not be swapped.
json label_association_json(const store::LabelAssociation& a) {
  return {{"id", a.id},
          {"card_id", a.card_id},
          {"label_card_id", a.label.id},
          {"label_card", label_json(a.label)}};
}

// As with labels, "id" names the link, not the person; the person's id is user_id. The name is
// given at the top level and again inside "user".
json responsible_json(const store::ResponsibleLink& r) {
  return {{"id", r.id},
          {"card_id", r.card_id},
          {"user_id", r.user.id},
          {"name", r.user.name},
          {"user", board_user_json(r.user)}};
}

json option_select_json(const store::OptionSelect& o) {
  return {
      {"id", o.id}, {"content", o.content}, {"color", o.color}, {"input_card_id", o.input_card_id}};
}

// option_selects is an array even for a field without options, so a reader can loop over it
// without checking.
json input_json(const store::Input& i) {
  json options = json::array();
  for (const auto& o : i.option_selects) options.push_back(option_select_json(o));
  return {{"id", i.id},
          {"name", i.name},
          {"type", i.type},
          {"sort", i.sort},
          {"hide", i.hide ? 1 : 0},
          {"view_option", i.view_option},
          {"option_selects", options},
          {"relation_environment_id", nullable(i.relation_environment_id)},
          {"enterprise_id", i.enterprise_id},
          {"environment_id", i.environment_id}};
}

json input_file_json(const store::InputFile& f) {
  return {{"id", f.id},
          {"path", f.path},
          {"name", f.name},
          {"extension", f.extension},
          {"file_size_bytes", f.file_size_bytes},
          {"input_card_id", f.input_card_id},
          {"content_inputs_id", nullable(f.content_inputs_id)}};
}

json content_input_json(const store::ContentInput& v) {
  json files = json::array();
  for (const auto& f : v.files) files.push_back(input_file_json(f));
  // The related card gets its id and title object only when a relation is set and not restricted.
  // A restricted relation keeps relation_card_id but has a null relation_card.
  const bool named = v.relation_card_id && !v.relation_restricted;
  json record = {
      {"id", v.id},
      {"card_id", v.card_id},
      {"input_card_id", v.input_card_id},
      {"content", nullable(v.content)},
      {"option_select_id", v.option_select ? json(v.option_select->id) : json(nullptr)},
      {"option_select", v.option_select ? option_select_json(*v.option_select) : json(nullptr)},
      {"relation_card_id", nullable(v.relation_card_id)},
      {"relation_environment_id", nullable(v.relation_environment_id)},
      {"relation_card",
       named ? json{{"id", *v.relation_card_id}, {"title", v.relation_card_title.value_or("")}}
             : json(nullptr)},
      {"files", files}};
  // Written only when true; for other values the key is absent, not false.
  if (v.relation_restricted) record["relation_restricted"] = true;
  return record;
}

// Flattens a field's definition and its value into one record with the same basic keys whether or
// not the card holds a value. An option is taken first, then a relation, then the plain content,
// so content is not used for "value" when either of the others is set.
json input_value_json(const store::Input& input, const std::optional<store::ContentInput>& value) {
  // The value as text: the option's text for a select, the related card's title for a relation.
  json shown = nullptr;
  json color = nullptr;
  if (value) {
    if (value->option_select) {
      shown = value->option_select->content;
      color = value->option_select->color;
    } else if (value->relation_card_id) {
      // A restricted relation leaves "value" null. An unrestricted one whose title is missing
      // gives an empty string, so the two cases stay apart.
      if (!value->relation_restricted) shown = value->relation_card_title.value_or("");
    } else {
      // Plain content brings no colour with it; only an option sets one.
      shown = nullable(value->content);
    }
  }
  json record = {{"input_card_id", input.id},
                 {"name", input.name},
                 {"type", input.type},
                 {"sort", input.sort},
                 {"hide", input.hide ? 1 : 0},
                 {"view_option", input.view_option},
                 {"input", input_json(input)},
                 {"value", shown},
                 {"color", color},
                 {"content_id", value ? json(value->id) : json(nullptr)}};
  // Built once and then copied key by key, so the value's own "id" and "card_id" stay out of the
  // merged record; its id appears as content_id.
  const json stored = value ? content_input_json(*value) : json(nullptr);
  for (const char* key : {"content", "option_select_id", "option_select", "relation_card_id",
                          "relation_environment_id", "relation_card", "files"}) {
    // stored is const, and indexing a const json by a key it lacks is undefined. Each key in the
    // list above must therefore be one that content_input_json writes unconditionally. The
    // string_view is there to compare text, since == on two char pointers compares addresses.
    // Without a value, "files" is [] and the others are null.
    record[key] =
        value ? stored[key] : (std::string_view(key) == "files" ? json::array() : json(nullptr));
  }
  if (value && value->relation_restricted) record["relation_restricted"] = true;
  return record;
}

json comment_attachment_json(const store::CommentAttachment& a) {
  return {{"id", a.id},
          {"url", a.url},
          {"original_name", a.original_name},
          {"mime_type", a.mime_type},
          {"kind", a.kind},
          {"size", a.size}};
}

// A comment without a user is still written: name_user becomes an empty string, while user_id,
// user and the photo become null.
json comment_json(const store::Comment& c) {
  json attachments = json::array();
  for (const auto& a : c.attachments) attachments.push_back(comment_attachment_json(a));
  json mentions = json::array();
  // A mention without a user id stands for everyone and carries the text "all" in user_id, so that
  // member is either a number or a string.
  for (const auto& m : c.mentions)
    mentions.push_back(
        {{"user_id", m.user_id ? json(*m.user_id) : json("all")}, {"value", m.name}});
  return {{"id", c.id},
          {"comment", c.comment},
          {"name_user", c.user ? json(c.user->name) : json("")},
          {"user_id", c.user ? json(c.user->id) : json(nullptr)},
          {"user", c.user ? board_user_json(*c.user) : json(nullptr)},
          {"profile_photo_path", c.user ? nullable(c.user->profile_photo_path) : json(nullptr)},
          {"card_id", c.card_id},
          {"enterprise_id", c.enterprise_id},
          {"created_at", clock::iso8601(c.created_at)},
          {"updated_at", clock::iso8601(c.updated_at)},
          {"attachments", attachments},
          {"mentions", mentions}};
}

json card_note_json(const store::CardNote& n) {
  return {{"id", n.id},
          {"uuid", n.uuid},
          {"title", nullable(n.title)},
          {"description", nullable(n.description)},
          {"info", n.info},
          {"tag", nullable(n.tag)},
          {"status", n.status},
          {"card_id", nullable(n.card_id)},
          {"user_id", n.user_id},
          {"enterprise_id", n.enterprise_id},
          {"folder_note_id", nullable(n.folder_note_id)},
          {"created_at", clock::iso8601(n.created_at)},
          {"updated_at", clock::iso8601(n.updated_at)}};
}

// Environment and column are named both by id and by a small nested object. The folder object
// depends on folder_id alone; a folder whose name is missing gets an empty name.
json placement_json(const store::PlacementSummary& p) {
  return {
      {"id", p.id},
      {"environment_id", p.environment_id},
      {"environment",
       {{"id", p.environment_id},
        {"uuid", p.environment_uuid},
        {"name", p.environment_name},
        {"folder_id", nullable(p.folder_id)},
        {"folder", p.folder_id ? json{{"id", *p.folder_id}, {"name", p.folder_name.value_or("")}}
                               : json(nullptr)}}},
      {"pipeline_id", p.pipeline_id},
      {"column", {{"id", p.pipeline_id}, {"name", p.pipeline_name}, {"color", p.pipeline_color}}},
      {"default_environment", p.default_environment}};
}

// With no details the record ends at the card's own fields, and the lists and counters are absent,
// not empty. The parent object depends only on parent_card_id, so a parent without a uuid shows
// "".
json card_json(const store::Card& c, const store::CardDetails* d) {
  json record = {{"id", c.id},
                 {"uuid", c.uuid},
                 {"enterprise_id", c.enterprise_id},
                 {"title", c.title},
                 {"description", nullable(c.description)},
                 {"content", c.content},
                 {"annotation", nullable(c.annotation)},
                 {"email", nullable(c.email)},
                 {"phone", nullable(c.phone)},
                 {"user_id", nullable(c.user_id)},
                 {"pipeline_id", nullable(c.pipeline_id)},
                 {"parent_card_id", nullable(c.parent_card_id)},
                 {"parent", c.parent_card_id ? json{{"id", *c.parent_card_id},
                                                    {"uuid", c.parent_uuid.value_or("")}}
                                             : json(nullptr)},
                 {"checklist", c.checklist ? 1 : 0},
                 {"private", c.is_private ? 1 : 0},
                 {"priority", nullable(c.priority)},
                 {"date", nullable(c.date)},
                 {"due_date", nullable(c.due_date)},
                 {"start_date", nullable(c.start_date)},
                 {"end_date", nullable(c.end_date)},
                 {"date_conclusion", nullable(c.date_conclusion)},
                 {"progress", nullable(c.progress)},
                 {"sort", c.sort},
                 {"created_at", clock::iso8601(c.created_at)},
                 {"updated_at", clock::iso8601(c.updated_at)},
                 {"status_changed_at", clock::iso8601(c.status_changed_at)}};
  if (!d) return record;
  json responsables = json::array();
  for (const auto& r : d->responsables) responsables.push_back(responsible_json(r));
  json labels = json::array();
  for (const auto& l : d->labels) labels.push_back(label_association_json(l));
  json inputs = json::array();
  for (const auto& v : d->inputs) inputs.push_back(content_input_json(v));
  json placements = json::array();
  for (const auto& p : d->placements) placements.push_back(placement_json(p));
  record["responsable"] = responsables;
  // The labels, and the placements further down, each go out under two keys with the same content;
  // changing one list means changing its twin.
  record["label_cards_active"] = labels;
  record["label_cards"] = labels;
  record["inputs"] = inputs;
  record["subtasks_count"] = d->subtasks_pending;
  record["checklist_subtasks_count"] = d->checklist_pending;
  record["notes_count"] = d->notes_count;
  record["comments_count"] = d->comments_count;
  // Details hold pending and total, so done is their difference: 4 items with 1 pending give done
  // 3. This expects pending not to exceed total.
  record["checklist_summary"] = {{"done", d->checklist_total - d->checklist_pending},
                                 {"total", d->checklist_total}};
  record["card_pivots"] = placements;
  record["card_pivots_filtered"] = placements;
  return record;
}

json card_face_json(const store::Card& c, const store::CardDetails& face,
                    const std::vector<store::Input>& inputs) {
  // Starts from the complete card and takes members away, so a member newly added to card_json
  // also shows on the face unless it is listed below. face_text::placement_item has to write the
  // same result, which its test checks.
  json record = card_json(c, &face);
  // label_cards goes because label_cards_active holds the same list and stays. Erasing a key that
  // is absent does nothing.
  for (const char* detail_only : {"content", "annotation", "email", "phone", "start_date",
                                  "end_date", "card_pivots", "card_pivots_filtered", "label_cards"})
    record.erase(detail_only);
  json values = json::array();
  // The values keep the order of face.inputs, not that of the definitions. A value whose
  // definition is not in inputs is skipped: with definitions 3 and 4, a value for field 99 does
  // not appear.
  for (const auto& value : face.inputs) {
    const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const store::Input& i) {
      return i.id == value.input_card_id;
    });
    if (input != inputs.end()) values.push_back(input_value_json(*input, value));
  }
  // Replaces the bare values card_json put under this key with the ones that carry their
  // definitions.
  record["inputs"] = std::move(values);
  return record;
}

// A reduced card for checklist rows. "checklist" is the constant 1 and does not read the item's
// own flag, so callers should pass only cards that are checklist items.
json checklist_item_json(const store::Card& item,
                         const std::vector<store::ResponsibleLink>& responsables) {
  json links = json::array();
  for (const auto& r : responsables) links.push_back(responsible_json(r));
  return {{"id", item.id},
          {"uuid", item.uuid},
          {"title", item.title},
          {"date_conclusion", nullable(item.date_conclusion)},
          {"user_id", nullable(item.user_id)},
          {"parent_card_id", nullable(item.parent_card_id)},
          {"checklist", 1},
          {"responsable", links},
          {"sort", item.sort}};
}

// The placement's id goes out twice, as id and card_pivot_id. The card is taken by value and moved
// in, so a caller handing over a temporary avoids copying the tree.
json card_pivot_json(const store::CardPivot& p, json card) {
  return {{"id", p.id},
          {"card_pivot_id", p.id},
          {"card_id", p.card_id},
          {"pipeline_id", p.pipeline_id},
          {"environment_id", p.environment_id},
          {"default_environment", p.default_environment},
          {"sort_card", p.sort_card},
          {"card", std::move(card)}};
}

json history_entry_json(const store::HistoryEntry& h) {
  json params = json::parse(h.params, nullptr, false);
  // Unparsable params, or params that are JSON but not an object, become {}. The assignments below
  // need this, since writing by key into an array or a string throws.
  if (!params.is_object()) params = json::object();
  // The live event's carrier of the change; the stored columns win over what params hold.
  params["field"] = h.field;
  params["old_value"] = nullable(h.old_value);
  params["new_value"] = nullable(h.new_value);
  json user = nullptr;
  if (h.user) {
    // Goes through the board's user record so that the letter and colour in the history match
    // those on the board. u is const, so the keys read from it below must exist there.
    const json u = board_user_json(*h.user);
    user = {{"id", h.user->id},
            {"name", h.user->name},
            {"photo", u["photo"]},
            {"letter", u["color_icon_enterprise"]["letter"]},
            {"color", u["color_icon_enterprise"]["color"]}};
  }
  // The change appears at the top level, under "changes" and inside "params". The three copies
  // come from the same stored columns and have to stay equal.
  json entry = {{"id", h.id},
                {"history_id", h.id},
                {"card_id", h.card_id},
                {"type", h.type},
                {"field", h.field},
                {"old_value", nullable(h.old_value)},
                {"new_value", nullable(h.new_value)},
                {"field_label", h.field_label},
                {"changes",
                 {{"field", h.field},
                  {"old_value", nullable(h.old_value)},
                  {"new_value", nullable(h.new_value)},
                  {"field_label", h.field_label}}},
                {"params", params},
                {"description", h.description},
                {"user", user},
                {"created_at", clock::iso8601(h.created_at)}};
  // These marks are present only when true, as with a restricted relation.
  if (h.old_value_restricted) entry["old_value_restricted"] = true;
  if (h.new_value_restricted) entry["new_value_restricted"] = true;
  return entry;
}

}  // namespace vorn::api
