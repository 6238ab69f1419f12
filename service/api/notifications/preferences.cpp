/*
 * Keeps one JSON record of notification settings per user and organisation and serves it over GET
 * and POST. Reads lay the stored record over built-in defaults, so a field missing from an older
 * record still has a value. A save runs each submitted field through a checker that gathers errors
 * and normalised values, refuses everything if one is wrong, then merges the values into the
 * loaded record and writes it back whole. The normalised forms (real booleans, "HH:mm" texts,
 * weekday digits as strings) are what the quiet-hours rules read, so the two must change together.
 */
#include "api/notifications/preferences.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "api/environments/environment_access.hpp"
#include "api/notifications/notification_texts.hpp"
#include "api/notifications/quiet_hours.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "core/time.hpp"
#include "http/error.hpp"
#include "store/notification_preferences.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = notification_texts;

// The on/off fields, used twice: take_field accepts a boolean for these names, and
// default_preferences starts each one at false. A switch added here gets both.
constexpr std::array kFlags = {"work_shared_with_me",
                               "work_assigned_to_me",
                               "work_deadline_reached",
                               "work_deadline_changed",
                               "work_completed",
                               "collab_added_as_collaborator",
                               "collab_details_changed",
                               "collab_completed",
                               "summary_daily",
                               "summary_weekly",
                               "summary_overdue",
                               "summary_morning",
                               "summary_afternoon",
                               "summary_evening",
                               "dnd_enabled",
                               "master_notifications_enabled"};

// Loose but sound: something, "@", something, ".", something, without blanks.
bool plausible_email(std::string_view text) {
  const auto at = text.find('@');
  if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos)
    return false;
  const auto dot = text.rfind('.');
  if (dot == std::string_view::npos || dot < at + 2 || dot + 1 >= text.size()) return false;
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Checks one field of a saved group; adds to `errors` and leaves `out` alone when it is wrong.
void take_field(const std::string& name, const json& value, json& out,
                http::ValidationErrors& errors, const Texts& t) {
  const auto invalid = [&](const Phrase& phrase = texts::kInvalidField) {
    errors.add(name, t(phrase, {{"field", name}}));
  };
  if (std::find(kFlags.begin(), kFlags.end(), name) != kFlags.end()) {
    if (value.is_boolean()) {
      out[name] = value.get<bool>();
    } else if (value.is_number_integer() && (value == 0 || value == 1)) {
      // 0 and 1 become real booleans, because flag() in the quiet-hours rules counts a stored
      // number as off.
      out[name] = value == 1;
    } else {
      invalid();
    }
  } else if (name == "preferred_notification_email") {
    // Null or blank clears the address, and show_preferences then falls back to the account's own.
    // The 255-byte limit below applies to the text as sent, before trimming.
    if (value.is_null() || (value.is_string() && trimmed(value.get<std::string>()).empty())) {
      out[name] = nullptr;
    } else if (value.is_string() && value.get<std::string>().size() <= 255 &&
               plausible_email(trimmed(value.get<std::string>()))) {
      out[name] = trimmed(value.get<std::string>());
    } else {
      invalid(texts::kInvalidEmail);
    }
  } else if (name == "email_task_limit") {
    // Null is refused here, unlike in the other fields that are not flags: this one has no unset
    // state, and its default is 5.
    if (value.is_number_integer() && (value == 5 || value == 10 || value == 25 || value == 50)) {
      out[name] = value;
    } else {
      invalid();
    }
  } else if (name == "summary_interval") {
    if (value.is_null()) {
      out[name] = nullptr;
    } else if (value.is_number_integer() &&
               (value == 30 || value == 60 || value == 180 || value == 360)) {
      out[name] = value;
    } else {
      invalid();
    }
  } else if (name == "dnd_start" || name == "dnd_end") {
    // Clearing either end switches the period off, since is_quiet needs both.
    if (value.is_null()) {
      out[name] = nullptr;
    } else if (value.is_string() && minutes_of_day(value.get<std::string>())) {
      out[name] = value;
    } else {
      invalid(texts::kInvalidTime);
    }
  } else if (name == "summary_times") {
    if (value.is_null()) {
      out[name] = nullptr;
      return;
    }
    std::set<std::string> seen;
    json times = json::array();
    // The limit counts entries before repeats are dropped. A value that fails this test is looped
    // over as an empty array, so the loop body runs only on a real list.
    bool ok = value.is_array() && value.size() <= 48;
    for (const auto& time : ok ? value : json::array()) {
      if (!time.is_string() || !minutes_of_day(time.get<std::string>())) {
        ok = false;
      } else if (seen.insert(time.get<std::string>()).second) {
        // insert() tells whether the time is new, so repeats go and the sent order stays:
        // ["08:00", "08:00", "07:30"] is stored as ["08:00", "07:30"].
        times.push_back(time);
      }
    }
    // One bad entry refuses the whole list, and an empty list is stored as null. The cast to void
    // gives both branches the type that invalid() returns.
    ok ? void(out[name] = times.empty() ? json(nullptr) : times) : invalid(texts::kInvalidTime);
  } else if (name == "dnd_days") {
    if (value.is_null()) {
      out[name] = nullptr;
      return;
    }
    std::set<std::string> days;
    bool ok = value.is_array();
    for (const auto& day : ok ? value : json::array()) {
      // A day may come as 6 or "6"; both become the one-character text that is_quiet compares
      // with. A value that is neither text nor integer turns into "" and fails the length test.
      const std::string text =
          day.is_string() ? day.get<std::string>()
                          : (day.is_number_integer() ? std::to_string(day.get<int>()) : "");
      if (text.size() != 1 || text[0] < '0' || text[0] > '6')
        ok = false;
      else
        days.insert(text);
    }
    // The set sorts the days and removes repeats: [6, "0", 6] is stored as ["0", "6"].
    ok ? void(out[name] = days.empty() ? json(nullptr) : json(days)) : invalid();
  }
  // Other names are not preferences: left alone.
}

