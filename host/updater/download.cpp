/*
 * Performs HTTP GETs one hop at a time. http_get checks the headers once, then checks each
 * address, sets up a fresh handle and Transfer for it and has perform run them; a redirect loops
 * back with the new address. While a hop runs, libcurl calls into Transfer, which sorts data by
 * status and records in too_large or failure why it stopped, for http_get to read afterwards.
 * Cancellation may be used from another thread, through an atomic flag and a waker guarded by a
 * mutex. A reply such as 404 comes back as a response, not an Error, so callers must look at the
 * status.
 */
#include "download.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace vorn::updater {
namespace {

constexpr int kMaxRedirects = 10;

// Both parse_url and http_get call this, as either can be the first to touch libcurl, whose global
// setup is not thread-safe in every build.
void ensure_curl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl declares CURL as void by default, so the first overload accepts any object pointer: a
// new resource type without its own overload would compile and be passed to curl_easy_cleanup.
struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  void operator()(char* text) const { curl_free(text); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::nullopt;
  CurlPtr<char> owned(text);
  return std::string(text);
}

bool is_loopback_host(std::string host) {
  host = lower(host);
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  // 127.0.0.0/8, written as a dotted quad.
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (const char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;
};

std::optional<UrlParts> parse_url(std::string_view text) {
  ensure_curl();
  CurlPtr<CURLU> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  const auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  const auto host = url_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  return UrlParts{lower(*scheme), *host};
}

bool allowed(const UrlParts& url) {
  return url.scheme == "https" || (url.scheme == "http" && is_loopback_host(url.host));
}

struct Transfer {
  CURL* handle = nullptr;
  const HttpRequest* request = nullptr;
  const BodyObserver* observer = nullptr;
  HttpResponse response;
  bool started = false;
  bool too_large = false;
  std::string failure;  // what a callback threw

  long current_status() const {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

  // The final response's body begins: tell the observer once, with the announced length.
  bool begin_body() {
    if (started) return true;
    started = true;
    // Stays -1 when no length is announced; the observer then gets nullopt, and only the running
    // count in take enforces the limit.
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0 && static_cast<std::uint64_t>(length) > request->max_body_bytes) {
      too_large = true;
      return false;
    }
    if (length > 0) response.body.reserve(static_cast<std::size_t>(length));  // one allocation
    if (observer && observer->started) {
      observer->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }
    return true;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto& self = *static_cast<Transfer*>(self_ptr);
    const std::size_t length = size * count;
    // Nothing may unwind through libcurl's C frames: a throwing callback ends the transfer.
    try {
      // Returning fewer bytes than given makes libcurl stop with a write error.
      return self.take(data, length) ? length : 0;
    } catch (const std::exception& e) {
      self.failure = e.what();
      return 0;
    }
  }

  bool take(const char* data, std::size_t length) {
    const long status = current_status();
    if (status >= 300 && status < 400) return true;  // a redirect's own body is not wanted
    if (status < 200 || status >= 300) {
      // An error page is kept only as far as a message needs; it is no download.
      constexpr std::size_t kErrorBodyLimit = 64 * 1024;
      // With 60000 bytes kept, room is 5536, so a 16384-byte chunk is cut to that; once full, room
      // is 0 and further data is dropped while the transfer runs on.
      const auto room = kErrorBodyLimit - std::min(kErrorBodyLimit, response.body.size());
      response.body.insert(response.body.end(), data, data + std::min(room, length));
      return true;
    }
    if (!begin_body()) return false;
    // The announced length can be absent, so the real total is checked before each append. With a
    // limit of 1048576 and 1040000 bytes held, a 16384-byte chunk would make 1056384 and ends the
    // transfer.
    if (response.body.size() + length > request->max_body_bytes) {
      too_large = true;
      return false;
    }
    response.body.insert(response.body.end(), data, data + length);
    if (observer && observer->progress) {
      observer->progress(std::span(reinterpret_cast<const std::uint8_t*>(data), length));
    }
    return true;
  }
};

// Runs one transfer on a multi handle so that a cancellation can wake the wait at once instead
// of at libcurl's next progress tick.
CURLcode perform(CURL* handle, Cancellation* cancellation) {
  if (!cancellation) return curl_easy_perform(handle);
  if (cancellation->cancelled()) return CURLE_ABORTED_BY_CALLBACK;
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  // The waker holds a bare pointer to multi. It is registered before the loop first tests the
  // flag, so a cancel() that came earlier is seen there and a later one wakes the poll.
  cancellation->set_waker([m = multi.get()] { curl_multi_wakeup(m); });
  CURLcode result = CURLE_OK;
  for (;;) {
    if (cancellation->cancelled()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      result = CURLE_GOT_NOTHING;
      while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
  // Cleared before multi is destroyed. cancel() holds the mutex while it calls the waker, so once
  // this returns no wakeup can still be using the pointer.
  cancellation->set_waker(nullptr);
  curl_multi_remove_handle(multi.get(), handle);
  return result;
}

}  // namespace

void Cancellation::cancel() {
  // The flag is set before the waker runs, so a woken transfer finds it set. The waker runs under
  // the mutex and must not call cancel() or set_waker() on this object, which would deadlock.
  cancelled_.store(true);
  std::lock_guard lock(mutex_);
  if (waker_) waker_();
}

void Cancellation::set_waker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

bool is_allowed_url(std::string_view text) {
  const auto parts = parse_url(text);
  return parts && allowed(*parts);
}

Result<Done> validate_headers(const Headers& headers) {
  static constexpr std::string_view kTokenSymbols = "!#$%&'*+-.^_`|~";
  for (const auto& [name, value] : headers) {
    const bool name_ok =
        !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
          return std::isalnum(c) || kTokenSymbols.find(static_cast<char>(c)) != std::string::npos;
        });
    if (!name_ok) return Error{"invalid header name `" + name + "`"};
    // The explicit length 3 keeps the NUL in the set; as a plain C string it would end after CR
    // and LF.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return Error{"invalid value for the header `" + name + "`"};
    }
  }
  return success();
}

