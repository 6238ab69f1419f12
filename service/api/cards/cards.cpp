/*
 * Answers the organisation-wide card search and binds the request groups of the cards family to
 * the router. The search takes the full ordered list of matching ids from the store, then loads
 * just the cards of the requested page. Each loaded card is completed with its ancestors and with
 * the placements that lie in environments the caller can see.
 */
#include "api/cards/cards.hpp"

#include <set>

#include "api/cards/card_routes.hpp"
#include "api/environments/environment_access.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/work_json.hpp"
#include "http/paging.hpp"
#include "http/url.hpp"
#include "store/cards.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

constexpr std::int64_t kPerPage = 20;

json card_reference(const store::Card& c) {
  return {{"id", c.id}, {"uuid", c.uuid}, {"title", c.title}};
}

// Cards of the organisation the caller may see whose title contains `search`, newest first:
// `card` holds the page (`data`, `current_page`, `last_page`, `per_page`, `total`,
// `next_page_url`). Each item is the card with its placements (those of its top-level card for a
// subtask), `environment_id`, `parent_card` and `parent_info_tree` (ancestors, top-level first).
http::Response search(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const Access org =
      require_scope_organisation(*db, user, request, parse_id(request.param("enterprise")));
  const std::string text = trimmed(request.query_value("search").value_or(""));
  const http::PageRequest page = http::page_request(request, kPerPage, kPerPage);
  // Resolved once and used twice: to limit what the store finds, and again below to filter the
  // placements of each card found.
  const auto environments = visible_environments(*db, user, org);
  const std::set<std::int64_t> visible = environments.ids();
  store::CardRepository cards(*db);
  const auto found = cards.search(org.enterprise.id, user.id, visible,
                                  environments.ids_with_columns_whole(), text);
  json items = json::array();
  const auto total = static_cast<std::int64_t>(found.size());
  // With 45 hits, an offset of 40 and 20 per page, the loop covers indexes 40 to 44. An offset
  // past the end gives an empty page.
  for (std::int64_t i = page.offset(); i < std::min(total, page.offset() + page.per_page); ++i) {
    const auto card = cards.by_id(found[static_cast<std::size_t>(i)]);
    // A card that can no longer be loaded is left out, so the page may be shorter than its size
    // while `total` still counts it.
    if (!card) continue;
    const auto chain = cards.ancestors(*card);
    const store::CardDetails details = cards.details(chain.empty() ? *card : chain.front());
    json item = card_json(*card);
    json placements = json::array();
    for (const auto& p : details.placements) {
      // The top-level card may also sit in environments closed to the caller; those placements are
      // dropped so that the answer does not reveal them.
      if (visible.contains(p.environment_id)) placements.push_back(placement_json(p));
    }
    // The first visible placement decides the environment shown, and null stands for none.
    item["environment_id"] = placements.empty() ? json(nullptr) : placements[0]["environment_id"];
    item["card_pivots"] = placements;
    item["card_pivots_filtered"] = placements;
    // The chain runs from the top-level card down, so its last entry is the direct parent.
    item["parent_card"] = chain.empty() ? json(nullptr) : card_reference(chain.back());
    json tree = json::array();
    for (const auto& ancestor : chain) tree.push_back(card_reference(ancestor));
    item["parent_info_tree"] = tree;
    items.push_back(std::move(item));
  }
  json reply = http::page_reply(std::move(items), page, total);
  // With 45 hits and 20 per page, offset 20 still has a next page (40 < 45), but offset 40 has
  // none (60 > 45).
  const bool more = page.offset() + page.per_page < total;
  // The search text is percent-encoded because it may hold spaces or an `&`, which would break the
  // query string.
  reply["next_page_url"] = more ? json("/api/card/all-card/" + std::to_string(org.enterprise.id) +
                                       "?page=" + std::to_string(page.page + 1) +
                                       "&search=" + http::percent_encode(text))
                                : json(nullptr);
  return http::Response::json({{"card", reply}});
}

}  // namespace

void register_cards(http::Router& router, ServiceContext& ctx) {
  router.get("/api/card/all-card/{enterprise}", handler(ctx, search));
  register_card_creation(router, ctx);
  register_card_reads(router, ctx);
  register_card_changes(router, ctx);
  register_card_responsibles(router, ctx);
  register_card_deletion(router, ctx);
  register_card_moves(router, ctx);
}

}  // namespace vorn::api
