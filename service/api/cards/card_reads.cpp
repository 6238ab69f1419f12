// Reading cards: one card, its counters, and the lists of its subtasks and checklist items.
#include <sstream>

#include "api/cards/card_access.hpp"
#include "api/cards/card_input.hpp"
#include "api/cards/card_replies.hpp"
#include "api/cards/card_routes.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "http/paging.hpp"
#include "store/cards.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// Every handler here resolves the caller, loads the card through require_card and only then reads,
// so access is settled before any data is fetched. The counters all come from the store's card
// details. Both child lists run through child_page, which turns the query string into a store
// listing and wraps the rows as a page; a single flag separates subtasks from checklist items.
// Nothing is written and no events are queued.
constexpr std::int64_t kPerPage = 20;

// A comma-joined query value (also given as repeated `name[]`), blanks dropped.
std::vector<std::string> list_value(const http::Request& request, const std::string& name) {
  std::vector<std::string> items;
  // Both spellings are read and their items joined, plain name first. With status=a,,b and
  // status[]=c the result is a, b, c; repeated items are kept.
  for (const auto& key : {name, name + "[]"}) {
    std::stringstream stream(request.query_value(key).value_or(""));
    for (std::string item; std::getline(stream, item, ',');)
      if (const auto t = trimmed(item); !t.empty()) items.push_back(t);
  }
  return items;
}

std::vector<std::int64_t> id_list(const http::Request& request, const std::string& name) {
  // Entries that do not parse to a positive id are skipped without an error: 3,0,8 gives 3, 8. If
  // none is left, the result is the same as when the filter was not sent.
  std::vector<std::int64_t> ids;
  for (const auto& item : list_value(request, name))
    if (const auto id = parse_id(item); id > 0) ids.push_back(id);
  return ids;
}

// A day filter ("yyyy-MM-dd" or "dd-MM-yyyy"); an unreadable one is ignored.
std::optional<std::string> day_value(const http::Request& request, const std::string& name) {
  const auto text = request.query_value(name);
  if (!text) return std::nullopt;
  const auto parsed = parse_card_date(trimmed(*text));
  // The parser puts the day first as yyyy-MM-dd in each form it returns, so the first ten
  // characters are the day. For an ISO instant this is the day as written, with no zone
  // conversion.
  return parsed ? std::optional(parsed->substr(0, 10)) : std::nullopt;
}

// GET /card/{card}: `card`, the whole record (a card in the trash too, with its `deleted_at`).
http::Response show(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  // The final true lets a trashed card through; the other handlers here leave it out.
  const CardAccess a = require_card(*db, user, request, parse_id(request.param("card")), true);
  return http::Response::json(
      {{"card", card_record(*db, a.card, RelatedCards(*db, user, a.enterprise_id()))}});
}

// GET /card/count-data?card_id=N: the card's counters.
http::Response count_data(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const CardAccess a =
      require_card(*db, user, request, parse_id(request.query_value("card_id").value_or("")));
  // One details call supplies every counter below. subtasks_count and checklist_subtasks_count
  // hold pending children only, while done is derived: 5 items with 2 pending gives 3 done.
  const store::CardDetails d = store::CardRepository(*db).details(a.card);
  return http::Response::json(
      {{"card_id", a.card.id},
       {"subtasks_count", d.subtasks_pending},
       {"checklist_subtasks_count", d.checklist_pending},
       {"checklist_summary",
        {{"done", d.checklist_total - d.checklist_pending}, {"total", d.checklist_total}}},
       {"comments_count", d.comments_count},
       {"notes_count", d.notes_count},
       {"responsables_count", d.responsables.size()},
       {"labels_count", d.labels.size()}});
}

