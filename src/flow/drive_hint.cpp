/*
 * Works out each frame whether the character is on foot and which vehicle is in reach, then sets
 * the Drive button and the marker from that. The two can follow different cars: the button goes by
 * the nearest one in reach, the marker by the scene manager's active player vehicle. Nothing is
 * carried over between frames, so a change of car or character needs no reset here.
 */
#include "flow/drive_hint.h"

#include <cmath>
#include <numbers>

#include "flow/hud_cover.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"

namespace freeride {

void DriveHint::Describe(TypeTable<DriveHint>& t) {
  t.Field("character", &DriveHint::character)
      .Field("enterButton", &DriveHint::enterButton)
      .Field("marker", &DriveHint::marker)
      .Field("cover", &DriveHint::cover)
      .Field("height", &DriveHint::height)
      .Field("bob", &DriveHint::bob)
      .Field("spin", &DriveHint::spin)
      .Field("glow", &DriveHint::glow)
      .Field("inReachGlow", &DriveHint::inReachGlow);
}

// Late, after the door trigger's events of the frame: the reach has the last word on the button.
void DriveHint::LateUpdate() {
  const PlayerCharacter* who = character.get();
  const bool onFoot = who && !who->riding() && who->gameObject()->activeInHierarchy();
  const Vehicle* near = onFoot ? who->NearestVehicle() : nullptr;
  // Touched only on foot, so other code is free to set the button while the character rides.
  if (GameObject* b = enterButton.get(); b && onFoot && b->activeSelf() != (near != nullptr))
    b->SetActive(near != nullptr);

  MeshRenderer* m = marker.get();
  if (!m) return;
  const Vehicle* car = VehicleSceneManager::Instance()->activePlayerVehicle();
  HudCover* c = cover.get();
  if (c) c->Refresh();  // a screen opened this frame covers the marker now, not a frame late
  const bool show = onFoot && car && car->gameObject()->activeInHierarchy() && !(c && c->covered());
  if (m->gameObject()->activeSelf() != show) m->gameObject()->SetActive(show);
  if (!show) return;
  const Transform* ct = car->transform();
  const auto now = static_cast<float>(World::Get().time().time);
  // In the car's levelled axes, 60% of the way out to the exit point: an exitOffset.x of -2 gives
  // x = -1.2. With the default height and bob, y swings between 2.18 and 2.42.
  const Vector3 door{car->exitOffset.x * 0.6f, height + bob * std::sin(2 * std::numbers::pi_v<float> * now),
                     car->exitOffset.z};
  // Dropping the pitch keeps the offset upright on a slope. A car pointing straight up or down has
  // no heading left, so the world's forward stands in.
  const Vector3 levelled{ct->forward().x, 0, ct->forward().z};
  const Quaternion facing =
      Quaternion::LookRotation(levelled.sqrMagnitude() > 1e-6f ? levelled : Vector3::forward());
  // A cube on its corner, turning about the vertical.
  m->transform()->SetPositionAndRotation(
      ct->position() + facing * door, Quaternion::Euler(0, spin * now, 0) * Quaternion::Euler(45, 0, 35.26f));
  m->emission = near == car ? inReachGlow : glow;
  m->color = m->emission;
}

}  // namespace freeride
