#pragma once
// The letter colour given to new users and organisations.
#include <string>

namespace vorn::api {

// One of the eight avatar colours, picked at random.
std::string avatar_color();

}  // namespace vorn::api
