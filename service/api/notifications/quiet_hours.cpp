/*
 * Answers two questions from a preference record: whether a moment is quiet, and whether a summary
 * is due since the last one. Clock texts become minutes of the day, which are compared with the
 * local minute or turned back into timestamps. Missing or ill-typed fields count as unset.
 */
#include "api/notifications/quiet_hours.hpp"

#include <ctime>

namespace vorn::api {
namespace {

bool flag(const nlohmann::json& p, const char* name) {
  const auto it = p.find(name);
  return it != p.end() && it->is_boolean() && it->get<bool>();
}

// The local start of the day holding `seconds`, plus `minute` minutes.
std::int64_t local_day_at(std::int64_t seconds, int minute) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  tm.tm_hour = minute / 60;
  tm.tm_min = minute % 60;
  tm.tm_sec = 0;
  // -1 lets mktime work out daylight saving for that date, so 06:00 stays 06:00 on the clock when
  // the offset changes during the day.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace

std::optional<int> minutes_of_day(std::string_view hhmm) {
  // The length test guards the indexes below. "9:30" is refused; "18:45" gives 1125.
  if (hhmm.size() != 5 || hhmm[2] != ':') return std::nullopt;
  for (const std::size_t i : {0u, 1u, 3u, 4u}) {
    if (hhmm[i] < '0' || hhmm[i] > '9') return std::nullopt;
  }
  const int hours = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
  const int minutes = (hhmm[3] - '0') * 10 + (hhmm[4] - '0');
  if (hours > 23 || minutes > 59) return std::nullopt;
  return hours * 60 + minutes;
}

bool in_period(int start, int end, int t) {
  // Both ends count. 22:00–07:00 is 1320 to 420: 23:00 (1380) and 07:00 (420) are in, 12:00 (720)
  // is out. Equal ends cover that single minute.
  return start <= end ? (start <= t && t <= end) : (t >= start || t <= end);
}

LocalMoment local_moment(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return {tm.tm_wday, tm.tm_hour * 60 + tm.tm_min};
}

bool is_quiet(const nlohmann::json& p, const LocalMoment& moment) {
  if (!flag(p, "dnd_enabled")) return false;
  if (const auto days = p.find("dnd_days"); days != p.end() && days->is_array()) {
    for (const auto& day : *days) {
      // A listed day is quiet throughout, whatever the period; the period below applies on every
      // weekday.
      if (day.is_string() && day.get<std::string>() == std::to_string(moment.weekday)) return true;
    }
  }
  const auto text = [&](const char* name) -> std::string {
    const auto it = p.find(name);
    return it != p.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const auto start = minutes_of_day(text("dnd_start"));
  const auto end = minutes_of_day(text("dnd_end"));
  return start && end && in_period(*start, *end, moment.minute);
}

std::vector<int> summary_minutes(const nlohmann::json& p) {
  std::vector<int> out;
  if (flag(p, "summary_morning")) out.push_back(6 * 60);
  if (flag(p, "summary_afternoon")) out.push_back(12 * 60);
  if (flag(p, "summary_evening")) out.push_back(18 * 60);
  if (const auto times = p.find("summary_times"); times != p.end() && times->is_array()) {
    for (const auto& time : *times) {
      if (!time.is_string()) continue;
      if (const auto m = minutes_of_day(time.get<std::string>())) out.push_back(*m);
    }
  }
  return out;
}

bool summary_due(const nlohmann::json& p, std::int64_t last, std::int64_t now) {
  if (now <= last) return false;
  if (const auto interval = p.find("summary_interval");
      interval != p.end() && interval->is_number_integer() && interval->get<int>() > 0 &&
      now - last >= interval->get<std::int64_t>() * 60) {
    return true;
  }
  // Also reached when an interval is set but has not passed, so a fixed time can bring a summary
  // earlier.
  const auto minutes = summary_minutes(p);
  if (minutes.empty()) return false;
  // The days from the one of `last` to the one of `now` (a gap of over a week counts once).
  for (std::int64_t day = now; day > last - 86400 && now - day <= 8 * 86400; day -= 86400) {
    for (const int m : minutes) {
      const std::int64_t at = local_day_at(day, m);
      // `last` is excluded and `now` included. With 06:00 set, last 05:50 and now 06:00 give true;
      // last 06:00 and now 06:10 give false.
      if (at > last && at <= now) return true;
    }
  }
  return false;
}

}  // namespace vorn::api
