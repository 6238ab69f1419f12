/*
 * Turns the body of a comment request into one CommentInput, whether it came as a multipart form
 * or as JSON. read_comment_input picks the reader from the content type, and both readers fill the
 * same struct through set_text and add_mention, so the limits and the mention rules hold for
 * either format. A bad text or mention throws at once, while the number of files is checked after
 * the whole body has been read. Nothing here touches the database: whether the ids exist or belong
 * together is left to the caller.
 */
#include "api/comments/comment_input.hpp"

#include <nlohmann/json.hpp>

#include "api/comments/comment_texts.hpp"
#include "api/request_fields.hpp"
#include "http/error.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = comment_texts;

// "name[]", "name[3]" and "name" all name the list.
bool names_list(std::string_view name, std::string_view base) {
  // For the base "mentions", "mentions[3]" leaves "[3]", whose first "]" is also its last
  // character, so it matches; "mentions[3][id]" has an earlier "]" and does not. The empty test
  // must come first, since front() and back() need at least one character.
  if (!name.starts_with(base)) return false;
  const std::string_view rest = name.substr(base.size());
  return rest.empty() ||
         (rest.front() == '[' && rest.back() == ']' && rest.find(']') == rest.size() - 1);
}

// Ends in a throw, because one error has just been added. Callers count on that: add_mention
// dereferences its optional on the very next line.
void invalid(const Texts& t, const std::string& field, const Phrase& phrase) {
  http::ValidationErrors errors;
  errors.add(field, t(phrase, {{"max", std::to_string(kMaxCommentBytes)}}));
  errors.throw_if_any();
}

void add_mention(CommentInput& input, std::string_view entry, const Texts& t) {
  auto mention = parse_mention(entry);
  if (!mention) invalid(t, "mentions", texts::kBadMention);
  input.mentions.push_back(std::move(*mention));
}

void set_text(CommentInput& input, std::string text, const Texts& t) {
  // The limit counts UTF-8 bytes: 5000 times "é" is exactly 10000 and passes, one more letter is
  // refused.
  if (text.size() > kMaxCommentBytes) invalid(t, "comment", texts::kTooLong);
  input.text = std::move(text);
}

void read_form(const http::Request& request, CommentInput& input, const Texts& t) {
  for (auto& part : request.form_parts()) {
    // A file name decides the branch before the field name does, so a file part called "comment"
    // is ignored and never becomes the text. Parts with unlisted names are skipped without an
    // error.
    if (part.filename) {
      if (names_list(part.name, "attachments") || names_list(part.name, "files"))
        input.files.push_back(std::move(part));
    } else if (part.name == "comment") {
      set_text(input, std::string(part.data), t);
    } else if (part.name == "card_id") {
      input.card_id = parse_id(trimmed(part.data));
    } else if (part.name == "enterprise_id") {
      input.enterprise_id = parse_id(trimmed(part.data));
    } else if (names_list(part.name, "mentions")) {
      add_mention(input, part.data, t);
    } else if (names_list(part.name, "delete_attachments")) {
      input.delete_attachments.push_back(parse_id(trimmed(part.data)));
    }
  }
}

void read_json(const http::Request& request, CommentInput& input, const Texts& t) {
  const json body = request.json_body();
  // The body is const, where operator[] must not be used on an absent key, so contains comes
  // first. A comment that is not a string leaves the text unset, as if it had not been sent.
  if (body.contains("comment") && body["comment"].is_string())
    set_text(input, body["comment"].get<std::string>(), t);
  input.card_id = id_field(body, "card_id");
  if (body.contains("enterprise_id") && !body["enterprise_id"].is_null())
    input.enterprise_id = id_field(body, "enterprise_id");
  if (body.contains("mentions") && body["mentions"].is_array()) {
    // parse_mention takes text, so other values are turned back into their JSON form: 7 becomes
    // "7" and an object becomes a string starting with "{".
    for (const auto& m : body["mentions"])
      add_mention(input, m.is_string() ? m.get<std::string>() : m.dump(), t);
  }
  if (body.contains("delete_attachments") && body["delete_attachments"].is_array()) {
    // Each entry is wrapped in a one-key object so that id_field, which looks up a key, can read a
    // bare array element.
    for (const auto& id : body["delete_attachments"])
      input.delete_attachments.push_back(id_field({{"id", id}}, "id"));
  }
}

}  // namespace

std::optional<MentionInput> parse_mention(std::string_view entry) {
  const std::string text = trimmed(entry);
  json user_id = text;
  std::string name;
  if (text.starts_with("{")) {
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object
    // and so returns nothing here.
    const json record = json::parse(text, nullptr, false);
    if (!record.is_object() || !record.contains("user_id")) return std::nullopt;
    user_id = record["user_id"];
    name = string_field(record, "value");
  }
  // "all" is tested before the value is read as a number and gives a mention without user_id. A
  // bare entry has an empty name, which checked_mentions later fills in for a single member.
  if (user_id.is_string() && trimmed(user_id.get<std::string>()) == "all")
    return MentionInput{std::nullopt, name};
  const std::int64_t id = id_field({{"id", user_id}}, "id");
  if (id <= 0) return std::nullopt;
  return MentionInput{id, name};
}

CommentInput read_comment_input(const http::Request& request, const Texts& t) {
  CommentInput input;
  if (!http::multipart_boundary(request.header("content-type")).empty()) {
    read_form(request, input, t);
  } else {
    read_json(request, input, t);
  }
  if (input.files.size() > kMaxCommentFiles) {
    http::ValidationErrors errors;
    errors.add("attachments", t(texts::kTooManyFiles, {{"max", std::to_string(kMaxCommentFiles)}}));
    errors.throw_if_any();
  }
  return input;
}

}  // namespace vorn::api
