#pragma once
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

// Chat: conversations, messages, channels, search, files and link previews; also the rule of
// the conversations' live channels.
void register_chat(http::Router& router, ServiceContext& context);

// The parts, each registering its own requests.
void register_chat_conversations(http::Router& router, ServiceContext& context);
void register_chat_messages(http::Router& router, ServiceContext& context);
void register_chat_channels(http::Router& router, ServiceContext& context);
void register_chat_search(http::Router& router, ServiceContext& context);

}  // namespace vorn::api
