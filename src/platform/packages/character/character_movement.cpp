#include "platform/packages/character/character_movement.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/packages/character/character_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/camera.h"

namespace freeride {

void CharacterMovement::Describe(TypeTable<CharacterMovement>& t) {
  t.Field("walkSpeed", &CharacterMovement::walkSpeed)
      .Field("runSpeed", &CharacterMovement::runSpeed)
      .Field("jumpHeight", &CharacterMovement::jumpHeight)
      .Field("turnSpeed", &CharacterMovement::turnSpeed)
      .Field("horizontalAxis", &CharacterMovement::horizontalAxis)
      .Field("verticalAxis", &CharacterMovement::verticalAxis)
      .Field("jumpAxis", &CharacterMovement::jumpAxis)
      .Field("runAxis", &CharacterMovement::runAxis);
}

void CharacterMovement::Awake() {
  controller_ = gameObject()->GetComponent<CharacterController>();
  if (!controller_)
    Log::Warning("{} walks with no CharacterController: it stays where it is.", gameObject()->name());
}

void CharacterMovement::Start() {
  // Held, not looked up by name each frame; whoever writes them shares them.
  horizontal_ = CrossPlatformInputManager::SharedAxis(horizontalAxis);
  vertical_ = CrossPlatformInputManager::SharedAxis(verticalAxis);
  jump_ = CrossPlatformInputManager::SharedAxis(jumpAxis);
  run_ = CrossPlatformInputManager::SharedAxis(runAxis);
}

void CharacterMovement::OnDisable() {
  // Back on foot (out of a car, after a reload) the character starts at rest.
  velocity_ = Vector3::zero();
  jumpHeld_ = false;
  restingAt_ = Vector3{NAN, NAN, NAN};
}

void CharacterMovement::Update() {
  const float dt = Time::deltaTime();
  if (dt <= 0 || !controller_ || !vertical_) return;
  Transform* t = transform();

  Vector2 stick{horizontal_->GetValue(), vertical_->GetValue()};
  if (float m = stick.magnitude(); m > 1) stick = stick * (1 / m);
  const bool jump = jump_->GetValue() > 0.5f;
  // Standing still on the ground where the last move left it: nothing to sweep for. A script's or the
  // car's placing of the character moves its transform, which wakes it.
  if (stick.x == 0 && stick.y == 0 && controller_->isGrounded() && (!jump || jumpHeld_) &&
      t->position() == restingAt_) {
    jumpHeld_ = jump;
    velocity_ = Vector3::zero();
    return;
  }
  Vector3 across;
  if (stick.x != 0 || stick.y != 0) {
    // Forward is where the camera looks, levelled; without a camera, where the character faces.
    Camera* camera = camera_.get();
    if (!camera || !camera->isActiveAndEnabled()) camera_ = camera = Camera::main();
    Vector3 forward = camera ? camera->transform()->forward() : t->forward();
    forward = Vector3{forward.x, 0, forward.z}.normalized();
    if (forward.sqrMagnitude() == 0) forward = Vector3::forward();
    const Vector3 right = Vector3::Cross(Vector3::up(), forward);
    const float speed = run_->GetValue() > 0.5f ? runSpeed : walkSpeed;
    across = (right * stick.x + forward * stick.y) * speed;
  }

  const float gravity = -World::Get().System<PhysicsWorld>().gravity().y;
  float vy = velocity_.y;
  if (controller_->isGrounded()) {
    vy = 0;
    if (jump && !jumpHeld_) vy = std::sqrt(2 * std::max(gravity, 0.f) * jumpHeight);
  }
  jumpHeld_ = jump;
  vy -= gravity * dt;
  velocity_ = Vector3{across.x, vy, across.z};
  int flags = controller_->Move(velocity_ * dt);
  if ((flags & CharacterController::Above) && velocity_.y > 0) velocity_.y = 0;
  if (controller_->isGrounded()) velocity_.y = 0;
  restingAt_ = t->position();

  if (across.sqrMagnitude() > 1e-6f) {
    // Turn towards the way it goes, at most turnSpeed a second.
    Vector3 f = t->forward();
    float have = std::atan2(f.x, f.z) / Quaternion::kDegToRad;
    float want = std::atan2(across.x, across.z) / Quaternion::kDegToRad;
    float delta = std::remainder(want - have, 360.f);
    float step = turnSpeed * dt;
    float yaw = have + (std::abs(delta) <= step ? delta : std::copysign(step, delta));
    t->SetRotation(Quaternion::Euler(0, yaw, 0));
  }
}

}  // namespace freeride
