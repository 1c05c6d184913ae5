// The load state of an ad that a manager holds.
#pragma once

#include <array>
#include <utility>

#include "platform/engine/type_table.h"

namespace freeride {

enum class AdsViewState { Idle = 0, IsLoading = 1, IsLoaded = 2, IsShowing = 3 };

template <>
struct EnumNames<AdsViewState> {
  static constexpr std::array values = {
      std::pair{"Idle", AdsViewState::Idle},
      std::pair{"IsLoading", AdsViewState::IsLoading},
      std::pair{"IsLoaded", AdsViewState::IsLoaded},
      std::pair{"IsShowing", AdsViewState::IsShowing},
  };
};

}  // namespace freeride
