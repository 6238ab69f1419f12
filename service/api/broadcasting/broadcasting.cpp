/*
 * Answers subscription requests for private channels with a signature, and supplies the rule for
 * organisation channels. The rule gives true or false where it decides and nullopt where the name
 * is not its concern. The handler identifies the user, checks the input, asks the registered rules
 * through may_listen, and only then records the listener and signs.
 */
#include "api/broadcasting/broadcasting.hpp"

#include "api/broadcasting/channel_access.hpp"
#include "api/session.hpp"
#include "http/error.hpp"
#include "push/signature.hpp"
#include "store/organisations.hpp"

namespace vorn::api {

std::optional<bool> organisation_channel_verdict(store::Connection& db, const store::User& user,
                                                 std::string_view channel) {
  constexpr std::string_view kPrefix = "private-enterprise.";
  if (!channel.starts_with(kPrefix)) return std::nullopt;
  const std::string_view rest = channel.substr(kPrefix.size());
  const std::size_t dot = rest.find('.');
  // For "private-enterprise.7.user.12", `head` is "private-enterprise.7" and the tail below is
  // ".user.12". Without a second dot the whole name is the head.
  const std::string_view head =
      dot == std::string_view::npos ? channel : channel.substr(0, kPrefix.size() + dot);
  const std::optional<std::int64_t> enterprise_id = channel_id(head, kPrefix);
  // A malformed organisation id is refused here, whatever follows it, rather than left to another
  // rule.
  if (!enterprise_id) return false;
  if (dot != std::string_view::npos) {
    // Only the member channel is known here; environment channels get their rule from the
    // environments module, which knows who may see each environment.
    const std::string_view tail = rest.substr(dot);
    if (!tail.starts_with(".user.")) return std::nullopt;
    // An unreadable user id yields an empty optional, which equals no id, so it is refused too. A
    // matching id still has to pass the membership check.
    if (channel_id(tail, ".user.") != user.id) return false;
  }
  return store::OrganisationRepository(db).is_member(user.id, *enterprise_id);
}

void register_broadcasting(http::Router& router, ServiceContext& ctx) {
  ctx.channels.add(organisation_channel_verdict);
  router.post("/api/broadcasting/auth", [&ctx](http::Request& request) {
    auto db = ctx.database.acquire();
    const store::User user = require_user(*db, request);
    const nlohmann::json body = request.json_body();
    http::ValidationErrors errors;
    // A missing or non-string value becomes an empty string and goes through the same validators,
    // so problems with both fields are reported in one reply.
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
    // Events meant for some listeners only are told apart by who subscribed with this.
    ctx.hub.identities().remember(socket_id, channel, user.id);
    // The listener is remembered before the signature leaves, so the identity is already known
    // when the client subscribes with it.
    return http::Response::json(
        {{"auth", push::channel_auth(ctx.hub.credentials(), socket_id, channel)}});
  });
}

}  // namespace vorn::api
