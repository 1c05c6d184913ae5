// Which value field of a remote configuration variable is live.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/engine/type_table.h"

namespace freeride {

// A new enumerator needs its pair in the name table below too, or the table has no string for it.
enum class RemoteConfigVariableType : int32_t {
  BoolType = 0,
  IntegerType = 1,
  FloatType = 2,
  StringType = 3,
  JsonType = 4,
};

template <>
struct EnumNames<RemoteConfigVariableType> {
  using E = RemoteConfigVariableType;
  // Authored lists spell the type with these strings, so renaming one breaks existing data.
  static constexpr std::array values = {
      std::pair{"BoolType", E::BoolType},   std::pair{"IntegerType", E::IntegerType},
      std::pair{"FloatType", E::FloatType}, std::pair{"StringType", E::StringType},
      std::pair{"JsonType", E::JsonType},
  };
};

}  // namespace freeride
