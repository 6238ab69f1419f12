/*
 * Chooses one of two languages for a reply and fills the markers of its phrase. A language string
 * is first reduced to a shipped code, and the constructor keeps only whether that code is English.
 * Each later call picks the matching side of the Phrase and builds a new string from it.
 */
#include "api/reply_texts.hpp"

#include <algorithm>
#include <cctype>

#include "api/request_fields.hpp"

namespace vorn::api {

std::string supported_language(std::string_view lang) {
  std::string lower;
  for (char c : lang)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // The separator is part of the test, so "en_US" counts as English and "eng" does not.
  if (lower == "en" || lower.starts_with("en-") || lower.starts_with("en_")) return "en";
  if (lower == "pt" || lower == "pt-br" || lower == "pt_br") return "pt-BR";
  return {};
}

Texts::Texts(std::string_view lang) : english_(supported_language(lang) == "en") {}

Texts::Texts(const store::User& user) : Texts(user.language.value_or("")) {}

Texts Texts::for_request(const nlohmann::json& body, const store::User* user) {
  std::string lang = supported_language(string_field(body, "lang"));
  // An unsupported `lang` such as "fr" counts as missing, so the user's language is used before
  // the Portuguese default.
  if (lang.empty() && user && user->language) lang = *user->language;
  return Texts(lang);
}

std::string Texts::operator()(
    const Phrase& phrase,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values) const {
  const std::string_view source = english_ ? phrase.en : phrase.pt;
  // One pass over the phrase: inserted values are never scanned for markers themselves.
  std::string text;
  std::size_t at = 0;
  while (at < source.size()) {
    const std::size_t open = source.find('{', at);
    // A missing "{" passes its npos on to `close`, so one test ends the loop for both a phrase
    // without further markers and a "{" that is not closed. The rest is appended after the loop.
    const std::size_t close = open == std::string_view::npos ? open : source.find('}', open);
    if (close == std::string_view::npos) break;
    text.append(source.substr(at, open - at));
    const std::string_view key = source.substr(open + 1, close - open - 1);
    const auto value = std::find_if(values.begin(), values.end(),
                                    [key](const auto& pair) { return pair.first == key; });
    if (value != values.end()) {
      text.append(value->second);
    } else {
      text.append(source.substr(open, close - open + 1));
    }
    at = close + 1;
  }
  if (at < source.size()) text.append(source.substr(at));
  return text;
}

}  // namespace vorn::api
