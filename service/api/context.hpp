#pragma once
// What every resource module receives: settings, storage, mail, passwords and the push hub.
#include "auth/login_throttle.hpp"
#include "auth/mail_queue.hpp"
#include "auth/password.hpp"
#include "core/settings.hpp"
#include "http/router.hpp"
#include "push/hub.hpp"
#include "store/database.hpp"

namespace vorn::api {

class ChannelAccess;

struct ServiceContext {
  const Settings& settings;
  store::Database& database;
  const auth::PasswordHasher& passwords;
  auth::MailQueue& mail;
  push::Hub& hub;
  ChannelAccess& channels;
  auth::LoginThrottle& logins;

  push::Broadcaster& broadcaster() { return hub.registry(); }
};

// A request handler of a family: one function per request, given the context.
using ContextHandler = http::Response (*)(ServiceContext&, http::Request&);

// Binds a family's handler to the context for the router.
inline http::Handler handler(ServiceContext& ctx, ContextHandler f) {
  return [&ctx, f](http::Request& request) { return f(ctx, request); };
}

}  // namespace vorn::api
