/*
 * Picks from eight fixed colours with libsodium's uniform generator, which gives each index the
 * same chance.
 */
#include "api/avatar_color.hpp"

#include <sodium.h>

#include <array>

namespace vorn::api {

std::string avatar_color() {
  static constexpr std::array<const char*, 8> kColors = {
      "#EF4444", "#F97316", "#EAB308", "#22C55E", "#14B8A6", "#3B82F6", "#8B5CF6", "#EC4899"};
  return kColors[randombytes_uniform(kColors.size())];
}

}  // namespace vorn::api