std::int64_t scope_enterprise(store::Connection& db, const store::User& user,
                              const http::Request& request) {
  // `enterprise_uuid` of the query, else the scope header, else the last organisation.
  if (const auto uuid = request.query_value("enterprise_uuid"); uuid && !uuid->empty()) {
    store::OrganisationRepository repo(db);
    return require_membership_by_uuid(repo, user, *uuid).enterprise.id;
  }
  return require_scope_organisation(db, user, request, std::nullopt).enterprise.id;
}

http::Response show_preferences(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const std::int64_t enterprise_id = scope_enterprise(*db, user, request);
  json record = load_preferences(*db, user.id, enterprise_id);
  // Filled in for display and not saved, so the account's address shows until the user saves one
  // of their own.
  if (record["preferred_notification_email"].is_null()) {
    record["preferred_notification_email"] = user.email;
  }
  return http::Response::json(record);
}

// One group (or any set of known fields) is merged into the stored record; a wrong field
// refuses the whole save.
http::Response save_preferences(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const json body = request.json_body();
  const std::int64_t enterprise_id = scope_enterprise(*db, user, request);
  const Texts t(user);
  http::ValidationErrors errors;
  json changes = json::object();
  for (const auto& [name, value] : body.items()) take_field(name, value, changes, errors, t);
  // Must come before the transaction: `changes` may already hold the valid fields of a request
  // that is refused.
  errors.throw_if_any();
  store::Transaction tx(*db);
  json record = load_preferences(*db, user.id, enterprise_id);
  // update() replaces values key by key: a null overwrites, a list is not joined to the old one,
  // and fields that were not sent keep what they had.
  record.update(changes);
  store::NotificationPreferenceRepository(*db).save(user.id, enterprise_id, record.dump(),
                                                    clock::now_seconds());
  tx.commit();
  return http::Response::json({{"message", t(texts::kDone)}, {"data", record}});
}

}  // namespace

json default_preferences() {
  json p = json::object();
  for (const char* flag : kFlags) p[flag] = false;
  // Has to follow the loop, which has just set this flag to false with the others.
  p["master_notifications_enabled"] = true;
  p["preferred_notification_email"] = nullptr;
  p["email_task_limit"] = 5;
  p["summary_interval"] = nullptr;
  p["summary_times"] = nullptr;
  p["dnd_start"] = nullptr;
  p["dnd_end"] = nullptr;
  p["dnd_days"] = nullptr;
  return p;
}

json load_preferences(store::Connection& db, std::int64_t user_id, std::int64_t enterprise_id) {
  json record = default_preferences();
  if (const auto stored =
          store::NotificationPreferenceRepository(db).find(user_id, enterprise_id)) {
    // With exceptions off, unreadable text parses to a discarded value. That is not an object, so
    // the defaults stand instead of the request failing.
    const json saved = json::parse(stored->record, nullptr, false);
    if (saved.is_object()) record.update(saved);
  }
  return record;
}

// Each name returned is one of kFlags, and so off until the user saves it as on. A type without a
// line here, such as "card_mention", gives an empty view. The views point at literals and stay
// valid.
std::string_view email_preference_for(std::string_view type) {
  if (type == "responsable_card") return "work_assigned_to_me";
  if (type == "deadline_reached" || type == "due-date") return "work_deadline_reached";
  if (type == "promoted") return "work_shared_with_me";
  if (type == "card_updated" || type == "card_comment") return "collab_details_changed";
  return {};
}

void register_notification_preferences(http::Router& router, ServiceContext& ctx) {
  router.get("/api/notification-preferences", handler(ctx, show_preferences));
  router.post("/api/notification-preferences", handler(ctx, save_preferences));
}

}  // namespace vorn::api
