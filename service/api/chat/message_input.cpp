/*
 * Reads a send or forward request into one MessageInput, whether the body is a multipart form or
 * JSON. The content type picks the reader, and both readers fill the same fields, so callers need
 * not know which form was used. Texts and files over their limits throw here, whereas unusable ids
 * are kept as -1 for the caller to refuse under the right field name. Only a form can carry files.
 */
#include "api/chat/message_input.hpp"

#include <nlohmann/json.hpp>

#include "api/chat/chat_texts.hpp"
#include "api/request_fields.hpp"
#include "http/error.hpp"

namespace vorn::api {
namespace {

namespace texts = chat_texts;

// "content[medias][]", "content[medias][0]" and "content[medias]" all name the list.
bool names_list(const std::string& name, std::string_view base) {
  if (!name.starts_with(base)) return false;
  const std::string_view rest = std::string_view(name).substr(base.size());
  // After the base there may be nothing or a single bracket pair. For "[0]" the first ']' is also
  // the last character, so it passes; for "[a][b]" it comes earlier, so it fails.
  return rest.empty() ||
         (rest.front() == '[' && rest.back() == ']' && rest.find(']') == rest.size() - 1);
}

// Folds every result that is not positive into -1, which keeps 0 free to mean that no id was
// given.
std::int64_t id_or_unusable(std::string_view text) {
  const std::int64_t id = parse_id(trimmed(text));
  return id > 0 ? id : -1;
}

void set_text(MessageInput& input, std::string_view text, const Texts& t) {
  // The length is measured in bytes and before trimming, so surrounding blanks count. Text that
  // passes is kept untrimmed.
  if (text.size() > kMaxMessageBytes) {
    http::ValidationErrors errors;
    errors.add("content.text", t(texts::kTextTooLong, {{"max", std::to_string(kMaxMessageBytes)}}));
    errors.throw_if_any();
  }
  if (!trimmed(text).empty()) input.text = std::string(text);
}

void read_form(const http::Request& request, MessageInput& input, const Texts& t) {
  for (auto& part : request.form_parts()) {
    if (part.filename) {
      // Files sent under any other field name are skipped without an error.
      if (!names_list(part.name, "content[medias]")) continue;
      if (part.data.size() > kMaxChatFileBytes) {
        throw http::HttpError(413, t(texts::kFileTooLarge, {{"name", *part.filename}}));
      }
      input.files.push_back(std::move(part));
    } else if (part.name == "content[text]") {
      set_text(input, part.data, t);
    } else if (names_list(part.name, "content[mentions]")) {
      input.mentions.push_back(trimmed(part.data));
    } else if (part.name == "parent_id") {
      // A blank field leaves parent_id at 0, meaning no reply, while a filled but unusable one
      // becomes -1.
      if (!trimmed(part.data).empty()) input.parent_id = id_or_unusable(part.data);
    } else if (names_list(part.name, "chat_ids")) {
      input.chat_ids.push_back(id_or_unusable(part.data));
    }
  }
}

void read_json(const http::Request& request, MessageInput& input, const Texts& t) {
  const nlohmann::json body = request.json_body();
  const nlohmann::json content = body.value("content", nlohmann::json::object());
  if (content.is_object()) {
    if (content.contains("text") && content["text"].is_string()) {
      set_text(input, content["text"].get<std::string>(), t);
    }
    if (content.contains("mentions") && content["mentions"].is_array()) {
      for (const auto& m : content["mentions"]) {
        // A number is turned into its digits, so 17 and "17" give the same mention, as they would
        // in a form.
        input.mentions.push_back(m.is_string() ? m.get<std::string>() : m.dump());
      }
    }
  }
  if (body.contains("parent_id") && !body["parent_id"].is_null()) {
    const std::int64_t id = id_field(body, "parent_id");
    input.parent_id = id > 0 ? id : -1;
  }
  if (body.contains("chat_ids") && body["chat_ids"].is_array()) {
    for (const auto& id : body["chat_ids"]) {
      // Each entry is wrapped in a small object so that id_field reads it by the same rules as
      // parent_id.
      const std::int64_t value = id_field({{"id", id}}, "id");
      input.chat_ids.push_back(value > 0 ? value : -1);
    }
  }
}

}  // namespace

bool is_multipart(const http::Request& request) {
  // A multipart type without a boundary yields an empty string here and is then read as JSON.
  return !http::multipart_boundary(request.header("content-type")).empty();
}

MessageInput read_message_input(const http::Request& request, const Texts& t) {
  MessageInput input;
  if (is_multipart(request)) {
    read_form(request, input, t);
  } else {
    read_json(request, input, t);
  }
  if (input.files.size() > kMaxChatFiles) {
    http::ValidationErrors errors;
    errors.add("content.medias", t(texts::kTooManyFiles, {{"max", std::to_string(kMaxChatFiles)}}));
    errors.throw_if_any();
  }
  return input;
}

}  // namespace vorn::api
