/*
 * Builds the card filter of a board read from the request's query parameters. Each value is
 * trimmed and checked on its own; one that is not accepted is noted under its parameter's name and
 * reading goes on, so a single 422 can name several parameters. The collected errors are thrown
 * only after the last parameter has been read, so a caller gets either a filter with no refused
 * value or an exception. Days are parsed to calendar days first, then stored as epoch seconds for
 * the creation range and as text for the other two ranges.
 */
#include "api/board/board_view.hpp"

#include <cctype>
#include <chrono>

#include "api/board/board_texts.hpp"
#include "api/request_fields.hpp"
#include "http/error.hpp"

namespace vorn::api {
namespace {

// The values of list filter `key`: every `filters[key][]`, else the comma-joined `filters[key]`;
// blank entries are left out.
std::vector<std::string> list_values(const http::Request& request, const std::string& key) {
  // The bracket form wins outright: with `filters[tags][]=1` and `filters[tags]=2,3` both sent,
  // only 1 is used.
  std::vector<std::string> raw = request.query_values("filters[" + key + "][]");
  if (raw.empty()) {
    const auto joined = request.query_values("filters[" + key + "]");
    for (const auto& text : joined) {
      std::size_t start = 0;
      // The `<=` lets a text that ends in a comma give one last empty piece, dropped further down:
      // "3, 5," splits into "3", " 5" and "", and ends as "3" and "5".
      while (start <= text.size()) {
        const auto comma = text.find(',', start);
        raw.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
  }
  std::vector<std::string> values;
  for (const auto& r : raw) {
    std::string value = trimmed(r);
    if (!value.empty()) values.push_back(std::move(value));
  }
  return values;
}

// Missing, blank, "null" and "undefined" all count as not sent, so they leave the filter's default
// in place instead of being refused.
std::optional<std::string> scalar(const http::Request& request, const std::string& name) {
  const auto value = request.query_value(name);
  if (!value) return std::nullopt;
  std::string text = trimmed(*value);
  if (text.empty() || text == "null" || text == "undefined") return std::nullopt;
  return text;
}

// "Urgente", "Alta", "Média", "Baixa" in any case, with or without the accent.
std::optional<std::string> canonical_priority(std::string text) {
  // Accents go first because `tolower` works byte by byte and would not turn "É" into "é". "MÉDIA"
  // becomes "MeDIA", then "media", and is returned as "Média".
  for (const std::string accented : {"é", "É"}) {
    for (auto at = text.find(accented); at != std::string::npos; at = text.find(accented))
      text.replace(at, accented.size(), "e");
  }
  // The cast to unsigned char is needed: `tolower` is undefined for the negative values a plain
  // char can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "urgente") return "Urgente";
  if (text == "alta") return "Alta";
  if (text == "media") return "Média";
  if (text == "baixa") return "Baixa";
  return std::nullopt;
}

// The day of a "yyyy-MM-dd" text (a time after it is ignored), as days since the epoch.
std::optional<std::chrono::sys_days> day_of(const std::string& text) {
  // "2024-05-01T10:00" passes here, "2024-05-011" does not.
  if (text.size() < 10 || (text.size() > 10 && text[10] != ' ' && text[10] != 'T'))
    return std::nullopt;
  // With digits confirmed at these places, the number conversions below cannot throw.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])))
      return std::nullopt;
  }
  if (text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year(std::stoi(text.substr(0, 4))),
                                        std::chrono::month(std::stoul(text.substr(5, 2))),
                                        std::chrono::day(std::stoul(text.substr(8, 2)))};
  // Catches days the calendar lacks, such as 2023-02-30.
  if (!day.ok()) return std::nullopt;
  return std::chrono::sys_days(day);
}

// Counts to the day's first second in UTC: 1970-01-02 gives 86400.
std::int64_t seconds_of(std::chrono::sys_days day) {
  return std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count();
}

}  // namespace

store::CardFilter board_filter(const http::Request& request, const Texts& t) {
  store::CardFilter f;
  http::ValidationErrors errors;
  auto refuse = [&](const std::string& field) {
    errors.add(field, t(board_texts::kInvalidValue, {{"field", field}}));
  };
  f.search = trimmed(request.query_value("search").value_or(""));
  if (const auto order = scalar(request, "order")) {
    if (*order == "desc")
      f.descending = true;
    else if (*order != "asc")
      refuse("order");
  }
  // Both spellings are read and checked. "sort" changes nothing, so `created_at` in either one
  // decides, even if the other says "sort".
  for (const char* name : {"sort_by", "sortBy"}) {
    const auto field = scalar(request, name);
    if (!field) continue;
    if (*field == "created_at")
      f.sort_field = store::CardSortField::kCreatedAt;
    else if (*field != "sort" && *field != "sort_card")
      refuse(name);
  }
  for (const auto& text : list_values(request, "responsible")) {
    const std::int64_t id = parse_id(text);
    if (id > 0)
      f.responsible.push_back(id);
    else
      refuse("filters.responsible");
  }
  for (const auto& text : list_values(request, "tags")) {
    const std::int64_t id = parse_id(text);
    if (id > 0)
      f.labels.push_back(id);
    else
      refuse("filters.tags");
  }
  for (const auto& text : list_values(request, "priority")) {
    if (auto priority = canonical_priority(text))
      f.priorities.push_back(std::move(*priority));
    else
      refuse("filters.priority");
  }
  // Unlike priorities, statuses must match exactly, case included.
  for (const auto& text : list_values(request, "status")) {
    if (text == "pending")
      f.statuses.push_back(store::CardStatusFilter::kPending);
    else if (text == "in_progress")
      f.statuses.push_back(store::CardStatusFilter::kInProgress);
    else if (text == "completed")
      f.statuses.push_back(store::CardStatusFilter::kCompleted);
    else
      refuse("filters.status");
  }
  // Ranges: `from` and `to` days, both included.
  auto day = [&](const char* key) -> std::optional<std::chrono::sys_days> {
    // An absent day and a refused one both come back empty; only the refused one leaves an error,
    // which stops the request at the end.
    const auto text = scalar(request, std::string("filters[") + key + "]");
    if (!text) return std::nullopt;
    const auto parsed = day_of(*text);
    if (!parsed) refuse(std::string("filters.") + key);
    return parsed;
  };
  auto day_text = [](std::optional<std::chrono::sys_days> d) -> std::optional<std::string> {
    if (!d) return std::nullopt;
    const std::chrono::year_month_day ymd(*d);
    // Ten characters and the terminator fit, as `day_of` yields years of four digits at most.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
  };
  if (const auto from = day("created_from")) f.created_from = seconds_of(*from);
  // The bound is the start of the following day, so each second of the named day lies below it:
  // 1970-01-01 gives 86400.
  if (const auto to = day("created_to")) f.created_to = seconds_of(*to + std::chrono::days(1));
  // These bounds keep the named day itself; no day is added to the upper ones.
  f.conclusion_from = day_text(day("conclusion_from"));
  f.conclusion_to = day_text(day("conclusion_to"));
  f.due_from = day_text(day("duedate_from"));
  f.due_to = day_text(day("duedate_to"));
  errors.throw_if_any();
  return f;
}

}  // namespace vorn::api
