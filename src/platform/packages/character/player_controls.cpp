#include "platform/packages/character/player_controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/transform.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/input/input.h"
#include "platform/packages/character/chase_camera.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/character/touch_axis_button.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/physics/rigidbody.h"

namespace freeride {

namespace {

float Key(const char* a, const char* b = nullptr) {
  return Input::GetKey(a) || (b && Input::GetKey(b)) ? 1.f : 0.f;
}

float Pad(const char* button) {
  return Input::GetPadButton(button) ? 1.f : 0.f;
}

}  // namespace

void PlayerControls::Describe(TypeTable<PlayerControls>& t) {
  t.Field("character", &PlayerControls::character)
      .Field("enterButton", &PlayerControls::enterButton)
      .Field("exitButton", &PlayerControls::exitButton)
      .Field("resetButton", &PlayerControls::resetButton)
      .Field("chaseCamera", &PlayerControls::chaseCamera)
      .Field("touchWalking", &PlayerControls::touchWalking)
      .Field("touchDriving", &PlayerControls::touchDriving)
      .Field("hideTouchWhile", &PlayerControls::hideTouchWhile)
      .Field("roads", &PlayerControls::roads)
      .Field("padDeadZone", &PlayerControls::padDeadZone)
      .Field("lookSpeed", &PlayerControls::lookSpeed)
      .Op("ResetCar", &PlayerControls::ResetCar);
}

void PlayerControls::Start() {
  vertical_ = CrossPlatformInputManager::SharedAxis(VerticalAxis);
  horizontal_ = CrossPlatformInputManager::SharedAxis(HorizontalAxis);
  handbrake_ = CrossPlatformInputManager::SharedAxis(HandbrakeAxis);
  jump_ = CrossPlatformInputManager::SharedAxis(JumpAxis);
  run_ = CrossPlatformInputManager::SharedAxis(RunAxis);
  lookX_ = CrossPlatformInputManager::SharedAxis(LookXAxis);
  lookY_ = CrossPlatformInputManager::SharedAxis(LookYAxis);
}

float PlayerControls::Stick(const char* name) const {
  float v = Input::GetPadAxis(name);
  return std::abs(v) < padDeadZone ? 0.f : v;
}

bool PlayerControls::ScreenOpen() const {
  for (auto& screen : hideTouchWhile)
    if (auto* g = screen.get(); g && g->activeInHierarchy()) return true;
  return false;
}

void PlayerControls::ShowTouchControls() {
  PlayerCharacter* c = character.get();
  if (!c) return;
  // A screen over the game takes the taps; pedals drawn over it would only get in the way.
  TouchSet want = ScreenOpen() ? TouchSet::None : c->riding() ? TouchSet::Driving : TouchSet::Walking;
  if (shown_ == want) return;
  shown_ = want;
  if (auto* g = touchWalking.get()) g->SetActive(want == TouchSet::Walking);
  if (auto* g = touchDriving.get()) g->SetActive(want == TouchSet::Driving);
}

void PlayerControls::Update() {
  // No key, controller or on-screen control was ever touched: every axis stays 0 and no action fires.
  // Most frames of most sessions are this one, so it costs no look-ups.
  const InputState& devices = World::Get().System<InputState>();
  // Once used, always read: a lifted finger leaves nothing held, and its axis must still go back to 0.
  used_ = used_ || !devices.keys.empty() || !devices.padButtons.empty() || !devices.padAxes.empty() ||
          !World::Get().System<TouchAxes>().empty();
  if (used_) ReadDevices();
  ShowTouchControls();
}

void PlayerControls::ReadDevices() {
  const TouchAxes& touch = World::Get().System<TouchAxes>();
  const PlayerCharacter* c = character.get();
  const bool driving = c && c->riding();
  // The controller's stick reads up as negative.
  float vertical = Key("W", "Up") - Key("S", "Down") + Input::GetPadAxis("triggerright") -
                   Input::GetPadAxis("triggerleft") - Stick("lefty") + touch.Sum(VerticalAxis);
  float touchSteer = touch.Sum(HorizontalAxis);
  if (driving) touchSteer = Mathf::Clamp(touchSteer * touchSteering, -1, 1);
  float horizontal = Key("D", "Right") - Key("A", "Left") + Stick("leftx") + touchSteer;
  float handbrake = Key("Space") + Pad("a") + touch.Sum(HandbrakeAxis);
  float jump = Key("Space") + Pad("a") + touch.Sum(JumpAxis);
  float run = Key("Left Shift", "Right Shift") + Pad("leftshoulder") + touch.Sum(RunAxis);
  vertical_->Update(Mathf::Clamp(vertical, -1, 1));
  horizontal_->Update(Mathf::Clamp(horizontal, -1, 1));
  handbrake_->Update(Mathf::Clamp01(handbrake));
  jump_->Update(Mathf::Clamp01(jump));
  run_->Update(Mathf::Clamp01(run));

  // The right stick looks around; at rest it leaves the look axes to the touch pad.
  float lx = Stick("rightx"), ly = Stick("righty");
  if (lx != 0 || ly != 0) {
    lookX_->Update(lx * lookSpeed);
    lookY_->Update(-ly * lookSpeed);
    looking_ = true;
  } else if (looking_) {
    lookX_->Update(0);
    lookY_->Update(0);
    looking_ = false;
  }

  // Paused or under any other screen, the buttons there take no taps; their keys take no presses either.
  if (World::Get().time().timeScale == 0 || ScreenOpen()) return;
  if (Input::GetKeyDown("E") || Input::GetPadButtonDown("y")) {
    // As a tap on whichever of the two buttons shows.
    if (auto* b = (driving ? exitButton : enterButton).get()) b->Click();
  }
  if (Input::GetKeyDown("R") || Input::GetPadButtonDown("x")) {
    if (driving) {
      ResetCar();
    } else if (auto* b = resetButton.get()) {
      b->Click();
    }
  }
  if (Input::GetKeyDown("C") || Input::GetPadButtonDown("back"))
    if (auto* cam = chaseCamera.get()) cam->Switch();
}

Vector3 PlayerControls::OnNearestRoad(Vector3 at) const {
  // Far enough in from a road's edge for the whole car.
  constexpr float kMargin = 2.5f;
  Vector3 best = at;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& ref : roads) {
    const MeshRenderer* road = ref.get();
    if (!road || !road->gameObject()->activeInHierarchy()) continue;
    const Transform* t = road->transform();
    const Vector3 local = t->InverseTransformPoint(at);
    const float halfX = std::max(road->mesh.size.x / 2 - kMargin, 0.f);
    const float halfZ = std::max(road->mesh.size.z / 2 - kMargin, 0.f);
    if (std::abs(local.x) <= road->mesh.size.x / 2 && std::abs(local.z) <= road->mesh.size.z / 2) return at;
    const Vector3 onIt =
        t->TransformPoint({std::clamp(local.x, -halfX, halfX), 0, std::clamp(local.z, -halfZ, halfZ)});
    const float d = Vector3{onIt.x - at.x, 0, onIt.z - at.z}.sqrMagnitude();
    if (d < bestDistance) {
      bestDistance = d;
      best = onIt;
    }
  }
  return best;
}

void PlayerControls::ResetCar() {
  PlayerCharacter* c = character.get();
  Vehicle* car = c ? c->vehicle() : nullptr;
  if (!car) return;
  Transform* t = car->transform();
  Vector3 heading{t->forward().x, 0, t->forward().z};
  if (heading.sqrMagnitude() < 1e-6f) heading = Vector3::forward();
  // A little above where it stands (or the road's surface), so it drops back onto its wheels.
  t->SetPositionAndRotation(OnNearestRoad(t->position()) + Vector3::up() * 0.5f,
                            Quaternion::LookRotation(heading));
  if (auto* body = car->gameObject()->GetComponent<Rigidbody>()) {
    body->SetVelocity(Vector3::zero());
    body->SetAngularVelocity(Vector3::zero());
  }
}

}  // namespace freeride
