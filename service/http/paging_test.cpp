/*
 * Checks how query texts become page numbers and sizes, and how the reply reports them.
 */
#include "http/paging.hpp"

#include <gtest/gtest.h>

namespace vorn::http {
namespace {

TEST(Paging, ReadsPageAndSizeWithSafeFallbacks) {
  struct Case {
    const char* page;
    const char* per_page;
    std::int64_t want_page;
    std::int64_t want_size;
  };
  // A null text leaves the parameter out of the query. The row with "2x" and "500" shows both
  // rules at once: the page falls back to 1 and the size is cut to 100. The 14-digit page fits in
  // 64 bits, so it is capped instead of falling back.
  const Case cases[] = {
      {nullptr, nullptr, 1, 15}, {"3", "20", 3, 20},    {"0", "0", 1, 15},
      {"-2", "abc", 1, 15},      {"2x", "500", 1, 100}, {"99999999999999", "5", 1'000'000'000, 5},
  };
  for (const auto& c : cases) {
    Request r;
    if (c.page) r.query["page"] = c.page;
    if (c.per_page) r.query["per_page"] = c.per_page;
    const PageRequest p = page_request(r);
    EXPECT_EQ(p.page, c.want_page) << (c.page ? c.page : "-");
    EXPECT_EQ(p.per_page, c.want_size) << (c.per_page ? c.per_page : "-");
  }
}

TEST(Paging, ReplyCarriesTheListShape) {
  const auto reply = page_reply(nlohmann::json::array({1, 2}), {2, 2}, 5);
  EXPECT_EQ(reply["data"].size(), 2u);
  EXPECT_EQ(reply["current_page"], 2);
  EXPECT_EQ(reply["last_page"], 3);
  EXPECT_EQ(reply["per_page"], 2);
  EXPECT_EQ(reply["total"], 5);
  EXPECT_EQ(page_reply(nlohmann::json::array(), {1, 15}, 0)["last_page"], 1);
}

}  // namespace
}  // namespace vorn::http
