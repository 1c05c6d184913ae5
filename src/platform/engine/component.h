// The base of every behaviour attached to a scene object; the World calls its lifecycle hooks below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace freeride {

class GameObject;
class Transform;
class Collider;
class World;
struct ComponentType;

// The per-frame hooks, as bits: the frame loop calls only the ones a component's type declares.
enum FrameHook : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kAllFrameHooks = 7 };

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const { return transform_; }

  // The behaviour's own switch; lifecycle hooks run only while it and its object are active.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  // The registered type of this component (null for a type that was never registered).
  const ComponentType* type() const;

  // Timed routines: the first step runs at once; the routine ends with the object's deactivation or
  // destruction, or by StopRoutine.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Delayed calls of a registered operation by name, in scaled time.
  void Invoke(std::string_view operation, float delay);
  void InvokeRepeating(std::string_view operation, float first, float interval);
  bool IsInvoking(std::string_view operation) const;
  bool IsInvoking() const;
  void CancelInvoke(std::string_view operation);
  void CancelInvoke();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Scheduler;
  friend class World;

  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;  // the object's, which it keeps for life
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable delivered, OnDisable not yet
  bool destroyRequested_ = false;
  mutable const ComponentType* type_ = nullptr;
  uint8_t frameHooks_ = 0;  // FrameHook bits of the hooks the frame loop calls; set when attached
};

}  // namespace freeride
