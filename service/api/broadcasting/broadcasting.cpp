#include "api/broadcasting/broadcasting.hpp"

#include "api/broadcasting/channel_access.hpp"
#include "api/session.hpp"
#include "http/error.hpp"
#include "push/signature.hpp"

namespace vorn::api {

void register_broadcasting(http::Router& router, ServiceContext& ctx) {
  router.post("/api/broadcasting/auth", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const nlohmann::json body = request.json_body();
    http::ValidationErrors errors;
    const std::string socket_id = body.value("socket_id", nlohmann::json()).is_string()
                                      ? body["socket_id"].get<std::string>()
                                      : std::string();
    const std::string channel = body.value("channel_name", nlohmann::json()).is_string()
                                    ? body["channel_name"].get<std::string>()
                                    : std::string();
    if (!push::valid_socket_id(socket_id)) errors.add("socket_id", "socket_id inválido.");
    if (!push::valid_channel_name(channel)) errors.add("channel_name", "channel_name inválido.");
    errors.throw_if_any();
    if (!channel.starts_with("private-")) {
      throw http::HttpError::forbidden("Somente canais privados são autorizados aqui.");
    }
    if (!ctx.channels.may_listen(*db, user, channel)) {
      throw http::HttpError::forbidden("Você não tem acesso a este canal.");
    }
    return http::Response::json(
        {{"auth", push::channel_auth(ctx.hub.credentials(), socket_id, channel)}});
  });
}

}  // namespace vorn::api
