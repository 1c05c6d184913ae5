// Walking, running and jumping from the virtual axes, relative to the main camera's view: the character
// turns towards where it goes and moves through its CharacterController, with gravity.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/input/virtual_axis.h"

namespace freeride {

class CharacterController;
class Camera;

class CharacterMovement : public Component {
 public:
  // Authored.
  float walkSpeed = 1.5f;  // m/s
  float runSpeed = 4;      // m/s, while the run axis is held
  float jumpHeight = 1;    // metres
  float turnSpeed = 720;   // degrees per second
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string jumpAxis = "Jump";
  std::string runAxis = "Run";

  // The velocity of the last frame's move, as asked (before walls cut it short).
  Vector3 velocity() const { return velocity_; }

  static void Describe(TypeTable<CharacterMovement>& t);

 protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void Update() override;

 private:
  CharacterController* controller_ = nullptr;
  Ref<Camera> camera_;  // the main camera, looked for again when it goes
  std::shared_ptr<VirtualAxis> horizontal_, vertical_, jump_, run_;
  Vector3 velocity_;
  bool jumpHeld_ = false;             // one jump per press
  Vector3 restingAt_{NAN, NAN, NAN};  // where the last move ended (none yet)
};

}  // namespace freeride
