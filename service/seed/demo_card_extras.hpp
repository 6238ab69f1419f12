#pragma once
// What the demo's first "Produto" cards carry beyond the work set-up: a conversation in comments
// with a picture and a document attached and a mention, and card notes in a folder.
#include <filesystem>

#include "seed/demo_work.hpp"
#include "store/database.hpp"

namespace vorn::seed {

// Call inside the transaction that created the organisation, after seed_demo_work.
void seed_demo_card_extras(store::Connection& db, const DemoPeople& people,
                           const std::filesystem::path& uploads);

}  // namespace vorn::seed
