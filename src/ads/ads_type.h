// Whether the ad managers serve the networks' test ads or the game's live ad units.
#pragma once

#include <array>
#include <utility>

#include "platform/engine/type_table.h"

namespace freeride {

enum class AdsType { TestAds = 0, LiveAds = 1 };

template <>
struct EnumNames<AdsType> {
  static constexpr std::array values = {std::pair{"TestAds", AdsType::TestAds},
                                        std::pair{"LiveAds", AdsType::LiveAds}};
};

}  // namespace freeride
