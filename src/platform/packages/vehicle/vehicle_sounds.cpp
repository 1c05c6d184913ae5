#include "platform/packages/vehicle/vehicle_sounds.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_settings.h"

namespace freeride {

namespace {
constexpr double kKnockSeconds = 0.3;  // hits this soon after a knock belong to it
}  // namespace

void VehicleSounds::Describe(TypeTable<VehicleSounds>& t) {
  t.Field("minEnginePitch", &VehicleSounds::minEnginePitch)
      .Field("maxEnginePitch", &VehicleSounds::maxEnginePitch)
      .Field("idleEngineVolume", &VehicleSounds::idleEngineVolume)
      .Field("skidStartSlip", &VehicleSounds::skidStartSlip)
      .Field("skidFullSlip", &VehicleSounds::skidFullSlip)
      .Field("fullImpact", &VehicleSounds::fullImpact);
}

AudioSource* AddCarSound(GameObject& car, const char* clip, bool loop) {
  auto* s = car.AddComponent<AudioSource>();
  s->playOnAwake = false;
  s->clip = World::Get().FindAsset<AudioClip>(clip);
  s->loop = loop;
  s->spatialBlend = 1;
  s->minDistance = 6;  // the chase camera hears its own car at full level
  s->maxDistance = 200;
  if (auto* settings = VehicleSettings::Instance()) s->outputAudioMixerGroup = settings->audioMixerGroup;
  return s;
}

void VehicleSounds::Start() {
  car_ = gameObject()->GetComponent<Vehicle>();
  if (!car_) return;
  engine_ = AddCarSound(*gameObject(), EngineClip, true);
  skid_ = AddCarSound(*gameObject(), SkidClip, true);
  knocks_ = AddCarSound(*gameObject(), ImpactClip, false);
  impactToken_ = car_->impacted.Subscribe([self = Ref<VehicleSounds>(this)](float impulse) {
    if (auto* s = self.get()) s->Knock(impulse);
  });
}

void VehicleSounds::OnDestroy() {
  if (auto* car = car_.get(); car && impactToken_) car->impacted.Unsubscribe(impactToken_);
  impactToken_ = 0;
}

void VehicleSounds::Knock(float impulse) {
  AudioSource* s = knocks_.get();
  if (!s || !s->isActiveAndEnabled() || !(impulse > 0)) return;
  // Loudness grows with the square root of the impulse, so small bumps stay audible under big crashes.
  const float level = Mathf::Clamp01(std::sqrt(impulse / std::max(fullImpact, 1.f)));
  // Smaller hits just after, as the chassis settles against what it hit, are part of the same knock.
  const double now = World::Get().time().time;
  if (now - lastKnockTime_ < kKnockSeconds && level <= lastKnockLevel_) return;
  lastKnockTime_ = now;
  lastKnockLevel_ = level;
  s->PlayOneShot(World::Get().FindAsset<AudioClip>(ImpactClip), level);
}

void VehicleSounds::LateUpdate() {
  Vehicle* car = car_.get();
  AudioSource *engine = engine_.get(), *skid = skid_.get(), *knocks = knocks_.get();
  if (!car || !engine || !skid || !knocks) return;

  const bool driven = car->isControlled();
  // A parked car, the usual case for all but one, has nothing to say.
  if (!driven && !driven_ && car->velocity() == Vector3::zero() && !skid->isPlaying()) return;
  if (driven != driven_) {
    driven_ = driven;
    if (AudioClip* door = World::Get().FindAsset<AudioClip>(DoorClip)) knocks->PlayOneShot(door);
    if (driven)
      engine->Play();
    else
      engine->Stop();
  }
  if (driven) {
    const float span = std::max(car->maxEngineRPM() - car->idleRPM(), 1.f);
    const float revs = Mathf::Clamp01((car->engineRPM() - car->idleRPM()) / span);
    engine->pitch = Mathf::Lerp(minEnginePitch, maxEnginePitch, revs);
    engine->SetVolume(Mathf::Lerp(idleEngineVolume, 1, Mathf::Clamp01(car->throttleInput())));
  }

  const float squeal =
      Mathf::Clamp01((car->sidewaysSlip() - skidStartSlip) / std::max(skidFullSlip - skidStartSlip, 0.01f));
  skid->SetVolume(squeal);
  if (squeal > 0 && !skid->isPlaying())
    skid->Play();
  else if (squeal == 0 && skid->isPlaying())
    skid->Stop();
}

}  // namespace freeride
