// A simulated body. Its colliders are the non-trigger colliders on its object and on descendants that
// have no rigidbody of their own; its centre of mass is theirs, at uniform density.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/physics/authored.h"

namespace freeride {

class PhysicsWorld;
class Collider;
namespace physics_detail {
struct Record;
}

enum class ForceMode {
  Force,           // mass * distance / time^2, spread over the next step
  Acceleration,    // distance / time^2, whatever the mass
  Impulse,         // mass * distance / time, at once: velocity changes by impulse / mass
  VelocityChange,  // distance / time, at once
};

template <>
struct EnumNames<ForceMode> {
  static constexpr std::array values = {
      std::pair{"Force", ForceMode::Force}, std::pair{"Acceleration", ForceMode::Acceleration},
      std::pair{"Impulse", ForceMode::Impulse}, std::pair{"VelocityChange", ForceMode::VelocityChange}};
};

class Rigidbody : public Component {
 public:
  // Authored; changes apply at the next step.
  Authored<float> mass = 1.f;
  Authored<float> drag = 0.f;  // linear
  Authored<float> angularDrag = 0.05f;
  Authored<bool> useGravity = true;
  Authored<bool> isKinematic = false;  // moved only by its transform, pushes others, feels nothing
  // The centre of mass in the object's local frame when set (a car carries its weight low); otherwise
  // the colliders' centroid.
  Authored<bool> customCenterOfMass = false;
  Authored<Vector3> centerOfMass;
  // Swept between steps once it moves fast, so that it cannot pass through a thin wall in one step.
  Authored<bool> continuousCollision = false;
  // The surface against whatever it touches: friction multiplies with the other side's (0.5 for every
  // static shape and every body left as it is), and the bounce is the bouncier side's (0 to 1).
  Authored<float> friction = 0.5f;
  Authored<float> bounciness = 0.f;

  Rigidbody();
  ~Rigidbody() override;

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(Vector3 w);
  // Both wake a sleeping body, unless the force or torque is zero.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // A force (mass * distance / time^2) at a world point, spread over the next step: it pushes and turns.
  // It wakes a sleeping body, but does not keep one awake that has stopped moving under it.
  void AddForceAtPosition(Vector3 force, Vector3 point);
  // The world velocity of a point fixed to the body.
  Vector3 GetPointVelocity(Vector3 point) const;
  // The contact impulse (N*s) the body took in the last physics step; 0 when that step did not move it.
  float contactImpulse() const;
  // The same step's contacts as one impulse on the body (N*s, world), friction left out: which way it was
  // pushed.
  Vector3 contactPush() const;

  // Where the simulation has the object (its transform's origin, not the centre of mass).
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const;
  bool IsSleeping() const;
  void WakeUp();

  static void Describe(TypeTable<Rigidbody>& t);

 protected:
  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class PhysicsWorld;
  physics_detail::Record* Built() const;  // builds pending bodies first; null while not simulated

  PhysicsWorld* system_ = nullptr;
  std::unique_ptr<physics_detail::Record> state_;
  std::vector<Collider*> members_;  // its colliders, as of the physics system's last look
  Vector3 pendingVelocity_;
  Vector3 pendingAngularVelocity_;
};

}  // namespace freeride
