// Engine objects and the handles that name them. Every object gets a 64-bit id that is never reused in
// the process; a Ref resolves through the current World and is null once the object is destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/engine/assert.h"

namespace freeride {

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t GetInstanceID() const { return id_; }

  // Looks the id up among the live objects of the current World.
  static Object* Resolve(uint64_t id);

 protected:
  Object();

 private:
  uint64_t id_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->GetInstanceID() : 0) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

  // Null when unset, destroyed, or when the object belongs to a World that is gone.
  T* get() const {
    if (id_ == 0) return nullptr;
    return static_cast<T*>(Object::Resolve(id_));
  }
  // Only on a live object: test the handle first where it may have died.
  T* operator->() const { return Live(); }
  T& operator*() const { return *Live(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  uint64_t id() const { return id_; }

 private:
  T* Live() const {
    T* object = get();
    FREERIDE_ASSERT(object);  // unset, destroyed, or of a World that is gone
    return object;
  }

  uint64_t id_ = 0;
};

template <class T>
Ref(T*) -> Ref<T>;

}  // namespace freeride
