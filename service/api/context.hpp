#pragma once
// What every resource module receives: settings, storage, mail, passwords and the push hub.
#include "auth/outbox.hpp"
#include "auth/password.hpp"
#include "core/settings.hpp"
#include "push/hub.hpp"
#include "store/database.hpp"

namespace vorn::api {

class ChannelAccess;

struct ServiceContext {
  const Settings& settings;
  store::Database& database;
  const auth::PasswordHasher& passwords;
  auth::Outbox& outbox;
  push::Hub& hub;
  ChannelAccess& channels;

  push::Broadcaster& broadcaster() { return hub.registry(); }
};

}  // namespace vorn::api
