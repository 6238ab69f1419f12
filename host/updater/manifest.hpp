// The update endpoint's JSON reply: the offered version and the download for this platform.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "endpoint.hpp"
#include "minisign.hpp"
#include "result.hpp"
#include "version.hpp"

namespace vorn::updater {

struct Manifest {
  Version version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // RFC 3339, as sent
  std::string url;                      // the archive for the running platform
  std::string signature_text;           // base64 of the `.sig` file, as sent
  Signature signature;                  // decoded from `signature_text`
  nlohmann::json raw;
};

// Reads a manifest and picks the entry of `target`: "<os>-<arch>-<bundle_type>" first, then
// "<os>-<arch>"; without `platforms`, the top-level `url` and `signature`.
Result<Manifest> parse_manifest(std::string_view body, const Target& target);

// Full RFC 3339 date-time: "2026-12-15T04:57:05Z", fractions and numeric offsets allowed.
bool is_rfc3339_time(std::string_view text);

}  // namespace vorn::updater
