#pragma once
#include "auth/password.hpp"
#include "core/settings.hpp"
#include "store/database.hpp"

namespace vorn::seed {

// Creates the demo account (verified, Portuguese) unless it exists; later features add their
// demo records here. Running it again changes nothing.
void seed_demo(store::Database& database, const auth::PasswordHasher& passwords,
               const Settings& settings);

// With `--seed-bench N`: the demo organisation gets an environment of N cards over 10 columns
// (once; the demo must exist).
void seed_bench(store::Database& database, const Settings& settings);

}  // namespace vorn::seed
