#pragma once
// Schema changes as an ordered list: each runs once, in order, inside a transaction, and the
// database remembers the last applied version (PRAGMA user_version). New features append.
#include <string_view>
#include <vector>

namespace vorn::store {

class Connection;

struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};

const std::vector<Migration>& all_migrations();
// Applies the migrations above the database's version; throws on a gap or a failing step.
void migrate(Connection& connection, const std::vector<Migration>& migrations);

}  // namespace vorn::store
