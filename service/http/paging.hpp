#pragma once
// Paged lists: `page` and `per_page` from the query, and the reply shape every paged list uses
// (`data`, `current_page`, `last_page`, `per_page`, `total`).
#include <cstdint>
#include <nlohmann/json.hpp>

#include "http/request.hpp"

namespace vorn::http {

struct PageRequest {
  std::int64_t page = 1;
  std::int64_t per_page = 15;
  std::int64_t offset() const { return (page - 1) * per_page; }
};

// Missing or unusable values fall back to page 1 and the default size; the size is capped.
PageRequest page_request(const Request& request, std::int64_t default_per_page = 15,
                         std::int64_t max_per_page = 100);
nlohmann::json page_reply(nlohmann::json items, const PageRequest& page, std::int64_t total);

}  // namespace vorn::http
