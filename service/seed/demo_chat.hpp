#pragma once
// The demo organisation's conversations (data in seed/demo_chat_data.hpp).
#include <filesystem>

#include "seed/demo_work.hpp"

namespace vorn::seed {

// Call inside the transaction that created the organisation, after its work set-up; files go
// to the upload directory.
void seed_demo_chat(store::Connection& db, const DemoPeople& people,
                    const std::filesystem::path& uploads);

}  // namespace vorn::seed
