/*
 * Appends JSON to the end of a reply string, with the fixed parts of cards and columns written as
 * literals instead of built as a tree. The writing goes through Writer, which stretches the string
 * ahead of its position and trims it when destroyed; while one is alive, nothing else may append
 * to that string. The literals hold their own quotes, commas and sorted keys, so a new field has
 * to be put at its sorted place. Labels, responsables and input values still pass through json
 * values, and object_with merges ready-made text into an existing object.
 */
#include "api/work/face_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "api/work/work_json.hpp"
#include "core/time.hpp"

namespace vorn::api::face_text {

namespace {

using nlohmann::json;

// Strictly well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF): the
// text the library copies through unchanged.
bool well_formed_utf8(std::string_view text) {
  // Read as unsigned bytes, since char may be signed and every byte from 0x80 up would then
  // compare as negative.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  // The bound is tested before the byte is read, so a sequence cut off at the end of the text is
  // refused without reading past it.
  auto continuation = [&](const unsigned char* at, unsigned char low = 0x80,
                          unsigned char high = 0xBF) {
    return at < end && *at >= low && *at <= high;
  };
  while (p != end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
    } else if (c >= 0xC2 && c <= 0xDF) {
      // Lead bytes C0 and C1 end in the last branch: they could only spell code points below 0x80,
      // which fit in one byte.
      if (!continuation(p + 1)) return false;
      p += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // After E0 a second byte under A0 would be an overlong form; after ED one over 9F would be a
      // surrogate. ED A0 80, for example, would be U+D800 and is refused.
      const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = c == 0xED ? 0x9F : 0xBF;
      if (!continuation(p + 1, low, high) || !continuation(p + 2)) return false;
      p += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      // After F0 the second byte starts at 90, which gives U+10000; after F4 it ends at 8F, which
      // gives U+10FFFF.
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

// Writes into room kept at the end of a string: each piece is a bounds check and a copy rather
// than a call into the string's append (a board reply is thousands of small pieces). The string
// is cut back to what was written when the writer goes.
class Writer {
 public:
  // Starts at the present length, so text already in the string stays in front.
  explicit Writer(std::string& out) : out_(out), used_(out.size()) { out_.resize(used_ + kRoom); }
  ~Writer() { out_.resize(used_); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // A literal: its length is known here, so the copy is a few moves, not a call.
  template <std::size_t N>
  void put(const char (&text)[N]) {
    // N counts the closing zero of the literal, which is not copied: put(",") has N = 2 and writes
    // one byte.
    room(N - 1);
    std::memcpy(at(), text, N - 1);
    used_ += N - 1;
  }
  // The data must not point into the output string itself, because making room may move its
  // buffer.
  void bytes(const char* data, std::size_t n) {
    room(n);
    std::memcpy(at(), data, n);
    used_ += n;
  }
  void bytes(std::string_view text) { bytes(text.data(), text.size()); }
  void dump(const json& value) {
    // Compact output. The replace handler puts U+FFFD in place of invalid UTF-8, where the default
    // one would throw.
    bytes(value.dump(-1, ' ', false, json::error_handler_t::replace));
  }

  void number(std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room and its error code is not looked at.
    room(24);
    used_ = static_cast<std::size_t>(std::to_chars(at(), at() + 24, value).ptr - out_.data());
  }
  void optional_number(const std::optional<std::int64_t>& n) {
    if (n)
      number(*n);
    else
      put("null");
  }
  void real(double value) {
    // The library's own number writer, without a json value and a string made for each number.
    if (!std::isfinite(value)) return put("null");
    // Keeps the library's form of a number: 2.0 is written as "2.0", where std::to_chars would
    // give "2". The function sits in the library's detail namespace, so check it when the library
    // is upgraded.
    room(64);
    used_ =
        static_cast<std::size_t>(nlohmann::detail::to_chars(at(), at() + 64, value) - out_.data());
  }
  // A stored time as the records write it; the text needs no escape.
  void timestamp(std::int64_t seconds) {
    // The two extra bytes are for the quotes.
    room(clock::kIso8601Room + 2);
    *at() = '"';
    ++used_;
    used_ += clock::write_iso8601(at(), seconds);
    *at() = '"';
    ++used_;
  }

  void string(std::string_view text) {
    // Text that is not well-formed UTF-8 goes through the library, which mends it its own way.
    if (!well_formed_utf8(text)) return dump(json(text));
    // Worst case: each byte turns into a six-character escape, plus two quotes. With this reserved
    // once, the loop writes through p without further checks.
    room(text.size() * 6 + 2);
    char* p = at();
    *p++ = '"';
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      // Bytes from 0x80 up pass here unchanged, as they were already found to be well-formed; "/"
      // is not escaped either.
      if (u >= 0x20 && c != '"' && c != '\\') {
        *p++ = c;
        continue;
      }
      *p++ = '\\';
      switch (c) {
        case '"':
        case '\\':
          *p++ = c;
          break;
        case '\b':
          *p++ = 'b';
          break;
        case '\f':
          *p++ = 'f';
          break;
        case '\n':
          *p++ = 'n';
          break;
        case '\r':
          *p++ = 'r';
          break;
        case '\t':
          *p++ = 't';
          break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          *p++ = 'u';
          *p++ = '0';
          *p++ = '0';
          *p++ = kHex[u >> 4];
          *p++ = kHex[u & 0xf];
        }
      }
    }
    *p++ = '"';
    used_ = static_cast<std::size_t>(p - out_.data());
  }
  void optional_string(const std::optional<std::string>& text) {
    if (text)
      string(*text);
    else
      put("null");
  }

  template <typename T, typename ToJson>
  void list(const std::vector<T>& items, ToJson to_json) {
    put("[");
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i) put(",");
      dump(to_json(items[i]));
    }
    put("]");
  }