json child_page(store::Connection& db, const store::User& user, const http::Request& request,
                const CardAccess& parent, bool checklist) {
  store::ChildListing listing;
  listing.parent_id = parent.card.id;
  listing.checklist = checklist;
  // Without a step, subtasks default to the pending ones and checklist items to no step at all.
  // Any value other than the two known ones is cleared as well, so "all" leaves the step empty.
  listing.step = request.query_value("step").value_or(checklist ? "" : "pending");
  if (listing.step != "pending" && listing.step != "finish") listing.step.clear();
  listing.search = trimmed(request.query_value("search").value_or(""));
  for (const auto& p : list_value(request, "priority")) {
    // Both words ask for cards without a priority and are passed on as "none". A name
    // parse_priority does not know is dropped, so a list of only unknown names filters nothing.
    if (p == "none" || p == "null")
      listing.priorities.push_back("none");
    else if (const auto value = parse_priority(p))
      listing.priorities.push_back(*value);
  }
  listing.statuses = list_value(request, "status");
  listing.responsibles = id_list(request, "responsible");
  listing.labels = id_list(request, "tags");
  listing.created_from = day_value(request, "created_from");
  listing.created_to = day_value(request, "created_to");
  listing.conclusion_from = day_value(request, "conclusion_from");
  listing.conclusion_to = day_value(request, "conclusion_to");
  listing.due_from = day_value(request, "due_date_from");
  listing.due_to = day_value(request, "due_date_to");
  // `sortBy` (or `sort`) names the order; "sort_card" and "sort" are the manual one.
  std::string sort_by = request.query_value("sortBy").value_or("");
  // sort is consulted only when sortBy is missing or empty. The aliases are then mapped to one
  // name each, and other names pass through unchanged.
  if (sort_by.empty()) sort_by = request.query_value("sort").value_or("");
  if (sort_by == "created" || sort_by == "date_create") sort_by = "created_at";
  if (sort_by == "date" || sort_by == "duedate") sort_by = "due_date";
  listing.sort_by = sort_by.empty() || sort_by == "sort_card" ? "sort" : sort_by;
  // The mere presence of sort_priority overrides the order chosen above, whatever its value.
  if (request.query_value("sort_priority")) listing.sort_by = "priority";
  // Either parameter can turn the order round, so order=desc still applies when sort_priority is
  // asc.
  listing.descending = request.query_value("order").value_or("asc") == "desc" ||
                       request.query_value("sort_priority").value_or("") == "desc";
  // 20 rows by default, with 100 passed as the upper limit.
  const http::PageRequest page = http::page_request(request, kPerPage, 100);
  listing.offset = page.offset();
  listing.limit = page.per_page;
  // Filled in by children() along with the rows, so it is meaningful only after that call.
  std::int64_t total = 0;
  store::CardRepository cards(db);
  json items = json::array();
  // Built once for the whole page and shared by the rows, not rebuilt for each child.
  const RelatedCards related(db, user, parent.enterprise_id());
  for (const auto& child : cards.children(listing, total)) {
    // Checklist rows use a smaller shape that needs only the item and its responsible members,
    // which takes a details call per row.
    if (checklist)
      items.push_back(checklist_item_json(child, cards.details(child).responsables));
    else
      items.push_back(card_record(db, child, related));
  }
  json reply = http::page_reply(std::move(items), page, total);
  // True when rows remain after this page. At offset 20 with 20 per page, a total of 45 gives a
  // next page, while a total of 40 gives null.
  const bool more = page.offset() + page.per_page < total;
  reply["next_page_url"] = more ? json("/api/card/" + std::to_string(parent.card.id) +
                                       (checklist ? "/checklist" : "/subtask") +
                                       "?page=" + std::to_string(page.page + 1))
                                : json(nullptr);
  return reply;
}

// GET /card/{card}/subtask: `subtasks` (a page with `next_page_url`) and `total`.
http::Response subtasks(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const CardAccess a = require_card(*db, user, request, parse_id(request.param("card")));
  json page = child_page(*db, user, request, a, false);
  // Copied out before the page is moved into the reply; reading it afterwards would look into a
  // moved-from object.
  const json total = page["total"];
  return http::Response::json({{"subtasks", std::move(page)}, {"total", total}});
}

// GET /card/{card}/checklist: the same shape for checklist items.
http::Response checklist(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const CardAccess a = require_card(*db, user, request, parse_id(request.param("card")));
  // Only the flag differs from the subtask list. The reply keeps the key "subtasks", so a client
  // can read both lists the same way.
  json page = child_page(*db, user, request, a, true);
  const json total = page["total"];
  return http::Response::json({{"subtasks", std::move(page)}, {"total", total}});
}

// GET /card/subtaskamount/{card} and /card/checklistamount/{card}: pending children.
http::Response pending_subtasks(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const CardAccess a = require_card(*db, user, request, parse_id(request.param("card")));
  const auto pending = store::CardRepository(*db).details(a.card).subtasks_pending;
  // The same number goes out under two keys.
  return http::Response::json({{"count", pending}, {"amount_subtask_pending", pending}});
}

// Counts pending checklist items but answers under the same two keys as the subtask count,
// amount_subtask_pending included.
http::Response pending_checklist(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const CardAccess a = require_card(*db, user, request, parse_id(request.param("card")));
  const auto pending = store::CardRepository(*db).details(a.card).checklist_pending;
  return http::Response::json({{"count", pending}, {"amount_subtask_pending", pending}});
}

}  // namespace

void register_card_reads(http::Router& router, ServiceContext& ctx) {
  // The literal count-data also fits the {card} pattern on the next line. Keep it registered
  // first, so that a router that takes the first match does not read it as a card id.
  router.get("/api/card/count-data", handler(ctx, count_data));
  router.get("/api/card/{card}", handler(ctx, show));
  router.get("/api/card/{card}/subtask", handler(ctx, subtasks));
  router.get("/api/card/{card}/checklist", handler(ctx, checklist));
  router.get("/api/card/subtaskamount/{card}", handler(ctx, pending_subtasks));
  router.get("/api/card/checklistamount/{card}", handler(ctx, pending_checklist));
}

}  // namespace vorn::api
