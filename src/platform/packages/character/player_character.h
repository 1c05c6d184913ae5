// The third-person player character with its vehicle-riding add-on. Entering takes the nearest active
// car within reach (measured from the character's capsule to the car's body, so it is the same all round
// the car), makes it the active player vehicle with the player at the wheel, swaps the on-foot
// HUD for the driving one and takes the character out of the world (switched off, so its body and
// triggers leave the physics). Leaving puts the character back by the car's door, or, when something
// stands there, at the nearest free spot around the car; with none free the character stays in.
#pragma once

#include "platform/audio/audio_mixer.h"
#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/ui/canvas.h"

namespace freeride {

class Vehicle;

class PlayerCharacter : public Component {
 public:
  static constexpr const char* DefaultMixerName = "CharacterMixer";

  // Shared by the add-on: a player character sits in a vehicle. The vehicle package's scene manager keeps
  // the one record (the player at the wheel, which the car's input also follows); this reads it.
  static bool isInVehicle();

  Ref<AudioMixer> audioMixer;  // authored; the "CharacterMixer" asset when left empty
  float enterDistance = 4;     // how far the player may stand from a car's body (its box collider; its
                               // origin without one) and get in
  Ref<Canvas> playerCanvas;    // authored, optional: the on-foot HUD
  Ref<Canvas> drivingCanvas;   // authored, optional: the driving HUD

  // Bound to the enter- and exit-vehicle buttons. Entering with no car in reach logs and does nothing.
  void EnterVehicle();
  void ExitVehicle();

  bool riding() const { return riding_; }
  // The car the character drives (the active player vehicle while riding), or null.
  Vehicle* vehicle() const;
  // The active car nearest to the character within enterDistance, the one EnterVehicle takes; or null.
  Vehicle* NearestVehicle() const;
  // From the character's capsule (its position without one) to the car's body, metres; 0 when touching.
  float GapTo(const Vehicle& car) const;

  static void Describe(TypeTable<PlayerCharacter>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Leaves `spot` alone when the character fits there, else moves it to the nearest free spot around the
  // car; false when there is none.
  bool FreeSpotBeside(const Vehicle& car, Vector3& spot) const;

  bool riding_ = false;
};

}  // namespace freeride
