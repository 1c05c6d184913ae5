// A car's sounds, made in code when the car starts, so no scene needs to author them: an engine loop whose
// pitch follows the revolutions and whose level follows the pedal (running while the player drives), tyre
// squeal that rises with sideways slip, knocks scaled by the collision impulse, and the door as the
// driver gets in or out. All of them sit at the car (3D) and go through the package settings' mixer group.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/engine/component.h"
#include "platform/engine/type_table.h"

namespace freeride {

class Vehicle;

// A sound at the car: 3D, heard at full level from the chase camera, through the package settings' mixer
// group; stopped until played.
AudioSource* AddCarSound(GameObject& car, const char* clip, bool loop);

class VehicleSounds : public Component {
 public:
  // Authored tuning; the defaults suit the game's cars.
  float minEnginePitch = 0.5f;     // times the clip's own pitch, at idle
  float maxEnginePitch = 2.f;      // times the clip's own pitch, at the engine's top revolutions
  float idleEngineVolume = 0.35f;  // 0..1 with the pedal up; a full pedal is 1
  float skidStartSlip = 1.5f;      // m/s of sideways slip where the tyres start to squeal
  float skidFullSlip = 6;          // and where they squeal at full level
  // N*s of a knock at full level: about a car of the game's weight stopping dead from 50 km/h, so a
  // parking bump stays well below a crash.
  float fullImpact = 20000;

  // The clip names the sounds take from the World's assets.
  static constexpr const char* EngineClip = "Engine";
  static constexpr const char* SkidClip = "Skid";
  static constexpr const char* ImpactClip = "Impact";
  static constexpr const char* DoorClip = "Door";

  AudioSource* engine() const { return engine_.get(); }
  AudioSource* skid() const { return skid_.get(); }
  AudioSource* knocks() const { return knocks_.get(); }  // impacts and the door

  static void Describe(TypeTable<VehicleSounds>& t);

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Knock(float impulse);

  Ref<Vehicle> car_;
  Ref<AudioSource> engine_, skid_, knocks_;
  bool driven_ = false;
  int impactToken_ = 0;
  double lastKnockTime_ = -1e9;
  float lastKnockLevel_ = 0;
};

}  // namespace freeride
