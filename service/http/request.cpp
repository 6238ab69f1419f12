/*
 * Gives handlers access to a request's headers, parameters and body, and splits a raw target into
 * path and query. Body readers go through body_text(), so they work alike for bodies in memory and
 * on disk, and they report bad input as HttpError 400. Lookups return views into the request where
 * they can, so those results must not outlive it.
 */
#include "http/request.hpp"

#include <nlohmann/json.hpp>

#include "http/error.hpp"
#include "http/multipart.hpp"
#include "http/spooled_body.hpp"
#include "http/url.hpp"

namespace vorn::http {

// Names are compared exactly, so the argument must be in lower case. The first of several headers
// with the same name wins.
std::string_view Request::header(std::string_view lower_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_name) return value;
  }
  return {};
}

std::string_view Request::param(const std::string& name) const {
  const auto it = params.find(name);
  return it == params.end() ? std::string_view{} : std::string_view(it->second);
}

std::optional<std::string> Request::query_value(const std::string& name) const {
  const auto it = query.find(name);
  if (it == query.end()) return std::nullopt;
  return it->second;
}

// Works from the raw target because the query map holds a single value per name. A query that
// cannot be parsed gives an empty list, the same as an absent name.
std::vector<std::string> Request::query_values(std::string_view name) const {
  std::vector<std::string> values;
  const auto mark = target.find('?');
  if (mark == std::string::npos) return values;
  std::string_view q = std::string_view(target).substr(mark + 1);
  q = q.substr(0, q.find('#'));
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!parse_form(q, pairs)) return values;
  for (auto& [key, value] : pairs) {
    if (key == name) values.push_back(std::move(value));
  }
  return values;
}

namespace {

// Well-formed UTF-8 (shortest forms, no surrogates, nothing above U+10FFFF) without NUL.
bool clean_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII
    // characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
      // would be a surrogate. ED A0 80, which spells U+D800, fails here.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      // The same idea for four bytes: F0 below 0x90 is overlong, and F4 above 0x8F passes
      // U+10FFFF.
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Refuses a sequence cut off by the end of the text before its bytes are read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

// Every name and text of a body, however deep, is clean text.
bool clean_value(const nlohmann::json& value) {
  if (value.is_string()) return clean_text(value.get_ref<const std::string&>());
  if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      if (!clean_text(key) || !clean_value(item)) return false;
    }
  } else if (value.is_array()) {
    for (const auto& item : value) {
      if (!clean_value(item)) return false;
    }
  }
  return true;
}

// Form fields become an object of strings; a body of any other type, or of none, is read as JSON.
nlohmann::json parse_body(std::string_view type, std::string_view body) {
  if (type.starts_with("application/x-www-form-urlencoded")) {
    std::map<std::string, std::string> fields;
    if (!parse_form(body, fields)) throw HttpError::bad_request("Malformed form body.");
    nlohmann::json out = nlohmann::json::object();
    for (auto& [k, v] : fields) out[k] = v;
    return out;
  }
  if (body.find_first_not_of(" \t\r\n") == std::string::npos) return nlohmann::json::object();
  // The false argument turns off the parser's exceptions, so malformed text comes back as a
  // discarded value and can be answered with 400.
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded()) throw HttpError::bad_request("Malformed JSON body.");
  if (!parsed.is_object()) throw HttpError::bad_request("The JSON body must be an object.");
  return parsed;
}

}  // namespace

nlohmann::json Request::json_body() const {
  nlohmann::json parsed = parse_body(header("content-type"), body_text());
  // The same check whichever way the body came: form fields are percent-decoded bytes, and JSON
  // may spell NUL as \u0000.
  if (!clean_value(parsed)) {
    throw HttpError::bad_request("The body must be UTF-8 text without NUL characters.");
  }
  return parsed;
}

std::vector<FormPart> Request::form_parts() const {
  const std::string boundary = multipart_boundary(header("content-type"));
  if (boundary.empty()) throw HttpError::bad_request("A multipart/form-data body is expected.");
  auto parts = parse_multipart(body_text(), boundary);
  if (!parts) throw HttpError::bad_request("Malformed multipart body.");
  // The move hands over the vector instead of copying it; the parts' data still point into the
  // request's body.
  return std::move(*parts);
}

std::string_view Request::body_text() const {
  return spooled ? spooled->contents() : std::string_view(body);
}

std::string_view Request::bearer_token() const {
  const std::string_view value = header("authorization");
  // "Bearer " is seven characters, so a value no longer than that holds no token.
  if (value.size() <= 7) return {};
  if (value.substr(0, 7) != "Bearer " && value.substr(0, 7) != "bearer ") return {};
  std::string_view token = value.substr(7);
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  return token;
}

bool split_target(std::string_view target, std::string& path,
                  std::map<std::string, std::string>& query) {
  const auto mark = target.find('?');
  // Without a '?' the position is npos and the whole target is taken as the path.
  auto decoded = percent_decode(target.substr(0, mark), false);
  if (!decoded || decoded->empty() || decoded->front() != '/') return false;
  // Checked after decoding, so that a NUL written as %00 is refused too.
  if (decoded->find('\0') != std::string::npos) return false;
  // Stored before the query is parsed, so a false return can still leave path changed; use the
  // outputs only after true.
  path = std::move(*decoded);
  if (mark != std::string_view::npos) {
    std::string_view q = target.substr(mark + 1);
    const auto hash = q.find('#');
    if (hash != std::string_view::npos) q = q.substr(0, hash);
    if (!parse_form(q, query)) return false;
  }
  return true;
}

}  // namespace vorn::http
