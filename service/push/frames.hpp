#pragma once
// Text frames of the push protocol (version 7). Event payloads travel as JSON text inside `data`.
#include <optional>
#include <string>
#include <string_view>

namespace vorn::push {

std::string event_frame(std::string_view event, std::string_view channel,
                        std::string_view data_text);
std::string connection_established_frame(std::string_view socket_id, int activity_timeout);
// `code` empty means a JSON null code (errors that do not end the connection).
std::string error_frame(std::optional<int> code, std::string_view message);
std::string subscription_succeeded_frame(std::string_view channel);
std::string subscription_error_frame(std::string_view channel, std::string_view type,
                                     std::string_view error, int status);
std::string ping_frame();
std::string pong_frame();

}  // namespace vorn::push
