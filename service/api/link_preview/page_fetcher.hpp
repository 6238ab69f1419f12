#pragma once
// Fetches a web page for a link preview: http and https only, every address checked against the
// policy before connecting (the address actually connected to, so a name that resolves again to
// something else is caught), redirects followed by hand and checked the same way, a short
// timeout and a size cap.
#include <chrono>
#include <cstddef>
#include <string>

#include "api/link_preview/address_policy.hpp"

namespace vorn::api {

struct FetchedPage {
  enum class Outcome { kOk, kRefused, kFailed };
  Outcome outcome = Outcome::kFailed;
  std::string url;           // the address finally read
  std::string content_type;  // lower case
  std::string body;
};

struct FetchLimits {
  std::chrono::milliseconds timeout{5000};
  std::size_t max_bytes = 1024 * 1024;
  int max_redirects = 3;
};

FetchedPage fetch_page(const std::string& url, const AddressPolicy& policy,
                       const FetchLimits& limits = {});

// "http" or "https" with a host; the scheme in lower case, or empty for anything else.
std::string web_scheme(const std::string& url);

}  // namespace vorn::api
