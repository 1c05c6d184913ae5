// A field of a physics component that code and scene data set freely (`body.mass = 2`). Every write bumps
// the thread's authored stamp: while it, the generation of physics components and every transform with
// physics under it stand still, the physics system knows Bullet has everything as authored without
// reading a single component. Reads convert to the value (or take value(), where an operator of the
// value's own type is wanted); members of a struct value are read through -> and written by assigning
// the whole value.
#pragma once

#include <concepts>
#include <cstdint>

#include "platform/engine/type_table.h"

namespace freeride {

namespace physics_detail {
inline thread_local uint64_t authoredStamp = 0;
}  // namespace physics_detail

template <class T>
class Authored {
 public:
  Authored() = default;
  Authored(const T& value) : value_(value) {}  // NOLINT: initialised like the plain field it stands for
  Authored(const Authored&) = default;
  Authored& operator=(const Authored& other) { return *this = other.value_; }
  Authored& operator=(const T& value) {
    value_ = value;
    ++physics_detail::authoredStamp;
    return *this;
  }

  operator const T&() const { return value_; }  // NOLINT: reads as the plain field
  const T& value() const { return value_; }
  const T* operator->() const { return &value_; }

  // The value to write in place, for the scene loader (which may fill a reference later in the load).
  T& Edit() {
    ++physics_detail::authoredStamp;
    return value_;
  }

  friend bool operator==(const Authored& a, const T& b) requires std::equality_comparable<T> {
    return a.value_ == b;
  }

 private:
  T value_{};
};

template <class T>
struct FieldTraits<Authored<T>> {
  static void Load(Authored<T>& out, const Json& j, LoadContext& ctx) {
    FieldTraits<T>::Load(out.Edit(), j, ctx);
  }
  static void Copy(Authored<T>& dst, const Authored<T>& src, const RefRemap& map) {
    FieldTraits<T>::Copy(dst.Edit(), src.value(), map);
  }
};

}  // namespace freeride
