#pragma once
// The tables of notifications: each user's notifications per organisation, their preferences,
// the summaries already sent and the deadlines already announced.
#include <string_view>

namespace vorn::store {

std::string_view notifications_schema();

}  // namespace vorn::store
