#pragma once
// The view parameters every board read takes: `search`, `order` ("asc"/"desc"), the sort field
// (`sort_by` or `sortBy`: "sort" or "created_at") and `filters[…]` in bracket notation (lists as
// `filters[key][]`, one value each, or one comma-joined `filters[key]`; days as `yyyy-MM-dd`).
#include "api/reply_texts.hpp"
#include "http/request.hpp"
#include "store/column_cards.hpp"

namespace vorn::api {

// The filter the parameters ask for; 422 naming each parameter whose value is not accepted.
store::CardFilter board_filter(const http::Request& request, const Texts& t);

}  // namespace vorn::api
