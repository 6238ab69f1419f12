#pragma once
// The shared upload of the rich-text editors (POST /annotation/store-file) and the download of
// every stored card, note and comment file.
#include "api/context.hpp"
#include "http/router.hpp"

namespace vorn::api {

void register_uploads(http::Router& router, ServiceContext& ctx);

}  // namespace vorn::api
