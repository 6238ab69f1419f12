#include "api/reply_texts.hpp"

#include <gtest/gtest.h>

namespace vorn::api {
namespace {

constexpr Phrase kGreeting{"Olá {name}, veja {link}", "Hello {name}, see {link}"};

TEST(ReplyTextsTest, PicksTheLanguageAndFillsMarkersOnce) {
  // A value that itself looks like a marker is inserted as written, never filled again.
  EXPECT_EQ(Texts("en-GB")(kGreeting, {{"name", "{link}"}, {"link", "x"}}), "Hello {link}, see x");
  EXPECT_EQ(Texts("pt-BR")(kGreeting, {{"name", "Ana"}}), "Olá Ana, veja {link}");
  EXPECT_EQ(Texts("fr")(kGreeting, {}), "Olá {name}, veja {link}");
  EXPECT_EQ(Texts::for_request({{"lang", "EN"}}).language(), "en");
}

}  // namespace
}  // namespace vorn::api
