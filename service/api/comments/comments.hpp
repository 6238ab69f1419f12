#pragma once
// Comments of a card: list, write (with attachments and mentions), edit and delete.
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

void register_comments(http::Router& router, ServiceContext& ctx);

}  // namespace vorn::api
