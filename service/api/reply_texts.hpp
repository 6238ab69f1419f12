#pragma once
// Reply texts in the caller's language. Each family keeps its texts as Phrase constants (one
// table per family) and says them through a Texts made from the caller's language.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "store/users.hpp"

namespace vorn::api {

// One text in the two languages of the interface.
struct Phrase {
  std::string_view pt;
  std::string_view en;
};

// Normalises a language choice to the codes the interface ships ("pt-BR", "en"); empty when none.
std::string supported_language(std::string_view lang);

class Texts {
 public:
  // "en…" selects English; anything else Portuguese (the product's default language).
  explicit Texts(std::string_view lang);
  // The account's own language.
  explicit Texts(const store::User& user);
  // The body's `lang`, else the user's, else Portuguese.
  static Texts for_request(const nlohmann::json& body, const store::User* user = nullptr);

  bool english() const { return english_; }
  // "pt-BR" or "en".
  std::string language() const { return english_ ? "en" : "pt-BR"; }

  // The phrase in this language, each "{key}" replaced by its value.
  std::string operator()(
      const Phrase& phrase,
      std::initializer_list<std::pair<std::string_view, std::string_view>> values = {}) const;

 private:
  bool english_;
};

}  // namespace vorn::api
