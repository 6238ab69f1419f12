#pragma once
// A request's path and query as they may appear in a log: links in mails carry one-time tokens
// (in the query, or as a path segment like /recover-enterprise/{uuid}/{token}), and a log line
// must not hand them to whoever reads the log.
#include <map>
#include <string>
#include <string_view>

namespace vorn::http {

// The path, then the query, with secret-looking parts written as "[redacted]": values of
// query parameters named like a credential (token, code, secret, password, signature, key)
// and path segments that are long opaque words (24 or more letters, digits, '-' or '_') other
// than uuids, or the uuid of an invitation (after "invite", "invitation", "accept-invite",
// "accept-invite-by-uuid" or "enjoy-by-mail").
std::string redacted_target(std::string_view path, const std::map<std::string, std::string>& query);

}  // namespace vorn::http
