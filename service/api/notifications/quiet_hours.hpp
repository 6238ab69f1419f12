#pragma once
// The time rules of notification preferences, free of storage: "HH:mm" texts, the
// do-not-disturb period (overnight when it ends before it starts) and the summary moments.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn::api {

// Minutes of the day of "HH:mm" (00:00–23:59); nothing for anything else.
std::optional<int> minutes_of_day(std::string_view hhmm);

// Whether minute `t` of the day lies in [start, end], wrapping past midnight when end < start.
bool in_period(int start, int end, int t);

// A moment in the service's local time.
struct LocalMoment {
  int weekday = 0;  // 0 Sunday … 6 Saturday
  int minute = 0;   // of the day
};
LocalMoment local_moment(std::int64_t seconds);

// Whether the preferences keep the service silent at `moment`: do-not-disturb is on and the day
// is one of its days or the minute lies in its period.
bool is_quiet(const nlohmann::json& preferences, const LocalMoment& moment);

// The summary times of the preferences, in minutes of the day: the fixed ones switched on
// (06:00, 12:00, 18:00) and the custom ones.
std::vector<int> summary_minutes(const nlohmann::json& preferences);

// Whether a summary is due at `now` when the last one went out at `last`: the interval passed,
// or one of the summary times of a day fell in (last, now].
bool summary_due(const nlohmann::json& preferences, std::int64_t last, std::int64_t now);

}  // namespace vorn::api
