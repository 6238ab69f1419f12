/*
 * Registers the health route, which answers a fixed status without using the context.
 */
#include "api/system/system.hpp"

namespace vorn::api {

void register_system(http::Router& router, ServiceContext&) {
  router.get("/api/health", [](http::Request&) {
    return http::Response::json({{"status", "ok"}});
  });
}

}  // namespace vorn::api
