/*
 * Enters the character package's component types in the registry it is given, each under a string
 * equal to its class name. The strings are written out apart from the types, so renaming a class
 * does not change its registered name.
 */
#include "platform/packages/character/registration.h"

#include "platform/packages/character/character_body.h"
#include "platform/packages/character/character_controller.h"
#include "platform/packages/character/character_movement.h"
#include "platform/packages/character/chase_camera.h"
#include "platform/packages/character/orbit_camera.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/character/player_controls.h"
#include "platform/packages/character/pointer_position_handler.h"
#include "platform/packages/character/touch_axis_button.h"
#include "platform/packages/character/touch_steering.h"

namespace freeride {

void RegisterCharacterPackageComponents(ComponentRegistry& registry) {
  registry.Register<PlayerCharacter>("PlayerCharacter");
  registry.Register<PointerPositionHandler>("PointerPositionHandler");
  registry.Register<OrbitCamera>("OrbitCamera");
  registry.Register<CharacterController>("CharacterController");
  registry.Register<CharacterMovement>("CharacterMovement");
  registry.Register<CharacterBody>("CharacterBody");
  registry.Register<ChaseCamera>("ChaseCamera");
  registry.Register<PlayerControls>("PlayerControls");
  registry.Register<TouchAxisButton>("TouchAxisButton");
  // SteeringWheel and TiltSteering both come from touch_steering.h. TouchAxes, which they write
  // to, has no entry because it is a WorldSystem, fetched through the World.
  registry.Register<SteeringWheel>("SteeringWheel");
  registry.Register<TiltSteering>("TiltSteering");
}

}  // namespace freeride
