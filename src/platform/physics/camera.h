// A camera: looks along its transform's forward, with the screen's +X to its right and +Y up. Screen
// points are pixels from the bottom-left corner of a screenWidth x screenHeight screen.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/physics/ray.h"

namespace freeride {

class Camera : public Component {
 public:
  // Authored.
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height, world units
  int screenWidth = 1920;
  int screenHeight = 1080;
  bool isMain = false;  // the scene's main camera

  // The first enabled camera marked main, else the first enabled camera; null when there is none.
  static Camera* main();

  int pixelWidth() const { return screenWidth > 0 ? screenWidth : 1; }
  int pixelHeight() const { return screenHeight > 0 ? screenHeight : 1; }
  float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

  // From the near plane through the screen point (its z is ignored), direction of unit length.
  Ray ScreenPointToRay(Vector3 screenPos) const;

  static void Describe(TypeTable<Camera>& t);
};

}  // namespace freeride
