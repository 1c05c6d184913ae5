/*
 * Gives objects their ids and runs component hooks as objects and components switch on and off.
 * Attaching, a change of the object's active state and a component's own switch can each wake a
 * component; they share its awoken_ and live_ flags, so Awake is not repeated and OnEnable pairs
 * with OnDisable. Each flag is set before its hook runs, because a hook may re-enter this code.
 * Start is only queued here, with the World.
 */
#include "platform/engine/game_object.h"

#include <atomic>

#include "platform/engine/assert.h"
#include "platform/engine/guard.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {

// ---- Object

namespace {
// fetch_add returns the old value, so the first object gets id 1.
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId.fetch_add(1)) {
  if (auto* w = World::Current()) w->Register(this);
}

Object::~Object() {
  if (auto* w = World::Current()) w->Unregister(this);
}

Object* Object::Resolve(uint64_t id) {
  FREERIDE_ASSERT(id < g_nextId.load());  // a handle names an object that was made
  auto* w = World::Current();
  return w ? w->Lookup(id) : nullptr;
}

// ---- GameObject

GameObject::GameObject(std::string name) : name_(std::move(name)) {
  // transform_ must be set before Attach, which copies it into every component, the Transform
  // itself included.
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  Attach(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  c->transform_ = transform_;
  components_.push_back(std::move(component));
  if (auto* w = World::Current()) {
    w->behaviours_.push_back(c);
    // The Transform has no frame hooks; a type nobody registered gets all of them called.
    if (typeid(*c) != typeid(Transform)) {
      const ComponentType* type = c->type();
      c->frameHooks_ = type ? type->frameHooks : uint8_t{kAllFrameHooks};
    }
    if (c->frameHooks_) w->ticked_.push_back(c);
    if (activeInHierarchy_) {
      c->awoken_ = true;
      Guarded(c, "Awake", [c] { c->Awake(); });
      // Checked afresh because Awake may have disabled the component, deactivated the object,
      // requested destruction or already caused OnEnable.
      if (c->enabled_ && activeInHierarchy_ && !c->live_ && !c->destroyRequested_) {
        c->live_ = true;
        Guarded(c, "OnEnable", [c] { c->OnEnable(); });
        w->QueueStart(*c);
      }
    }
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::RefreshActive() {
  Transform* parent = transform_->parent();
  // The parent's flag already sums up its own ancestors, so one level is enough: an object with
  // activeSelf_ true under an inactive parent comes out false.
  bool now = activeSelf_ && !activationHeld_ && !destroyRequested_ &&
             (parent ? parent->gameObject()->activeInHierarchy_ : true);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  World* w = World::Current();
  if (now) {
    // Indexed, since a hook may add components and reallocate the vector. One added while the
    // object is active is woken by Attach, and its flags make this loop pass over it.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
      Component* c = components_[i].get();
      if (c->destroyRequested_) continue;
      if (!c->awoken_) {
        c->awoken_ = true;
        Guarded(c, "Awake", [c] { c->Awake(); });
      }
      if (c->enabled_ && !c->live_ && activeInHierarchy_) {
        c->live_ = true;
        Guarded(c, "OnEnable", [c] { c->OnEnable(); });
        if (w) w->QueueStart(*c);
      }
    }
  } else {
    for (size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
      Component* c = components_[i].get();
      // Done before the live_ test, so routines end even on a component whose own switch is off.
      if (w) w->scheduler().StopRoutines(*c);
      if (c->live_) {
        c->live_ = false;
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
      }
    }
  }
  if (activeInHierarchy_ != now) return;  // a hook changed our state again and handled the subtree
  auto children = transform_->children();
  for (auto* child : children) child->gameObject()->RefreshActive();
}

// ---- Component

Component::~Component() = default;

bool Component::isActiveAndEnabled() const {
  // Already true inside OnEnable and already false inside OnDisable, as live_ changes before
  // either call.
  return live_;
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // On an inactive object only the switch is recorded; RefreshActive reads it when the object
  // becomes active.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyRequested_) return;
  if (on && !live_) {
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    live_ = true;
    OnEnable();
    if (auto* w = World::Current()) w->QueueStart(*this);
  } else if (!on && live_) {
    live_ = false;
    OnDisable();
  }
}

const ComponentType* Component::type() const {
  // Only a successful lookup is cached; a null result is looked up again next time.
  if (!type_)
    if (auto* w = World::Current()) type_ = w->registry().Find(std::type_index(typeid(*this)));
  return type_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return World::Get().scheduler().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
  World::Get().scheduler().StopRoutine(handle);
}
void Component::StopAllRoutines() {
  World::Get().scheduler().StopRoutines(*this);
}

void Component::Invoke(std::string_view operation, float delay) {
  // An interval of -1 marks a single call; InvokeRepeating refuses 0 and below, so the two cannot
  // be confused.
  World::Get().scheduler().Invoke(*this, operation, delay, -1);
}
void Component::InvokeRepeating(std::string_view operation, float first, float interval) {
  if (interval <= 0) {
    Log::Error("InvokeRepeating: interval must be greater than 0 ({})", operation);
    return;
  }
  World::Get().scheduler().Invoke(*this, operation, first, interval);
}
bool Component::IsInvoking(std::string_view operation) const {
  return World::Get().scheduler().IsInvoking(*this, operation);
}
bool Component::IsInvoking() const {
  return World::Get().scheduler().IsInvoking(*this, {});
}
void Component::CancelInvoke(std::string_view operation) {
  World::Get().scheduler().CancelInvoke(*this, operation);
}
void Component::CancelInvoke() {
  World::Get().scheduler().CancelInvoke(*this, {});
}

}  // namespace freeride
