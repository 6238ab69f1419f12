#pragma once
// The tables of chat: conversations, their participants, each user's read mark and favourite,
// messages with their files, mentions and reactions.
#include <string_view>

namespace vorn::store {

std::string_view chat_schema();

}  // namespace vorn::store
