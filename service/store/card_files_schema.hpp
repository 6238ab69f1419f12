#pragma once
// Files uploaded for cards, notes and comments (their organisation decides who may fetch them),
// and the members a comment mentions.
#include <string_view>

namespace vorn::store {

std::string_view card_files_schema();

}  // namespace vorn::store
