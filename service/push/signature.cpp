/*
 * Computes and checks the HMAC-SHA256 signatures for channel subscriptions and for HTTP publish
 * requests, and holds the syntax rules for channel names, socket ids and event names. Signer and
 * verifier build their text with the same helper, so a change to that text changes both sides at
 * once but breaks clients and libraries that sign for themselves. The functions keep no state; the
 * caller supplies credentials and the current time.
 */
#include "push/signature.hpp"

#include <algorithm>
#include <cctype>

#include "core/crypto.hpp"

namespace vorn::push {
namespace {
// Gives for example "11.22:private-user.1". Empty channel data adds no trailing colon, since that
// would change the signature.
std::string signed_text(std::string_view socket_id, std::string_view channel,
                        std::string_view channel_data) {
  std::string text;
  text.append(socket_id).append(":").append(channel);
  if (!channel_data.empty()) text.append(":").append(channel_data);
  return text;
}
}  // namespace

std::string channel_auth(const AppCredentials& app, std::string_view socket_id,
                         std::string_view channel, std::string_view channel_data) {
  return app.key + ":" +
         crypto::hmac_sha256_hex(app.secret, signed_text(socket_id, channel, channel_data));
}

bool verify_channel_auth(const AppCredentials& app, std::string_view socket_id,
                         std::string_view channel, std::string_view auth,
                         std::string_view channel_data) {
  // The expected value is rebuilt with the key in front, so the presented text must match in both
  // key and signature.
  return crypto::equal_constant_time(channel_auth(app, socket_id, channel, channel_data), auth);
}

std::string publish_string_to_sign(std::string_view method, std::string_view path,
                                   const std::map<std::string, std::string>& query) {
  std::string text;
  text.append(method).append("\n").append(path).append("\n");
  // std::map keeps the keys sorted, which is the order the signature expects.
  bool first = true;
  for (const auto& [k, v] : query) {
    // The signature cannot cover itself, so the verifier leaves it out of the text it rebuilds.
    // With a=1, auth_signature=x and b=2 the last line is "a=1&b=2".
    if (k == "auth_signature") continue;
    if (!first) text.push_back('&');
    first = false;
    text.append(k).append("=").append(v);
  }
  return text;
}

std::optional<std::string> verify_publish(const AppCredentials& app, std::string_view method,
                                          std::string_view path,
                                          const std::map<std::string, std::string>& query,
                                          std::string_view body, std::int64_t now,
                                          std::int64_t max_skew) {
  auto get = [&](const char* name) -> const std::string* {
    const auto it = query.find(name);
    return it == query.end() ? nullptr : &it->second;
  };
  const std::string* key = get("auth_key");
  const std::string* timestamp = get("auth_timestamp");
  const std::string* signature = get("auth_signature");
  if (!key || !timestamp || !signature) return "Missing authentication parameters";
  if (!crypto::equal_constant_time(*key, app.key)) return "Unknown auth_key";
  // At most 12 digits and nothing else means that stoll can neither throw nor overflow. The cast
  // matters because isdigit is undefined for negative char values.
  if (timestamp->empty() || timestamp->size() > 12 ||
      !std::all_of(timestamp->begin(), timestamp->end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return "Invalid auth_timestamp";
  }
  const std::int64_t ts = std::stoll(*timestamp);
  // Both ends are allowed: with now at 1000000 and a skew of 600, values from 999400 to 1000600
  // pass.
  if (ts < now - max_skew || ts > now + max_skew) {
    return "Timestamp expired: given " + *timestamp + ", now " + std::to_string(now);
  }
  // The signature covers the query and not the body itself. Since body_md5 is one of the signed
  // parameters, checking it against the body ties the two together. An empty body needs no such
  // parameter.
  if (!body.empty()) {
    const std::string* md5 = get("body_md5");
    if (!md5 || !crypto::equal_constant_time(*md5, crypto::md5_hex(body))) {
      return "Invalid body_md5";
    }
  }
  const std::string expected =
      crypto::hmac_sha256_hex(app.secret, publish_string_to_sign(method, path, query));
  if (!crypto::equal_constant_time(expected, *signature)) return "Invalid signature";
  return std::nullopt;
}

void sign_publish(const AppCredentials& app, std::string_view method, std::string_view path,
                  std::map<std::string, std::string>& query, std::string_view body,
                  std::int64_t now) {
  query["auth_key"] = app.key;
  query["auth_timestamp"] = std::to_string(now);
  query["auth_version"] = "1.0";
  if (!body.empty()) query["body_md5"] = crypto::md5_hex(body);
  query.erase("auth_signature");
  // Computed last, because it covers the parameters set above; a parameter changed or added
  // afterwards makes verification fail.
  query["auth_signature"] =
      crypto::hmac_sha256_hex(app.secret, publish_string_to_sign(method, path, query));
}

// Accepts 1 to 200 bytes of letters, digits and the listed marks, so spaces, slashes and colons
// are refused. A colon would blur the parts of the signed text.
bool valid_channel_name(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '=' ||
           c == '@' || c == ',' || c == '.' || c == ';';
  });
}

// Accepts digits, one dot and digits, such as "11.22". The split is at the first dot, so a second
// one lands in the right half and fails the digit test; ".5" and "5." fail because a half is
// empty.
bool valid_socket_id(std::string_view socket_id) {
  const auto dot = socket_id.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == socket_id.size() ||
      socket_id.size() > 41) {
    return false;
  }
  auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  };
  return digits(socket_id.substr(0, dot)) && digits(socket_id.substr(dot + 1));
}

// Length alone is checked here, in bytes; the characters are not restricted.
bool valid_event_name(std::string_view name) { return !name.empty() && name.size() <= 200; }

}  // namespace vorn::push
