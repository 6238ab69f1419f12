/*
 * Runs one curl transfer per hop and decides after each whether to stop or go on to the redirect's
 * target. Before a hop the address is parsed, resolved and put to the policy; during it, curl's
 * callbacks check the socket address and cap the body, reporting back through a `Transfer`. One
 * deadline covers all hops. The outcome starts as failed, so the plain early returns mean a page
 * that could not be read.
 */
#include "api/link_preview/page_fetcher.hpp"

#include <curl/curl.h>
#include <netdb.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace vorn::api {
namespace {

// curl's global setup has to be done before the first transfer, and requests may arrive on several
// threads at once, so `call_once` makes the others wait for it.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
// Owns a string handed out by `curl_url_get`, which must go back through `curl_free`. Null is fine
// there, so a part that was never read needs no special case.
struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

struct Parts {
  std::string scheme;
  std::string host;
  std::string port;
};

std::optional<Parts> parse(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  Parts parts;
  CurlText scheme, host, port;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
      curl_url_get(u.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK ||
      curl_url_get(u.get(), CURLUPART_PORT, &port.text, CURLU_DEFAULT_PORT) != CURLUE_OK) {
    return std::nullopt;
  }
  parts.scheme = scheme.text;
  std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(), ::tolower);
  parts.host = host.text;
  parts.port = port.text;
  // An IPv6 host comes with brackets, which `getaddrinfo` does not take: "[::1]" becomes "::1".
  if (parts.host.size() > 2 && parts.host.front() == '[') {
    parts.host = parts.host.substr(1, parts.host.size() - 2);
  }
  return parts;
}

// Every address the host resolves to must be allowed (an empty answer is not).
bool resolves_to_allowed(const Parts& parts, const AddressPolicy& policy) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(parts.host.c_str(), parts.port.c_str(), &hints, &list) != 0) return false;
  // One forbidden address among several refuses the host. A name that does not resolve has already
  // returned false, so it is reported as refused, not as failed.
  bool allowed = list != nullptr;
  for (addrinfo* a = list; a; a = a->ai_next) allowed = allowed && policy.allows(a->ai_addr);
  freeaddrinfo(list);
  return allowed;
}

// State of a single hop, passed to curl as the callbacks' context; the flags tell `fetch_page` why
// a callback stopped the transfer.
struct Transfer {
  const AddressPolicy* policy;
  std::size_t max_bytes;
  bool refused = false;
  bool too_large = false;
  std::string body;
};

// Called by curl with the resolved address just before it connects. Returning CURL_SOCKET_BAD
// looks like any connection error to curl, so the flag is what keeps a refusal apart.
curl_socket_t open_socket(void* context, curlsocktype, curl_sockaddr* address) {
  auto* transfer = static_cast<Transfer*>(context);
  if (!transfer->policy->allows(&address->addr)) {
    transfer->refused = true;
    return CURL_SOCKET_BAD;
  }
  return ::socket(address->family, address->socktype, address->protocol);
}

// Returning less than was offered makes curl abort. A body of exactly `max_bytes` is accepted, one
// byte more is not, even when the server announced no length.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const std::size_t n = size * count;
  if (transfer->body.size() + n > transfer->max_bytes) {
    transfer->too_large = true;
    return 0;
  }
  transfer->body.append(data, n);
  return n;
}

}  // namespace

std::string web_scheme(const std::string& url) {
  const auto parts = parse(url);
  if (!parts || parts->host.empty()) return {};
  return parts->scheme == "http" || parts->scheme == "https" ? parts->scheme : std::string();
}

FetchedPage fetch_page(const std::string& start, const AddressPolicy& policy,
                       const FetchLimits& limits) {
  global_init();
  FetchedPage page;
  std::string url = start;
  const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
  // With 3 redirects allowed there are up to four transfers; a fourth redirect ends the loop as a
  // failure.
  for (int hop = 0; hop <= limits.max_redirects; ++hop) {
    const auto parts = parse(url);
    if (!parts || web_scheme(url).empty() || !resolves_to_allowed(*parts, policy)) {
      page.outcome = FetchedPage::Outcome::kRefused;
      return page;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Must return at zero too, since curl takes a timeout of 0 as no timeout at all.
    if (left.count() <= 0) return page;
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return page;
    Transfer transfer{&policy, limits.max_bytes, false, false, {}};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Curl must not follow redirects itself, or their targets would skip the checks at the top of
    // the loop.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(3000, left.count()));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, open_socket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "VornLinkPreview/1.0");
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    const CURLcode result = curl_easy_perform(c);
    // Looked at before `result`, which is an error here too and would turn the refusal into a
    // failure.
    if (transfer.refused) {
      page.outcome = FetchedPage::Outcome::kRefused;
      return page;
    }
    if (result != CURLE_OK || transfer.too_large) return page;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
      char* next = nullptr;
      curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
      if (!next) return page;
      // curl has already made the target absolute. The text belongs to the handle, so it is copied
      // before `continue` destroys it.
      url = next;
      continue;
    }
    if (status < 200 || status >= 300) return page;
    char* type = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
    page.content_type = type ? type : "";
    std::transform(page.content_type.begin(), page.content_type.end(), page.content_type.begin(),
                   ::tolower);
    page.url = url;
    page.body = std::move(transfer.body);
    page.outcome = FetchedPage::Outcome::kOk;
    return page;
  }
  return page;
}

}  // namespace vorn::api
