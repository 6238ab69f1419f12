// Where to ask for updates: the running platform's names and the endpoint template filled in.
#pragma once

#include <string>
#include <string_view>

namespace vorn::updater {

struct Target {
  std::string os;           // "linux", "darwin", "windows"
  std::string arch;         // "x86_64", "aarch64", "i686", "armv7"
  std::string bundle_type;  // how this installation is packaged; may qualify platform keys
};

// The platform this binary was built for.
Target running_target();

// "linux-x86_64": the key of this platform in an update manifest.
std::string platform_key(const Target& target);

// Replaces {{target}}, {{arch}}, {{current_version}} and {{bundle_type}}, and their URL-encoded
// spellings, with the (URL-encoded) values.
std::string fill_endpoint(std::string_view endpoint_template, const Target& target,
                          std::string_view current_version);

}  // namespace vorn::updater
