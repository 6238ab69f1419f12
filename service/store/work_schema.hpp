#pragma once
// The tables of the work model (environments, folders, columns, cards and everything hanging from
// them), applied as one migration.
#include <string_view>

namespace vorn::store {

std::string_view work_model_schema();

}  // namespace vorn::store
