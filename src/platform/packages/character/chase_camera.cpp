#include "platform/packages/character/chase_camera.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/packages/character/camera_clearance.h"
#include "platform/packages/character/orbit_camera.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle.h"

namespace freeride {

void ChaseCamera::Describe(TypeTable<ChaseCamera>& t) {
  t.Field("character", &ChaseCamera::character)
      .Field("orbit", &ChaseCamera::orbit)
      .Field("distance", &ChaseCamera::distance)
      .Field("height", &ChaseCamera::height)
      .Field("farDistance", &ChaseCamera::farDistance)
      .Field("farHeight", &ChaseCamera::farHeight)
      .Field("bonnetOffset", &ChaseCamera::bonnetOffset)
      .Field("closest", &ChaseCamera::closest)
      .Field("lookHeight", &ChaseCamera::lookHeight)
      .Field("lookAhead", &ChaseCamera::lookAhead)
      .Field("maxLookAhead", &ChaseCamera::maxLookAhead)
      .Field("followSharpness", &ChaseCamera::followSharpness)
      .Field("turnSharpness", &ChaseCamera::turnSharpness)
      .Field("probeRadius", &ChaseCamera::probeRadius)
      .Field("view", &ChaseCamera::view)
      .Op("Switch", &ChaseCamera::Switch);
}

void ChaseCamera::Start() {
  int stored = Prefs::GetInt(ViewKey, view);
  view = stored >= 0 && stored < ViewCount ? stored : NearChase;
}

void ChaseCamera::Switch() {
  view = (view + 1) % ViewCount;
  Prefs::SetInt(ViewKey, view);
  Prefs::Save();
}

void ChaseCamera::OnDestroy() {
  Listen(nullptr);
}

void ChaseCamera::Listen(Vehicle* car) {
  if (heard_.get() == car) return;
  if (auto* old = heard_.get(); old && hitToken_) old->impacted.Unsubscribe(hitToken_);
  hitToken_ = 0;
  heard_ = car;
  if (car)
    hitToken_ = car->impacted.Subscribe([self = Ref<ChaseCamera>(this)](float impulse) {
      if (auto* c = self.get()) c->shake_.Hit(c->shake, impulse);
    });
}

void ChaseCamera::Place(Vector3 position, Quaternion rotation) {
  const ShakeOffset o = shake_.Offset(shake);
  transform()->SetPositionAndRotation(position + rotation * o.move,
                                      rotation * Quaternion::Euler(o.pitch, o.yaw, 0));
}

void ChaseCamera::LateUpdate() {
  PlayerCharacter* c = character.get();
  Vehicle* car = c ? c->vehicle() : nullptr;
  Listen(car);
  shows_ = car && view != Orbit;
  if (auto* o = orbit.get()) o->SetEnabled(!shows_);
  if (!shows_) {
    following_ = false;
    shake_ = CameraShake{};  // a hit heard in the orbit view is over by the next chase view
    return;
  }
  shake_.Advance(shake, Time::deltaTime());
  Transform* ct = car->transform();
  if (view == Bonnet) {
    // Fixed to the car: it sees what the driver sees, so the car's own body never blocks it.
    following_ = false;
    Place(ct->TransformPoint(bonnetOffset), ct->rotation());
    return;
  }
  const float behindBy = view == FarChase ? farDistance : distance;
  const float above = view == FarChase ? farHeight : height;
  const Vector3 carPos = ct->position();
  Vector3 back = -ct->forward();
  back = Vector3{back.x, 0, back.z}.normalized();
  if (back.sqrMagnitude() == 0) back = Vector3::back();
  const float dt = Time::deltaTime();
  if (!following_) {
    // Just got in (or switched back): start behind the car at once.
    following_ = true;
    behind_ = back;
    wanted_ = carPos + Vector3::up() * above + back * behindBy;
    lastCar_ = carPos;
  } else if (dt > 0) {
    // Swing round the car by a share of the angle still to go (a lerp of the directions would stall
    // when the car turns right round).
    float have = std::atan2(behind_.x, behind_.z), want = std::atan2(back.x, back.z);
    float turn = std::remainder(want - have, 2 * 3.14159265f) * (1 - std::exp(-turnSharpness * dt));
    behind_ = Vector3{std::sin(have + turn), 0, std::cos(have + turn)};
    Vector3 target = carPos + Vector3::up() * above + behind_ * behindBy;
    wanted_ = Vector3::Lerp(wanted_, target, 1 - std::exp(-followSharpness * dt));
    // A car backing up runs into its own lagging camera: hold the camera off.
    Vector3 level{wanted_.x - carPos.x, 0, wanted_.z - carPos.z};
    if (float d = level.magnitude(); d < closest) {
      Vector3 away = d > 1e-4f ? level / d : behind_;
      wanted_ = Vector3{carPos.x, wanted_.y, carPos.z} + away * closest;
    }
  }
  Vector3 motion = dt > 0 ? (carPos - lastCar_) / dt : Vector3::zero();
  lastCar_ = carPos;
  Vector3 ahead = motion * lookAhead;
  // Backing up, the motion points at the camera: looking there would tip the view into the ground
  // between the two. Only the motion away from the camera (and sideways) leads the view.
  if (float towards = Vector3::Dot(ahead, behind_); towards > 0) ahead = ahead - behind_ * towards;
  if (float m = ahead.magnitude(); m > maxLookAhead) ahead = ahead * (maxLookAhead / m);
  const Vector3 pivot = carPos + Vector3::up() * lookHeight;

  // From the car out to the wanted spot: stop short of anything in between.
  Vector3 position = clearance_.Spot(pivot, wanted_, probeRadius, car->gameObject());
  Vector3 look = pivot + ahead - position;
  Place(position, look.sqrMagnitude() > 1e-6f ? Quaternion::LookRotation(look) : transform()->rotation());
}

}  // namespace freeride
