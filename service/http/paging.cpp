/*
 * Turns the page and per_page query texts into bounded numbers and wraps a list of items with its
 * paging figures.
 */
#include "http/paging.hpp"

#include <algorithm>
#include <charconv>

namespace vorn::http {
namespace {
std::int64_t positive(const std::optional<std::string>& text, std::int64_t fallback) {
  if (!text || text->empty()) return fallback;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // Parsing stops at the first non-digit, so the end check is what refuses "2x"; a number too
  // large for 64 bits sets ec.
  if (ec != std::errc() || end != text->data() + text->size() || value < 1) return fallback;
  return value;
}
}  // namespace

PageRequest page_request(const Request& request, std::int64_t default_per_page,
                         std::int64_t max_per_page) {
  PageRequest p;
  p.per_page = std::min(positive(request.query_value("per_page"), default_per_page), max_per_page);
  // Bounded so that offset() cannot overflow.
  p.page = std::min<std::int64_t>(positive(request.query_value("page"), 1), 1'000'000'000);
  return p;
}

nlohmann::json page_reply(nlohmann::json items, const PageRequest& page, std::int64_t total) {
  // Division rounded up: 5 items at 2 per page give (5 + 1) / 2 = 3. An empty list still has page
  // 1. per_page must not be zero.
  const std::int64_t last = std::max<std::int64_t>(1, (total + page.per_page - 1) / page.per_page);
  return {{"data", std::move(items)},
          {"current_page", page.page},
          {"last_page", last},
          {"per_page", page.per_page},
          {"total", total}};
}

}  // namespace vorn::http