 private:
  static constexpr std::size_t kRoom = 1024;
  char* at() { return out_.data() + used_; }
  // May move the buffer, so at() has to be called after it, never before. The extra kRoom spares
  // the following small pieces a resize each.
  void room(std::size_t n) {
    if (out_.size() - used_ < n) out_.resize(used_ + n + kRoom);
  }
  std::string& out_;
  std::size_t used_;
};

}  // namespace

// This and the next three use a Writer for a single value, trimmed again on return. Do not call
// them on a string that another Writer still holds.
void string(std::string& out, std::string_view text) { Writer(out).string(text); }

void number(std::string& out, std::int64_t value) { Writer(out).number(value); }

void real(std::string& out, double value) { Writer(out).real(value); }

void value(std::string& out, const json& v) { Writer(out).dump(v); }

void placement_item(std::string& out, const store::CardPivot& p, const store::Card& c,
                    const store::CardDetails& d, const std::vector<store::Input>& inputs) {
  Writer w(out);
  // Keys in the order a std::map of them sorts ('_' before the letters).
  w.put("{\"card\":{\"checklist\":");
  // Flags are written as 1 or 0, not as true or false.
  w.number(c.checklist ? 1 : 0);
  w.put(",\"checklist_subtasks_count\":");
  w.number(d.checklist_pending);
  w.put(",\"checklist_summary\":{\"done\":");
  // Done is derived from the other two counts: 5 in total with 2 pending gives 3. The count
  // written just above is the pending 2.
  w.number(d.checklist_total - d.checklist_pending);
  w.put(",\"total\":");
  w.number(d.checklist_total);
  w.put("},\"comments_count\":");
  w.number(d.comments_count);
  w.put(",\"created_at\":");
  w.timestamp(c.created_at);
  w.put(",\"date\":");
  w.optional_string(c.date);
  w.put(",\"date_conclusion\":");
  w.optional_string(c.date_conclusion);
  w.put(",\"description\":");
  w.optional_string(c.description);
  w.put(",\"due_date\":");
  w.optional_string(c.due_date);
  w.put(",\"enterprise_id\":");
  w.number(c.enterprise_id);
  w.put(",\"id\":");
  w.number(c.id);
  w.put(",\"inputs\":[");
  // Commas follow what was really written rather than the loop position, because entries can be
  // skipped.
  bool first = true;
  for (const auto& v : d.inputs) {
    const auto input = std::find_if(inputs.begin(), inputs.end(),
                                    [&](const store::Input& i) { return i.id == v.input_card_id; });
    // A value whose input is not among those passed in is left out of the face.
    if (input == inputs.end()) continue;
    if (!first) w.put(",");
    first = false;
    w.dump(input_value_json(*input, v));
  }
  w.put("],\"label_cards_active\":");
  w.list(d.labels, label_association_json);
  w.put(",\"notes_count\":");
  w.number(d.notes_count);
  w.put(",\"parent\":");
  // A card without a parent gets null; a parent whose uuid is absent still gets an object, with an
  // empty uuid.
  if (c.parent_card_id) {
    w.put("{\"id\":");
    w.number(*c.parent_card_id);
    w.put(",\"uuid\":");
    w.string(c.parent_uuid.value_or(""));
    w.put("}");
  } else {
    w.put("null");
  }
  w.put(",\"parent_card_id\":");
  w.optional_number(c.parent_card_id);
  w.put(",\"pipeline_id\":");
  w.optional_number(c.pipeline_id);
  w.put(",\"priority\":");
  w.optional_string(c.priority);
  w.put(",\"private\":");
  w.number(c.is_private ? 1 : 0);
  w.put(",\"progress\":");
  w.optional_string(c.progress);
  w.put(",\"responsable\":");
  w.list(d.responsables, responsible_json);
  w.put(",\"sort\":");
  w.real(c.sort);
  w.put(",\"status_changed_at\":");
  w.timestamp(c.status_changed_at);
  w.put(",\"subtasks_count\":");
  w.number(d.subtasks_pending);
  w.put(",\"title\":");
  w.string(c.title);
  w.put(",\"updated_at\":");
  w.timestamp(c.updated_at);
  w.put(",\"user_id\":");
  w.optional_number(c.user_id);
  w.put(",\"uuid\":");
  w.string(c.uuid);
  // Closes the card. The keys from here on come from the placement p, so this pipeline_id and
  // sort_card are not the card's own, and p.id is written under two keys.
  w.put("},\"card_id\":");
  w.number(p.card_id);
  w.put(",\"card_pivot_id\":");
  w.number(p.id);
  w.put(",\"default_environment\":");
  w.number(p.default_environment);
  w.put(",\"environment_id\":");
  w.number(p.environment_id);
  w.put(",\"id\":");
  w.number(p.id);
  w.put(",\"pipeline_id\":");
  w.number(p.pipeline_id);
  w.put(",\"sort_card\":");
  w.real(p.sort_card);
  w.put("}");
}

