/*
 * Sounds a horn at the active player vehicle while it is held. Update asks Held() once a frame,
 * drops the source when the car changes, and creates one only at the first honk.
 */
#include "audio/car_horn.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/input/input.h"
#include "platform/packages/character/touch_axis_button.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/packages/vehicle/vehicle_sounds.h"

namespace freeride {

void CarHorn::Describe(TypeTable<CarHorn>& t) {
  t.Field("controls", &CarHorn::controls).Field("key", &CarHorn::key).Field("touchAxis", &CarHorn::touchAxis);
}

bool CarHorn::sounding() const {
  const AudioSource* s = source_.get();
  return s && s->isPlaying();
}

// A time scale of 0 counts as paused. Key and touch button are alternatives; either one is enough.
bool CarHorn::Held(const Vehicle* car) const {
  const Canvas* c = controls.get();
  if (!car || !car->isControlled() || !c || !c->enabled() || World::Get().time().timeScale == 0) return false;
  return Input::GetKey(key) || World::Get().System<TouchAxes>().Sum(touchAxis) > 0;
}

void CarHorn::Update() {
  Vehicle* car = VehicleSceneManager::Instance()->activePlayerVehicle();
  const bool held = Held(car);
  // A changed car gets a horn of its own; the old one falls silent where it was left.
  if (car_.get() != car) {
    if (AudioSource* old = source_.get()) old->Stop();
    source_ = nullptr;
    car_ = car;
  }
  AudioSource* s = source_.get();
  // Held() is false without a car, so `car` is not null here.
  if (held && !s) {
    s = AddCarSound(*car->gameObject(), HornClip, true);
    source_ = s;
  }
  if (!s) return;
  // Tested against isPlaying() so that a held horn is not started afresh each frame.
  if (held && !s->isPlaying()) s->Play();
  if (!held && s->isPlaying()) s->Stop();
}

}  // namespace freeride
