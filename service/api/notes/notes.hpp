#pragma once
// A card's notes and the note folders: list, create, save, delete; folders created (for a card
// or for oneself), renamed, moved and deleted, and notes moved between them.
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

void register_notes(http::Router& router, ServiceContext& ctx);

}  // namespace vorn::api
