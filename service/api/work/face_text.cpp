/*
 * Appends JSON text for card placements to a caller's string without first building a json tree of
 * the whole record. Small writers handle commas, strings, numbers and nulls; placement_item calls
 * them in a fixed key order, and object_with merges ready JSON text into an existing object.
 * Nested records such as labels and responsibles are still built by the work_json functions and
 * dumped one at a time.
 */
#include "api/work/face_text.hpp"

#include <algorithm>
#include <charconv>

#include "api/work/work_json.hpp"
#include "core/time.hpp"

namespace vorn::api::face_text {
namespace {

using nlohmann::json;

// Invalid UTF-8 is replaced here, because the library's default handler throws on it.
void dump(std::string& out, const json& value) {
  out += value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// `"key":`; keys are the code's own and need no escape.
void key(std::string& out, std::string_view name, bool first = false) {
  if (!first) out += ',';
  out += '"';
  out += name;
  out += "\":";
}

void optional_string(std::string& out, const std::optional<std::string>& text) {
  if (text)
    string(out, *text);
  else
    out += "null";
}

void optional_number(std::string& out, const std::optional<std::int64_t>& n) {
  if (n)
    number(out, *n);
  else
    out += "null";
}

template <typename T, typename ToJson>
void list(std::string& out, const std::vector<T>& items, ToJson to_json) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    dump(out, to_json(items[i]));
  }
  out += ']';
}

}  // namespace

void string(std::string& out, std::string_view text) {
  // Text beyond ASCII goes through the library, which checks (and mends) its UTF-8.
  for (const char c : text) {
    // The scan runs before anything is appended, so switching to the library leaves no
    // half-written string in out. The cast matters where char is signed: byte 0xC3 would be
    // negative and miss the test.
    if (static_cast<unsigned char>(c) >= 0x80) {
      dump(out, json(text));
      return;
    }
  }
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void number(std::string& out, std::int64_t value) {
  // The longest value, the 64-bit minimum, takes 20 characters with its sign, so the buffer cannot
  // run out and error needs no check.
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

// Doubles are left to the library so that digits and exponents match its own; 0.0 stays 0.0 and
// does not shorten to 0.
void real(std::string& out, double value) { dump(out, json(value)); }

void value(std::string& out, const json& v) { dump(out, v); }

// No sorting happens at run time: the order of the calls is the order of the output. A key added
// to card_face_json or card_pivot_json must be added here too, at its sorted place, or the two
// outputs differ.
void placement_item(std::string& out, const store::CardPivot& p, const store::Card& c,
                    const store::CardDetails& d, const std::vector<store::Input>& inputs) {
  // Keys in the order a std::map of them sorts ('_' before the letters).
  out += '{';
  key(out, "card", true);
  out += '{';
  key(out, "checklist", true);
  number(out, c.checklist ? 1 : 0);
  key(out, "checklist_subtasks_count");
  number(out, d.checklist_pending);
  key(out, "checklist_summary");
  out += "{\"done\":";
  // The details carry the total and the pending count, so 4 items with 1 pending give 3 done.
  number(out, d.checklist_total - d.checklist_pending);
  out += ",\"total\":";
  number(out, d.checklist_total);
  out += '}';
  key(out, "comments_count");
  number(out, d.comments_count);
  key(out, "created_at");
  string(out, clock::iso8601(c.created_at));
  key(out, "date");
  optional_string(out, c.date);
  key(out, "date_conclusion");
  optional_string(out, c.date_conclusion);
  key(out, "description");
  optional_string(out, c.description);
  key(out, "due_date");
  optional_string(out, c.due_date);
  key(out, "enterprise_id");
  number(out, c.enterprise_id);
  key(out, "id");
  number(out, c.id);
  key(out, "inputs");
  out += '[';
  bool first = true;
  for (const auto& v : d.inputs) {
    const auto input = std::find_if(inputs.begin(), inputs.end(),
                                    [&](const store::Input& i) { return i.id == v.input_card_id; });
    // A value whose input is not in the list is left out. The comma depends on first and not on a
    // loop position, since the skipped value may be the leading one.
    if (input == inputs.end()) continue;
    if (!first) out += ',';
    first = false;
    dump(out, input_value_json(*input, v));
  }
  out += ']';
  key(out, "label_cards_active");
  list(out, d.labels, label_association_json);
  key(out, "notes_count");
  number(out, d.notes_count);
  key(out, "parent");
  if (c.parent_card_id) {
    out += "{\"id\":";
    number(out, *c.parent_card_id);
    out += ",\"uuid\":";
    string(out, c.parent_uuid.value_or(""));
    out += '}';
  } else {
    out += "null";
  }
  key(out, "parent_card_id");
  optional_number(out, c.parent_card_id);
  key(out, "pipeline_id");
  optional_number(out, c.pipeline_id);
  key(out, "priority");
  optional_string(out, c.priority);
  key(out, "private");
  number(out, c.is_private ? 1 : 0);
  key(out, "progress");
  optional_string(out, c.progress);
  key(out, "responsable");
  list(out, d.responsables, responsible_json);
  key(out, "sort");
  real(out, c.sort);
  key(out, "status_changed_at");
  string(out, clock::iso8601(c.status_changed_at));
  key(out, "subtasks_count");
  number(out, d.subtasks_pending);
  key(out, "title");
  string(out, c.title);
  key(out, "updated_at");
  string(out, clock::iso8601(c.updated_at));
  key(out, "user_id");
  optional_number(out, c.user_id);
  key(out, "uuid");
  string(out, c.uuid);
  out += '}';
  key(out, "card_id");
  number(out, p.card_id);
  key(out, "card_pivot_id");
  number(out, p.id);
  key(out, "default_environment");
  number(out, p.default_environment);
  key(out, "environment_id");
  number(out, p.environment_id);
  key(out, "id");
  number(out, p.id);
  key(out, "pipeline_id");
  number(out, p.pipeline_id);
  key(out, "sort_card");
  real(out, p.sort_card);
  out += '}';
}

// Sorting extra lets one pass merge both key sequences, as base already iterates in key order. The
// keys of extra must be distinct and its values complete JSON, since the values are appended
// unchecked.
void object_with(std::string& out, const json& base,
                 std::vector<std::pair<std::string, std::string>> extra) {
  std::sort(extra.begin(), extra.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  out += '{';
  bool first = true;
  auto member = [&](const std::string& name) {
    if (!first) out += ',';
    first = false;
    string(out, name);
    out += ':';
  };
  auto next = extra.begin();
  // Writes the waiting extra members that sort before name, or all that remain when name is null.
  auto flush_before = [&](const std::string* name) {
    for (; next != extra.end() && (!name || next->first < *name); ++next) {
      member(next->first);
      out += next->second;
    }
  };
  for (const auto& [name, v] : base.items()) {
    const std::string k = name;
    flush_before(&k);
    // The extra member stays in line and is written by the next flush: when name is replaced in
    // hide, id, name, sort, it comes out just before sort.
    if (next != extra.end() && next->first == k) continue;  // replaced by the extra member
    member(k);
    dump(out, v);
  }
  flush_before(nullptr);
  out += '}';
}

}  // namespace vorn::api::face_text
