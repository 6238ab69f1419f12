/*
 * Answers the link-preview route for a signed-in caller: the address is checked, the page fetched
 * under the address policy, and its head turned into JSON. An address refused before or during the
 * fetch becomes a validation error on `url`; a page that was allowed but not read becomes a 502.
 * The handler waits for the remote page, so the route is registered as blocking work.
 */
#include "api/link_preview/link_preview.hpp"

#include "api/chat/chat_texts.hpp"
#include "api/link_preview/html_meta.hpp"
#include "api/link_preview/page_fetcher.hpp"
#include "api/session.hpp"
#include "http/error.hpp"

namespace vorn::api {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxUrl = 2048;
constexpr Phrase kRefused{"Endereço não permitido para pré-visualização.",
                          "This address cannot be previewed."};
constexpr Phrase kUnreadable{"Não foi possível ler a página.", "The page could not be read."};

json optional(const std::optional<std::string>& text) { return text ? json(*text) : json(); }

http::Response preview(ServiceContext& ctx, http::Request& request) {
  std::string url;
  Texts t("pt-BR");
  {
    // The connection is given back at the end of this block, so none is held while a slow page is
    // fetched.
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    t = Texts(user);
  }
  url = request.query_value("url").value_or("");
  if (url.empty() || url.size() > kMaxUrl || web_scheme(url).empty()) {
    http::ValidationErrors errors;
    errors.add("url", t(kRefused));
    errors.throw_if_any();
  }
  const AddressPolicy policy{ctx.settings.host, ctx.settings.port,
                             ctx.settings.link_preview_test_port};
  const FetchedPage page = fetch_page(url, policy);
  if (page.outcome == FetchedPage::Outcome::kRefused) {
    http::ValidationErrors errors;
    errors.add("url", t(kRefused));
    errors.throw_if_any();
  }
  // A reply without a content type is let through; "image/png" is not, while
  // "application/xhtml+xml" passes because it contains "html".
  if (page.outcome != FetchedPage::Outcome::kOk ||
      (!page.content_type.empty() && page.content_type.find("html") == std::string::npos)) {
    throw http::HttpError(502, t(kUnreadable));
  }
  // Relative addresses are resolved against `page.url`, where the redirects ended, while the reply
  // repeats the address asked for.
  const PageMeta meta = read_page_meta(page.body, page.url);
  return http::Response::json({{"url", url},
                               {"title", optional(meta.title)},
                               {"description", optional(meta.description)},
                               {"image", optional(meta.image)},
                               {"siteName", optional(meta.site_name)},
                               {"favicon", optional(meta.favicon)}});
}

}  // namespace

void register_link_preview(http::Router& router, ServiceContext& ctx) {
  router.get("/api/link-preview", handler(ctx, preview), http::Work::kBlocking);
}

}  // namespace vorn::api
