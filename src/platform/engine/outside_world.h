// The simulated outside world around one game: the phone it runs on, the ad networks and services it
// talks to, and where its log and trail lines go. It outlives the game's World (a `restart` ends the
// World and keeps this) and is reached, like the World, through static facades (Device, Log, Trail …).
//
// Each thread has its own, made on first use, so sessions on several threads each have their own phone,
// networks and trail. A thread the game starts (World::StartThread) works in the outside world of the
// thread that started it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/type_slot.h"

namespace freeride {

class OutsideWorld {
 public:
  OutsideWorld() = default;
  OutsideWorld(const OutsideWorld&) = delete;
  OutsideWorld& operator=(const OutsideWorld&) = delete;

  // The calling thread's.
  static OutsideWorld& Current();

  // Its one T (a module's share of the outside world), made on first use. Any thread may ask; T guards
  // its own fields where more than one thread uses them.
  template <class T>
  T& Get() {
    size_t slot = detail::TypeSlot<OutsideWorld, T>();
    std::lock_guard lock(mutex_);
    if (slot >= parts_.size()) parts_.resize(slot + 1);
    auto& part = parts_[slot];
    if (!part) part = std::make_unique<Part<T>>();
    return static_cast<Part<T>&>(*part).value;
  }

  // Makes `outside` the calling thread's for the scope's life (a thread started for a game).
  class Scope {
   public:
    explicit Scope(OutsideWorld& outside);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    OutsideWorld* previous_;
  };

 private:
  struct PartBase {
    virtual ~PartBase() = default;
  };
  template <class T>
  struct Part final : PartBase {
    T value{};
  };

  std::mutex mutex_;
  std::vector<std::unique_ptr<PartBase>> parts_;
};

}  // namespace freeride
