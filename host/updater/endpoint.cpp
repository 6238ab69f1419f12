/*
 * Picks the platform's names with the preprocessor, then percent-encodes them and the current
 * version into an endpoint template, while platform_key joins two of the names into a manifest
 * key.
 */
#include "endpoint.hpp"

#include <cstdio>
#include <utility>

namespace vorn::updater {
namespace {

// Works byte by byte, so a two-byte UTF-8 character becomes two escapes. A plus is kept, so the
// version 1.2.0+5 goes through unchanged, while a space becomes %20.
std::string url_encode(std::string_view text) {
  std::string out;
  for (const unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~' || c == '+';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a value that contains the placeholder cannot
  // loop forever.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

Target running_target() {
  Target target;
#if defined(__APPLE__)
  target.os = "darwin";
  target.bundle_type = "app";
#elif defined(_WIN32)
  target.os = "windows";
  target.bundle_type = "nsis";
#else
  target.os = "linux";
  target.bundle_type = "tar.gz";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  target.arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  target.arch = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  target.arch = "i686";
#elif defined(__arm__)
  target.arch = "armv7";
#else
  // An unlisted processor still gives a well-formed key, such as linux-unknown.
  target.arch = "unknown";
#endif
  return target;
}

std::string platform_key(const Target& target) { return target.os + '-' + target.arch; }

std::string fill_endpoint(std::string_view endpoint_template, const Target& target,
                          std::string_view current_version) {
  const std::pair<std::string_view, std::string> variables[] = {
      {"current_version", url_encode(current_version)},
      {"target", url_encode(target.os)},
      {"arch", url_encode(target.arch)},
      {"bundle_type", url_encode(target.bundle_type)},
  };
  std::string url(endpoint_template);
  for (const auto& [name, value] : variables) {
    replace_all(url, "{{" + std::string(name) + "}}", value);
    // A template that went through a URL encoder has its braces escaped; hex digits all in upper
    // or all in lower case are matched, a mix is not.
    replace_all(url, "%7B%7B" + std::string(name) + "%7D%7D", value);
    replace_all(url, "%7b%7b" + std::string(name) + "%7d%7d", value);
  }
  return url;
}

}  // namespace vorn::updater
