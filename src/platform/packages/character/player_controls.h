// The player's devices turned into the virtual axes and actions the game reads. Keyboard: W/S or Up/Down
// throttle and brake (walk forward and back), A/D or Left/Right steer (walk sideways), Space handbrake
// (jump on foot), Left Shift run, E enter or leave a car (as the on-screen button offers it), R reset the
// car, C switch camera. Game controller: right and left trigger throttle and brake, left stick steer and
// walk, right stick look, "a" handbrake and jump, "y" enter or leave, "x" reset, "back" camera, left
// shoulder run. On-screen touch controls (TouchAxisButton) add to the same axes; the on-foot and the
// driving set are shown as fits, and neither while a screen over the game (garage, outfit, pause panel,
// a prompt, the ad break) is open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_table.h"
#include "platform/input/virtual_axis.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"

namespace freeride {

class PlayerCharacter;
class ChaseCamera;

class PlayerControls : public Component {
 public:
  // The axes written, by name. A car and the walking character read the same two.
  static constexpr const char* VerticalAxis = "Vertical";
  static constexpr const char* HorizontalAxis = "Horizontal";
  static constexpr const char* HandbrakeAxis = "Handbrake";
  static constexpr const char* JumpAxis = "Jump";
  static constexpr const char* RunAxis = "Run";
  static constexpr const char* LookXAxis = "Mouse X";
  static constexpr const char* LookYAxis = "Mouse Y";

  // Authored.
  Ref<PlayerCharacter> character;
  Ref<Button> enterButton;  // clicked by E while it shows
  Ref<Button> exitButton;   // clicked by E while driving
  Ref<Button> resetButton;  // clicked by R on foot, while it shows
  Ref<ChaseCamera> chaseCamera;
  Ref<GameObject> touchWalking;  // on-screen controls shown on foot
  Ref<GameObject> touchDriving;  // on-screen controls shown while driving
  std::vector<Ref<GameObject>>
      hideTouchWhile;  // screens over the game: no touch controls nor their keys while one is active
  std::vector<Ref<MeshRenderer>> roads;  // the road surfaces (flat planes) a reset car is put back on
  float padDeadZone = 0.15f;
  float lookSpeed = 18;  // look-axis units per frame at full right-stick deflection
  // Scales the on-screen steering while driving (arrows, wheel or tilt, clamped to full lock); the
  // player's setting, not authored.
  float touchSteering = 1;

  // Puts the driven car back on its wheels, facing its heading, at rest: where it stands when that is on a
  // road (or no roads are authored), else on the nearest road.
  void ResetCar();

  static void Describe(TypeTable<PlayerControls>& t);

 protected:
  void Start() override;
  void Update() override;

 private:
  void ReadDevices();
  float Stick(const char* name) const;
  void ShowTouchControls();
  bool ScreenOpen() const;                  // one of hideTouchWhile is active
  Vector3 OnNearestRoad(Vector3 at) const;  // `at` itself when it is on a road or there are none

  std::shared_ptr<VirtualAxis> vertical_, horizontal_, handbrake_, jump_, run_, lookX_, lookY_;
  bool used_ = false;     // a device has been used: the axes are read from now on
  bool looking_ = false;  // the right stick wrote the look axes last frame
  enum class TouchSet { Unknown, Walking, Driving, None };
  TouchSet shown_ = TouchSet::Unknown;  // the touch set on screen
};

}  // namespace freeride
