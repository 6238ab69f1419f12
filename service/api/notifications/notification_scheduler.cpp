/*
 * Does the timed notification work in three steps: reached deadlines become notifications, owed
 * mail is sent, summaries are sent. tick() keeps that order, so a deadline announced in a round is
 * already stored when the same round looks for owed mail. Each step takes its own connection and
 * keeps its progress in the database (a watermark, an e-mailed mark, the time of the last
 * summary). The two mail steps share the helpers for item lines, limits and addresses.
 */
#include "api/notifications/notification_scheduler.hpp"

#include <exception>

#include "api/live/live_events.hpp"
#include "api/notifications/notification_texts.hpp"
#include "api/notifications/notify.hpp"
#include "api/notifications/preferences.hpp"
#include "api/notifications/quiet_hours.hpp"
#include "api/reply_texts.hpp"
#include "core/log.hpp"
#include "store/deadlines.hpp"
#include "store/notification_preferences.hpp"
#include "store/notifications.hpp"
#include "store/organisations.hpp"
#include "store/users.hpp"

// Drafts are written with designated initializers that leave defaulted members out; GCC 12
// warns about that even though every member has a default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vorn::api {
namespace {

using nlohmann::json;
namespace texts = notification_texts;

// A missing or non-string member gives an empty string, so an odd context makes a shorter line
// instead of an exception.
std::string text_of(const json& context, const char* name) {
  const auto it = context.find(name);
  return it != context.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "- Title: message" of a stored notification.
std::string line_of(const store::Notification& n) {
  const json context = json::parse(n.context, nullptr, false);
  // Without a usable context the line falls back to the family, for example "- card".
  if (!context.is_object()) return "- " + n.notification_type;
  return "- " + text_of(context, "title") + ": " + text_of(context, "message");
}

// Numbers other than 10, 25 and 50 become 5: a stored 7 gives 5.
std::int64_t limit_of(const json& preferences) {
  const auto limit = preferences.value("email_task_limit", 5);
  return limit == 10 || limit == 25 || limit == 50 ? limit : 5;
}

// Where a user's notification mail goes: their chosen address, else their account's.
std::string address_of(const json& preferences, const store::User& user) {
  const auto it = preferences.find("preferred_notification_email");
  return it != preferences.end() && it->is_string() && !it->get<std::string>().empty()
             ? it->get<std::string>()
             : user.email;
}

}  // namespace

void NotificationScheduler::tick(std::int64_t now) {
  for (auto step :
       {&NotificationScheduler::announce_deadlines, &NotificationScheduler::send_owed_mail,
        &NotificationScheduler::send_summaries}) {
    // The try is inside the loop, so a step that throws ends alone and the later steps still run.
    try {
      (this->*step)(now);
    } catch (const std::exception& e) {
      log::error(std::string("notifications: a scheduled round failed: ") + e.what());
    }
  }
}

void NotificationScheduler::announce_deadlines(std::int64_t now) {
  auto db = database_.acquire();
  const http::Request no_request;
  LiveEvents live(broadcaster_, no_request);
  {
    // Notices, notifications and the new watermark commit together; after a failure the next round
    // covers the same span again.
    store::Transaction tx(*db);
    store::DeadlineRepository deadlines(*db);
    const auto last = deadlines.watermark();
    // A round at or before the stored moment does nothing, so a clock set back cannot move the
    // watermark back.
    if (last && now <= *last) return;
    if (last) {
      for (const auto& d :
           deadlines.reached(store::due_date_text(*last), store::due_date_text(now))) {
        for (const std::int64_t person : d.people) {
          // The notice is keyed by card, due date and person, so a changed due date counts as a
          // new deadline while a repeated one is skipped.
          if (!deadlines.record_notice(d.card_id, d.due_date, person, now)) continue;
          notify(*db, live,
                 {.user_id = person,
                  .enterprise_id = d.enterprise_id,
                  .type = "deadline_reached",
                  .card_id = d.card_id,
                  .environment_id = d.environment_id});
        }
      }
    }
    deadlines.set_watermark(now);
    tx.commit();
  }
  // Published after the commit, so no window hears of a notification that a rollback removed.
  live.publish();
}

void NotificationScheduler::send_owed_mail(std::int64_t now) {
  auto db = database_.acquire();
  store::NotificationRepository notifications(*db);
  const auto moment = local_moment(now);
  for (const auto& [user_id, enterprise_id] : notifications.owners_with_pending_email()) {
    const json preferences = load_preferences(*db, user_id, enterprise_id);
    const auto user = store::UserRepository(*db).by_id(user_id);
    const auto enterprise = store::OrganisationRepository(*db).by_id(enterprise_id);
    // Owners who want no mail still have their items marked below without a send, so that backlog
    // is not mailed when the master switch is turned back on.
    const bool wanted = user && enterprise && !enterprise->deleted_at &&
                        preferences.value("master_notifications_enabled", true) == true;
    // Items are left unmarked here, which keeps them owed until a round after the quiet period.
    if (wanted && is_quiet(preferences, moment)) continue;
    const auto owed = notifications.pending_email(user_id, enterprise_id, limit_of(preferences));
    {
      // Marked before the send: a failure after this commit loses one mail rather than repeating
      // it every round.
      store::Transaction tx(*db);
      for (const auto& n : owed) notifications.mark_emailed(n.id);
      tx.commit();
    }
    if (!wanted || owed.empty()) continue;
    const Texts t(*user);
    std::string body = t(texts::kGreeting, {{"name", user->name}}) + "\n\n";
    for (const auto& n : owed) body += line_of(n) + "\n";
    body += '\n';
    body += t(texts::kOpen, {{"url", settings_.public_url}});
    body += '\n';
    mail_.send(*db, {address_of(preferences, *user),
                     t(texts::kMailSubject,
                       {{"count", std::to_string(owed.size())}, {"enterprise", enterprise->name}}),
                     body});
  }
}

void NotificationScheduler::send_summaries(std::int64_t now) {
  auto db = database_.acquire();
  store::NotificationPreferenceRepository repo(*db);
  const auto moment = local_moment(now);
  for (const auto& stored : repo.all_live()) {
    const json preferences = load_preferences(*db, stored.user_id, stored.enterprise_id);
    if (preferences.value("master_notifications_enabled", true) != true) continue;
    const auto interval = preferences.find("summary_interval");
    // The section flags, such as `summary_daily`, do not make a schedule by themselves; it takes a
    // time or a whole-number interval.
    const bool scheduled = !summary_minutes(preferences).empty() ||
                           (interval != preferences.end() && interval->is_number_integer());
    if (!scheduled) continue;
    const auto last = repo.last_summary(stored.user_id, stored.enterprise_id);
    if (!last) {
      // The clock of a user's summaries starts at the first round that finds them scheduled.
      repo.set_last_summary(stored.user_id, stored.enterprise_id, now);
      continue;
    }
    // A summary held back by quiet hours keeps its old time, so it is still due once they end.
    if (!summary_due(preferences, *last, now) || is_quiet(preferences, moment)) continue;
    // Stored before the content is built, so a summary with nothing to say also starts a new
    // interval. `last` keeps the earlier moment for the unread queries.
    repo.set_last_summary(stored.user_id, stored.enterprise_id, now);
    const auto user = store::UserRepository(*db).by_id(stored.user_id);
    const auto enterprise = store::OrganisationRepository(*db).by_id(stored.enterprise_id);
    if (!user || !enterprise) continue;
    const Texts t(*user);
    const std::int64_t limit = limit_of(preferences);
    std::string sections;
    store::NotificationRepository notifications(*db);
    const auto unread = notifications.unread_since(user->id, enterprise->id, *last, limit);
    if (!unread.empty()) {
      sections += t(texts::kSectionUnread) + "\n";
      for (const auto& n : unread) sections += line_of(n) + "\n";
      // What the limit cut off: 12 unread with a limit of 5 lists 5 and mentions 7 more.
      const auto rest = notifications.count_unread_since(user->id, enterprise->id, *last) -
                        static_cast<std::int64_t>(unread.size());
      if (rest > 0) sections += t(texts::kMore, {{"count", std::to_string(rest)}}) + "\n";
      sections += "\n";
    }
    store::DeadlineRepository deadlines(*db);
    // Appends one section if its flag is on and the span has cards; the order of the calls below
    // is the order in the mail.
    const auto cards = [&](const char* flag, const Phrase& title, const std::string& from,
                           const std::string& until) {
      if (preferences.value(flag, false) != true) return;
      const auto due = deadlines.due_for(user->id, enterprise->id, from, until, limit);
      if (due.empty()) return;
      sections += t(title) + "\n";
      for (const auto& c : due) {
        sections += "- " + c.title + " (" + t(texts::kDueOn, {{"date", c.due_date}}) + ")\n";
      }
      sections += "\n";
    };
    const std::string at = store::due_date_text(now);
    // The daily span is the next 86400 seconds, not the calendar day. The weekly span starts at
    // the same moment, so with both flags on a card due within a day is listed twice.
    cards("summary_overdue", texts::kSectionOverdue, "0000", at);
    cards("summary_daily", texts::kSectionToday, at, store::due_date_text(now + 86400));
    cards("summary_weekly", texts::kSectionWeek, at, store::due_date_text(now + 7 * 86400));
    if (sections.empty()) continue;
    mail_.send(*db, {address_of(preferences, *user),
                     t(texts::kSummarySubject, {{"enterprise", enterprise->name}}),
                     t(texts::kGreeting, {{"name", user->name}}) + "\n\n" + sections +
                         t(texts::kOpen, {{"url", settings_.public_url}}) + "\n"});
  }
}

}  // namespace vorn::api
