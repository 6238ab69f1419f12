#pragma once
// Reading the fields of card requests: titles, priorities and dates, each checked the same way
// by every request that takes them. A bad value is reported on its field and nothing changes.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "api/reply_texts.hpp"
#include "http/error.hpp"

namespace vorn::api {

// A date or instant as the client writes it, stored as "yyyy-MM-dd HH:mm:ss": accepted are
// "yyyy-MM-dd HH:mm:ss" (or without seconds), "yyyy-MM-dd", "dd-MM-yyyy", "dd/MM/yyyy" (a day
// reads as its midnight) and ISO 8601 with a "T" (kept as written, zone included). Nothing for
// anything else, impossible days and times included.
std::optional<std::string> parse_card_date(std::string_view text);

// One of "Urgente", "Alta", "Média", "Baixa" in any case, with or without the accent.
std::optional<std::string> parse_priority(std::string_view text);

// A field that may be left out (nothing changes), cleared (null or empty) or set.
template <typename T>
struct FieldChange {
  bool present = false;
  std::optional<T> value;
};

// Reads the body fields of one request, adding each bad value to `errors`.
class CardFieldReader {
 public:
  CardFieldReader(const nlohmann::json& body, const Texts& texts) : body_(body), t_(texts) {}

  // The trimmed title; a title of only blanks is refused, an empty one only when `required`.
  FieldChange<std::string> title(bool required);
  FieldChange<std::string> date(const char* name);
  FieldChange<std::string> priority(const char* name = "priority");
  // A text field (null clears; non-text values are refused); at most `max_length` bytes.
  FieldChange<std::string> text(const char* name, std::size_t max_length = 65535);

  http::ValidationErrors& errors() { return errors_; }
  void invalid(const std::string& field);

 private:
  const nlohmann::json& body_;
  const Texts& t_;
  http::ValidationErrors errors_;
};

}  // namespace vorn::api
