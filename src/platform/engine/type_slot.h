// Small numbers of their own for types, one sequence per family (a World's systems, an outside world's
// parts), so finding a type's entry is an index, not a hash of the type's name.
#pragma once

#include <atomic>
#include <cstddef>

namespace freeride::detail {

template <class Family>
size_t NextTypeSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

template <class Family, class T>
size_t TypeSlot() {
  static const size_t slot = NextTypeSlot<Family>();
  return slot;
}

}  // namespace freeride::detail
