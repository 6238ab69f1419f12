#pragma once
// Signatures of the push protocol: the channel authorisation a client presents when it
// subscribes, and the signed HTTP publish requests of server libraries.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::push {

struct AppCredentials {
  std::string app_id;
  std::string key;
  std::string secret;
};

// "<key>:<hex HMAC-SHA256 of socket_id:channel[:channel_data]>"
std::string channel_auth(const AppCredentials& app, std::string_view socket_id,
                         std::string_view channel, std::string_view channel_data = {});
bool verify_channel_auth(const AppCredentials& app, std::string_view socket_id,
                         std::string_view channel, std::string_view auth,
                         std::string_view channel_data = {});

// The text a publish request signs: "METHOD\nPATH\nsorted query without auth_signature".
std::string publish_string_to_sign(std::string_view method, std::string_view path,
                                   const std::map<std::string, std::string>& query);
// Checks key, timestamp (within `max_skew` seconds of `now`), body MD5 and signature.
// Answers the reason for refusal, or nothing when the request is authentic.
std::optional<std::string> verify_publish(const AppCredentials& app, std::string_view method,
                                          std::string_view path,
                                          const std::map<std::string, std::string>& query,
                                          std::string_view body, std::int64_t now,
                                          std::int64_t max_skew = 600);
// Adds auth_key, auth_timestamp, auth_version, body_md5 and auth_signature to `query`.
void sign_publish(const AppCredentials& app, std::string_view method, std::string_view path,
                  std::map<std::string, std::string>& query, std::string_view body,
                  std::int64_t now);

bool valid_channel_name(std::string_view name);
bool valid_socket_id(std::string_view socket_id);
bool valid_event_name(std::string_view name);

}  // namespace vorn::push
