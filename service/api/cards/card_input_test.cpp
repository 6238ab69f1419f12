// The date and priority forms card requests accept.
#include "api/cards/card_input.hpp"

#include <gtest/gtest.h>

namespace vorn::api {
namespace {

TEST(CardInput, DatesInEveryFormTheClientWrites) {
  struct Case {
    const char* text;
    std::optional<std::string> stored;
  };
  // The refused rows each break one rule: 2026 is not a leap year, month 13 does not exist, April
  // has 30 days, hours stop at 23, "+3" is not a full offset, and trailing text makes the time
  // neither five nor eight characters long.
  const std::vector<Case> cases = {
      {"2026-03-12 14:05:09", "2026-03-12 14:05:09"},  // board and detail
      {"2026-03-12 14:05", "2026-03-12 14:05:00"},
      {"2026-03-12", "2026-03-12 00:00:00"},  // a day
      {"12-03-2026", "2026-03-12 00:00:00"},  // the list view's date cell
      {"12/03/2026", "2026-03-12 00:00:00"},
      {"2026-03-12T14:05:09.000Z", "2026-03-12T14:05:09.000Z"},  // subtask rows
      {"2026-03-12T14:05:09-03:00", "2026-03-12T14:05:09-03:00"},
      {"2024-02-29", "2024-02-29 00:00:00"},
      {"2026-02-29", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"31-04-2026", std::nullopt},
      {"2026-03-12 24:00:00", std::nullopt},
      {"2026-03-12T14:05:09+3", std::nullopt},
      {"amanhã", std::nullopt},
      {"2026-03-12 14:05:09; DROP", std::nullopt},
  };
  // Streaming the input names the failing row, since all rows share this one assertion.
  for (const auto& c : cases) EXPECT_EQ(parse_card_date(c.text), c.stored) << c.text;
}

// "MÉDIA" exercises the capital accented letter, whose UTF-8 bytes tolower alone would not fold,
// and " media " the trimming.
TEST(CardInput, PrioritiesInAnyCaseWithOrWithoutTheAccent) {
  EXPECT_EQ(parse_priority("MÉDIA"), "Média");
  EXPECT_EQ(parse_priority(" media "), "Média");
  EXPECT_EQ(parse_priority("Urgente"), "Urgente");
  EXPECT_EQ(parse_priority("baixa"), "Baixa");
  EXPECT_EQ(parse_priority("Critical"), std::nullopt);
}

}  // namespace
}  // namespace vorn::api
