#include "api/board/board.hpp"

#include "api/board/board_replies.hpp"
#include "api/board/board_texts.hpp"
#include "api/board/board_view.hpp"
#include "api/board/card_order.hpp"
#include "api/board/column_pages.hpp"
#include "api/pipelines/pipeline_texts.hpp"
#include "api/request_fields.hpp"
#include "api/session.hpp"
#include "api/work/face_text.hpp"
#include "api/work/work_json.hpp"
#include "http/error.hpp"
#include "http/paging.hpp"
#include "store/card_faces.hpp"
#include "store/pipelines.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

// Both card reads use the same default, so a client that sends no size can go on from the
// snapshot: page 1 holds cards 1 to 20 and page 2 starts at card 21.
constexpr std::int64_t kPerPage = 20;
constexpr std::int64_t kMaxPerPage = 100;

// The kept reply when nothing was written since it was made for this caller and address; else
// the one `make` answers (kept when it is a success), read in one read transaction. Called after
// the caller's session check (which may write), before any read the reply depends on (the
// caller's rights included).
template <typename Make>
http::Response kept_or_made(ServiceContext& ctx, store::Connection& db, const store::User& user,
                            const http::Request& request, Make make) {
  const std::uint64_t generation = store::write_generation();
  const std::string key = BoardReplies::key(ctx.database.file().string(), user, request);
  if (auto body = board_replies().find(key, generation)) {
    http::Response reply;
    reply.shared_body = std::move(body);
    reply.headers.emplace_back("Content-Type", "application/json");
    return reply;
  }
  http::Response reply = [&] {
    store::ReadTransaction consistent(db);
    return make();
  }();
  if (reply.status == 200) {
    reply.shared_body = std::make_shared<const std::string>(std::move(reply.body));
    reply.body.clear();
    board_replies().keep(key, generation, reply.shared_body);
  }
  return reply;
}

EnvironmentAccess environment_named(store::Connection& db, const store::User& user,
                                    const http::Request& request) {
  store::EnvironmentRepository repo(db);
  return require_environment(db, user, request,
                             find_environment(repo, request.param("environment")));
}

// Every column of the environment, hidden ones included, in order, each with the first page of
// its cards under the view (`cards`) and their number (`total_cards`). Needs "view".
http::Response snapshot_of(store::Connection& db, const store::User& user,
                           const http::Request& request) {
  const Texts t(user);
  const EnvironmentAccess a = environment_named(db, user, request);
  const http::PageRequest paging = http::page_request(request, kPerPage, kMaxPerPage);
  ColumnPages pages(db, a, user, board_filter(request, t));
  const auto columns = store::PipelineRepository(db).of_environment(a.environment.id);
  std::vector<ColumnPage> firsts;
  firsts.reserve(columns.size());
  for (const auto& column : columns)
    firsts.push_back(pages.by_number(column, paging.page, paging.per_page));
  std::vector<const ColumnPage*> list;
  std::size_t items = 0;
  for (const auto& page : firsts) {
    list.push_back(&page);
    items += page.items.size();
  }
  const ColumnPages::Faces faces = pages.faces_of(list);
  http::Response reply;
  reply.body.reserve(1024 * (items + columns.size()));
  reply.body = "{\"pipelines\":[";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) reply.body += ',';
    // Each page is written in its place in the reply, not made apart and copied in.
    face_text::column_item(reply.body, columns[i], firsts[i].total, [&](std::string& out) {
      ColumnPages::write_reply(out, firsts[i], faces);
    });
  }
  reply.body += "]}";
  reply.headers.emplace_back("Content-Type", "application/json");
  return reply;
}

http::Response snapshot(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  return kept_or_made(ctx, *db, user, request, [&] { return snapshot_of(*db, user, request); });
}

// One page of a column under the view: by `after` (a cursor from `next_cursor`) when given, else
// by number (`nextPage`, or `page`). Needs "view".
http::Response column_page_of(store::Connection& db, const store::User& user,
                              const http::Request& request) {
  const Texts t(user);
  const std::int64_t id = parse_id(request.param("pipeline"));
  const auto column = id > 0 ? store::PipelineRepository(db).by_id(id) : std::nullopt;
  if (!column || column->deleted_at) throw http::HttpError(404, t(pipeline_texts::kNotFound));
  const EnvironmentAccess a = require_environment(
      db, user, request, store::EnvironmentRepository(db).by_id(column->environment_id));
  const store::CardFilter view = board_filter(request, t);
  const http::PageRequest paging = http::page_request(request, kPerPage, kMaxPerPage);
  ColumnPages pages(db, a, user, view);
  ColumnPage page;
  const auto after = request.query_value("after");
  if (after && !after->empty() && *after != "null") {
    const auto cursor = store::decode_cursor(*after, view.sort_field);
    if (!cursor) {
      http::ValidationErrors errors;
      errors.add("after", t(board_texts::kInvalidValue, {{"field", "after"}}));
      errors.throw_if_any();
    }
    page = pages.after(*column, *cursor, paging.per_page);
  } else {
    std::int64_t number = paging.page;
    if (const auto next = request.query_value("nextPage"); next && parse_id(*next) > 0)
      number = std::min<std::int64_t>(parse_id(*next), 1'000'000'000);
    page = pages.by_number(*column, number, paging.per_page);
  }
  http::Response reply;
  reply.body.reserve(1024 * (page.items.size() + 1));
  reply.body = "{\"card_pivot\":";
  ColumnPages::write_reply(reply.body, page, pages.faces_of({&page}));
  reply.body += ",\"next_cursor\":";
  if (page.more && !page.items.empty())
    face_text::string(reply.body, store::encode_cursor(page.items.back().position));
  else
    reply.body += "null";
  reply.body += ",\"pipeline_id\":";
  face_text::number(reply.body, column->id);
  reply.body += '}';
  reply.headers.emplace_back("Content-Type", "application/json");
  return reply;
}

http::Response column_page(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  return kept_or_made(ctx, *db, user, request, [&] { return column_page_of(*db, user, request); });
}

// The environment's custom field definitions, in order, with their options. Needs "view".
http::Response inputs(ServiceContext& ctx, http::Request& request) {
  auto db = ctx.database.acquire();
  const store::User user = require_user(*db, request);
  const EnvironmentAccess a = environment_named(*db, user, request);
  json list = json::array();
  // `list` starts as an array, so an environment without definitions answers [] and not null.
  for (const auto& input : store::environment_inputs(*db, a.environment.id))
    list.push_back(input_json(input));
  return http::Response::json({{"inputs", std::move(list)}});
}

}  // namespace

void register_board(http::Router& router, ServiceContext& ctx) {
  router.get("/api/environment/{environment}/board", handler(ctx, snapshot));
  router.get("/api/pipeline/cards/{pipeline}", handler(ctx, column_page));
  router.get("/api/inputs/{environment}", handler(ctx, inputs));
  router.put("/api/card/order", handler(ctx, move_card));
}

}  // namespace vorn::api
