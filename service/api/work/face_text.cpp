#include "api/work/face_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "api/work/work_json.hpp"
#include "core/time.hpp"

namespace vorn::api::face_text {

using namespace std::string_view_literals;

namespace {

using nlohmann::json;

void dump(std::string& out, const json& value) {
  out += value.dump(-1, ' ', false, json::error_handler_t::replace);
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

// A stored time as the records write it; the text needs no escape.
void timestamp(std::string& out, std::int64_t seconds) {
  out += '"';
  clock::append_iso8601(out, seconds);
  out += '"';
}

// Strictly well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF): the
// text the library copies through unchanged.
bool well_formed_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  auto continuation = [&](const unsigned char* at, unsigned char low = 0x80,
                          unsigned char high = 0xBF) {
    return at < end && *at >= low && *at <= high;
  };
  while (p != end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (!continuation(p + 1)) return false;
      p += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = c == 0xED ? 0x9F : 0xBF;
      if (!continuation(p + 1, low, high) || !continuation(p + 2)) return false;
      p += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
      if (!continuation(p + 1, low, high) || !continuation(p + 2) || !continuation(p + 3))
        return false;
      p += 4;
    } else {
      return false;
    }
  }
  return true;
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
  // Text that is not well-formed UTF-8 goes through the library, which mends it its own way.
  if (!well_formed_utf8(text)) {
    dump(out, json(text));
    return;
  }
  out += '"';
  const char* run = text.data();
  const char* const end = text.data() + text.size();
  for (const char* p = run; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, p);
    run = p + 1;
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
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
        out.append(escape, sizeof escape);
      }
    }
  }
  out.append(run, end);
  out += '"';
}

void number(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

void real(std::string& out, double value) {
  // The library's own number writer, without a json value and a string made for each number.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[64];
  const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void value(std::string& out, const json& v) { dump(out, v); }

void placement_item(std::string& out, const store::CardPivot& p, const store::Card& c,
                    const store::CardDetails& d, const std::vector<store::Input>& inputs) {
  // Keys in the order a std::map of them sorts ('_' before the letters).
  out += "{\"card\":{\"checklist\":"sv;
  number(out, c.checklist ? 1 : 0);
  out += ",\"checklist_subtasks_count\":"sv;
  number(out, d.checklist_pending);
  out += ",\"checklist_summary\":{\"done\":"sv;
  number(out, d.checklist_total - d.checklist_pending);
  out += ",\"total\":"sv;
  number(out, d.checklist_total);
  out += "},\"comments_count\":"sv;
  number(out, d.comments_count);
  out += ",\"created_at\":"sv;
  timestamp(out, c.created_at);
  out += ",\"date\":"sv;
  optional_string(out, c.date);
  out += ",\"date_conclusion\":"sv;
  optional_string(out, c.date_conclusion);
  out += ",\"description\":"sv;
  optional_string(out, c.description);
  out += ",\"due_date\":"sv;
  optional_string(out, c.due_date);
  out += ",\"enterprise_id\":"sv;
  number(out, c.enterprise_id);
  out += ",\"id\":"sv;
  number(out, c.id);
  out += ",\"inputs\":["sv;
  bool first = true;
  for (const auto& v : d.inputs) {
    const auto input = std::find_if(inputs.begin(), inputs.end(),
                                    [&](const store::Input& i) { return i.id == v.input_card_id; });
    if (input == inputs.end()) continue;
    if (!first) out += ',';
    first = false;
    dump(out, input_value_json(*input, v));
  }
  out += "],\"label_cards_active\":"sv;
  list(out, d.labels, label_association_json);
  out += ",\"notes_count\":"sv;
  number(out, d.notes_count);
  out += ",\"parent\":"sv;
  if (c.parent_card_id) {
    out += "{\"id\":";
    number(out, *c.parent_card_id);
    out += ",\"uuid\":";
    string(out, c.parent_uuid.value_or(""));
    out += "}"sv;
  } else {
    out += "null";
  }
  out += ",\"parent_card_id\":"sv;
  optional_number(out, c.parent_card_id);
  out += ",\"pipeline_id\":"sv;
  optional_number(out, c.pipeline_id);
  out += ",\"priority\":"sv;
  optional_string(out, c.priority);
  out += ",\"private\":"sv;
  number(out, c.is_private ? 1 : 0);
  out += ",\"progress\":"sv;
  optional_string(out, c.progress);
  out += ",\"responsable\":"sv;
  list(out, d.responsables, responsible_json);
  out += ",\"sort\":"sv;
  real(out, c.sort);
  out += ",\"status_changed_at\":"sv;
  timestamp(out, c.status_changed_at);
  out += ",\"subtasks_count\":"sv;
  number(out, d.subtasks_pending);
  out += ",\"title\":"sv;
  string(out, c.title);
  out += ",\"updated_at\":"sv;
  timestamp(out, c.updated_at);
  out += ",\"user_id\":"sv;
  optional_number(out, c.user_id);
  out += ",\"uuid\":"sv;
  string(out, c.uuid);
  out += "},\"card_id\":"sv;
  number(out, p.card_id);
  out += ",\"card_pivot_id\":"sv;
  number(out, p.id);
  out += ",\"default_environment\":"sv;
  number(out, p.default_environment);
  out += ",\"environment_id\":"sv;
  number(out, p.environment_id);
  out += ",\"id\":"sv;
  number(out, p.id);
  out += ",\"pipeline_id\":"sv;
  number(out, p.pipeline_id);
  out += ",\"sort_card\":"sv;
  real(out, p.sort_card);
  out += "}"sv;
}

void column_item(std::string& out, const store::Pipeline& p, std::int64_t total,
                 std::string_view cards) {
  out += "{\"cards\":"sv;
  out += cards;
  out += ",\"color\":"sv;
  string(out, p.color);
  out += ",\"column_order\":"sv;
  // Kept as the client sent it when it is a list, else null (as pipeline_json reads it).
  json column_order;
  if (p.column_order) {
    json parsed = json::parse(*p.column_order, nullptr, false);
    if (parsed.is_array()) column_order = std::move(parsed);
  }
  dump(out, column_order);
  out += ",\"created_at\":"sv;
  timestamp(out, p.created_at);
  out += ",\"enterprise_id\":"sv;
  number(out, p.enterprise_id);
  out += ",\"environment_id\":"sv;
  number(out, p.environment_id);
  out += ",\"hide\":"sv;
  number(out, p.hide ? 1 : 0);
  out += ",\"id\":"sv;
  number(out, p.id);
  out += ",\"name\":"sv;
  string(out, p.name);
  out += ",\"only_responsable_card\":"sv;
  number(out, p.only_responsable_card ? 1 : 0);
  out += ",\"photo\":"sv;
  optional_string(out, p.photo);
  out += ",\"sort\":"sv;
  real(out, p.sort);
  out += ",\"total_cards\":"sv;
  number(out, total);
  out += ",\"updated_at\":"sv;
  timestamp(out, p.updated_at);
  out += "}"sv;
}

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
  auto flush_before = [&](const std::string* name) {
    for (; next != extra.end() && (!name || next->first < *name); ++next) {
      member(next->first);
      out += next->second;
    }
  };
  for (const auto& [name, v] : base.items()) {
    const std::string k = name;
    flush_before(&k);
    if (next != extra.end() && next->first == k) continue;  // replaced by the extra member
    member(k);
    dump(out, v);
  }
  flush_before(nullptr);
  out += '}';
}

}  // namespace vorn::api::face_text