void column_item(std::string& out, const store::Pipeline& p, std::int64_t total,
                 const std::function<void(std::string&)>& cards) {
  out += "{\"cards\":";
  cards(out);
  // Created only after the callback has run: it appends to the same string, and would otherwise
  // land behind the spare room of this writer.
  Writer w(out);
  w.put(",\"color\":");
  w.string(p.color);
  w.put(",\"column_order\":");
  // Kept as the client sent it when it is a list, else null (as pipeline_json reads it).
  json column_order;
  if (p.column_order) {
    // Parsed without exceptions: broken text gives a discarded value, which is no array. "[3,1]"
    // is kept, while an object or broken text ends as null.
    json parsed = json::parse(*p.column_order, nullptr, false);
    if (parsed.is_array()) column_order = std::move(parsed);
  }
  w.dump(column_order);
  w.put(",\"created_at\":");
  w.timestamp(p.created_at);
  w.put(",\"enterprise_id\":");
  w.number(p.enterprise_id);
  w.put(",\"environment_id\":");
  w.number(p.environment_id);
  w.put(",\"hide\":");
  w.number(p.hide ? 1 : 0);
  w.put(",\"id\":");
  w.number(p.id);
  w.put(",\"name\":");
  w.string(p.name);
  w.put(",\"only_responsable_card\":");
  w.number(p.only_responsable_card ? 1 : 0);
  w.put(",\"photo\":");
  w.optional_string(p.photo);
  w.put(",\"sort\":");
  w.real(p.sort);
  w.put(",\"total_cards\":");
  w.number(total);
  w.put(",\"updated_at\":");
  w.timestamp(p.updated_at);
  w.put("}");
}

void object_with(std::string& out, const json& base,
                 std::vector<std::pair<std::string, std::string>> extra) {
  // Sorted so that it can be merged in one pass with the base, whose members are iterated in key
  // order. Names in extra should be distinct, as two equal ones would both be written.
  std::sort(extra.begin(), extra.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  out += '{';
  bool first = true;
  auto member = [&](const std::string& name) {
    if (!first) out += ',';
    first = false;
    // The writer inside this call has trimmed the string before it returns, so the plain appends
    // around it are in order.
    string(out, name);
    out += ':';
  };
  auto next = extra.begin();
  // Writes the extra members that sort before the given name, or all that remain for null. With
  // base a, c and extra b, d: nothing before a, b before c, and d at the end.
  auto flush_before = [&](const std::string* name) {
    for (; next != extra.end() && (!name || next->first < *name); ++next) {
      member(next->first);
      // Appended as it stands, so it must already be one complete JSON value.
      out += next->second;
    }
  };
  for (const auto& [name, v] : base.items()) {
    const std::string k = name;
    flush_before(&k);
    // The replacement is not written here. Only strictly smaller names are flushed, so it comes
    // out at the next flush, still ahead of the following base key.
    if (next != extra.end() && next->first == k) continue;  // replaced by the extra member
    member(k);
    value(out, v);
  }
  // Also covers an empty base, where the loop never runs and every extra member is written here.
  flush_before(nullptr);
  out += '}';
}

}  // namespace vorn::api::face_text