Result<HttpResponse> http_get(const HttpRequest& request, const BodyObserver* observer) {
  ensure_curl();
  if (auto valid = validate_headers(request.headers); !valid) return Error{valid.error()};

  CurlPtr<curl_slist> header_list;
  bool has_accept = false;
  for (const auto& [name, value] : request.headers) {
    has_accept = has_accept || lower(name) == "accept";
    // "Name;" is curl's spelling of a header sent with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    // Append returns the list's head, the same pointer after the first entry, so ownership is
    // released first; otherwise reset would free the list it is about to keep.
    header_list.reset(curl_slist_append(header_list.release(), line.c_str()));
    if (!header_list) return Error{"out of memory while preparing the request"};
  }
  if (!has_accept) {
    header_list.reset(curl_slist_append(header_list.release(), "Accept: application/json"));
  }

  std::string url = request.url;
  for (int redirects = 0;; ++redirects) {
    const auto parts = parse_url(url);
    if (!parts || !allowed(*parts)) {
      return Error{"refusing to fetch `" + url + "`: only https addresses are allowed"};
    }
    CurlPtr<CURL> handle(curl_easy_init());
    if (!handle) return Error{"cannot start an HTTP transfer"};
    Transfer transfer{handle.get(), &request, observer};
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);  // each hop is checked here instead
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this pointer without copying the list, so header_list lives outside the loop.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_timeout.count()));
    // This machine is never reached through a proxy.
    if (is_loopback_host(parts->host)) curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    if (!request.user_agent.empty()) {
      curl_easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str());
    }

    const CURLcode code = perform(h, request.cancellation);
    // The order of these checks matters: cancelling, an oversized body and a throwing observer can
    // each also surface as a libcurl error, whose text would hide the cause.
    if (request.cancellation && request.cancellation->cancelled()) return Error{"cancelled"};
    if (transfer.too_large) {
      return Error{"the reply from `" + url + "` is larger than the allowed " +
                   std::to_string(request.max_body_bytes) + " bytes"};
    }
    if (!transfer.failure.empty()) return Error{transfer.failure};
    if (code != CURLE_OK) {
      return Error{"request to `" + url + "` failed: " +
                   (error_text[0] ? std::string(error_text) : curl_easy_strerror(code))};
    }
    const long status = transfer.current_status();
    if (status >= 300 && status < 400) {
      char* location = nullptr;
      // libcurl resolves a relative Location against the current URL. The text belongs to the
      // handle, so it is copied into url before the handle goes at the end of this pass.
      curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
      if (!location) return Error{"`" + url + "` redirected without a location"};
      if (redirects == kMaxRedirects) return Error{"too many redirects from `" + request.url + "`"};
      url = location;
      continue;
    }
    transfer.response.status = status;
    // A 2xx reply with an empty body never reaches take, so the observer is told of the start
    // here; if data did arrive, this does nothing.
    if (status >= 200 && status < 300 && status != 204) transfer.begin_body();
    return std::move(transfer.response);
  }
}

}  // namespace vorn::updater
