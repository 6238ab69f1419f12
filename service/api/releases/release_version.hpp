#pragma once
// Semantic versions as the release channel compares them: MAJOR.MINOR.PATCH with an optional
// pre-release (ranked below its release) and build metadata (ignored). The grammar is the
// host updater's, case for case (testdata/version-grammar.tsv): a version the service takes,
// every client can parse.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::api {

struct ReleaseVersion {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated pre-release identifiers
};

std::optional<ReleaseVersion> parse_release_version(std::string_view text);
// <0, 0, >0 by semantic-version precedence.
int compare_versions(const ReleaseVersion& a, const ReleaseVersion& b);

// Whether an installation falls in the first `percent` of installations for a release: a stable
// hash of the install id and the release id, so a rising percentage only ever adds installations.
bool in_rollout(std::string_view install_id, long long release_id, double percent);

}  // namespace vorn::api
