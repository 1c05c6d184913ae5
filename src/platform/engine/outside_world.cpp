#include "platform/engine/outside_world.h"

namespace freeride {
namespace {
// The thread's own outside world, made on first use, and the one it works in: its own, or for a thread
// the game started, that of the thread that started it.
thread_local std::unique_ptr<OutsideWorld> t_own;
thread_local OutsideWorld* t_current = nullptr;
}  // namespace

OutsideWorld& OutsideWorld::Current() {
  if (!t_current) {
    if (!t_own) t_own = std::make_unique<OutsideWorld>();
    t_current = t_own.get();
  }
  return *t_current;
}

OutsideWorld::Scope::Scope(OutsideWorld& outside) : previous_(t_current) {
  t_current = &outside;
}

OutsideWorld::Scope::~Scope() {
  t_current = previous_;
}

}  // namespace freeride
