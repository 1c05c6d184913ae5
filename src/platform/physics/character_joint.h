// A ball joint with twist and swing limits between the rigidbody on this object and `connectedBody` (or a
// fixed point of the world when there is none). The anchor holds the two bodies together; the rest pose
// is the bodies' relative pose when the joint is first simulated or its connection changes.
//
// Angles are degrees of this body relative to the connected one: twist about `axis`, from
// lowTwistLimit to highTwistLimit (a low limit above the high one is swapped); swing 1 about `swingAxis`
// and swing 2 about their cross product, each within plus or minus its limit. Limits may be changed at any
// time and apply at the next step; changing the connected body, anchor or axes takes a new rest pose.
#pragma once

#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/type_table.h"
#include "platform/physics/authored.h"

namespace freeride {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct JointState;
}

struct SoftJointLimit {
  float limit = 0;            // degrees
  float bounciness = 0;       // 0..1: how much of the speed into the limit bounces back
  float contactDistance = 0;  // kept for the scenes; Bullet's limits have no soft zone to map it to
  bool operator==(const SoftJointLimit&) const = default;
};

// Scene data: {"limit": 45, "bounciness": 0, "contactDistance": 0} (keys optional) or a bare number.
template <>
struct FieldTraits<SoftJointLimit> {
  static void Load(SoftJointLimit& out, const Json& j, LoadContext& ctx);
  static void Copy(SoftJointLimit& dst, const SoftJointLimit& src, const RefRemap&) { dst = src; }
};

class CharacterJoint : public Component {
 public:
  // Authored, and writable whole from code (read the record, change it, assign it back).
  Authored<Ref<Rigidbody>> connectedBody;
  Authored<Vector3> anchor;  // in this object's local space
  Authored<Vector3> axis = Vector3::right();
  Authored<Vector3> swingAxis = Vector3::up();
  Authored<SoftJointLimit> lowTwistLimit = SoftJointLimit{-20, 0, 0};
  Authored<SoftJointLimit> highTwistLimit = SoftJointLimit{70, 0, 0};
  Authored<SoftJointLimit> swing1Limit = SoftJointLimit{40, 0, 0};
  Authored<SoftJointLimit> swing2Limit = SoftJointLimit{40, 0, 0};

  CharacterJoint();
  ~CharacterJoint() override;

  // True while a Bullet constraint holds the bodies (after the step that built it).
  bool simulated() const;

  static void Describe(TypeTable<CharacterJoint>& t);

 protected:
  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* system_ = nullptr;
  std::unique_ptr<physics_detail::JointState> state_;
};

}  // namespace freeride
