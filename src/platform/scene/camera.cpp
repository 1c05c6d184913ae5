/*
 * Lists the camera's fields for the type table, picks the main camera from the current World, and
 * turns a screen pixel into a world-space ray through the camera's transform and projection.
 */
#include "platform/scene/camera.h"

#include <cmath>

#include "platform/engine/world.h"

namespace freeride {

void Camera::Describe(TypeTable<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("isMain", &Camera::isMain)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("skyTopColor", &Camera::skyTopColor)
      .Field("skyHorizonColor", &Camera::skyHorizonColor);
}

Camera* Camera::main() {
  Camera* first = nullptr;
  for (auto* c : World::Get().FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->isMain) return c;
    if (!first) first = c;
  }
  return first;
}

Ray Camera::ScreenPointToRay(Vector3 screenPos) const {
  // Normalised device coordinates: -1..1 across the screen, 0 at its centre.
  float x = 2 * screenPos.x / static_cast<float>(pixelWidth()) - 1;
  // On a screen 600 pixels high, y 450 gives 0.5, halfway from the centre to the top edge.
  float y = 2 * screenPos.y / static_cast<float>(pixelHeight()) - 1;
  Transform* t = transform();
  Quaternion rot = t->rotation();
  if (orthographic) {
    Vector3 local{x * orthographicSize * aspect(), y * orthographicSize, nearClipPlane};
    // Without perspective the screen point moves the origin, while the direction stays the
    // camera's forward.
    return Ray(t->position() + rot * local, rot * Vector3::forward());
  }
  float tanHalf = std::tan(fieldOfView * 0.5f * Quaternion::kDegToRad);
  Vector3 local{x * tanHalf * aspect(), y * tanHalf, 1};
  // `local` has z 1, so scaling it by the near distance puts the origin on the near plane; Ray's
  // constructor normalises the direction.
  return Ray(t->position() + rot * (local * nearClipPlane), rot * local);
}

}  // namespace freeride
