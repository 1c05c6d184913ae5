// A camera: looks along its transform's forward, with the screen's +X to its right and +Y up. Screen
// points are pixels from the bottom-left corner of the screen (Screen::width() x Screen::height()).
#pragma once

#include "platform/device/screen.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/scene/ray.h"

namespace freeride {

class Camera : public Component {
 public:
  // Authored.
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height, world units
  bool isMain = false;         // the scene's main camera
  // What fills the view behind the scene: a sky gradient from the horizon up, or a flat colour.
  enum class ClearFlags { Skybox, SolidColor };
  ClearFlags clearFlags = ClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};  // SolidColor
  Color skyTopColor{0.25f, 0.45f, 0.8f, 1};      // Skybox
  Color skyHorizonColor{0.75f, 0.85f, 0.95f, 1};

  // The first enabled camera marked main, else the first enabled camera; null when there is none.
  static Camera* main();

  int pixelWidth() const { return Screen::width(); }
  int pixelHeight() const { return Screen::height(); }
  float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

  // From the near plane through the screen point (its z is ignored), direction of unit length.
  Ray ScreenPointToRay(Vector3 screenPos) const;

  static void Describe(TypeTable<Camera>& t);
};

template <>
struct EnumNames<Camera::ClearFlags> {
  static constexpr std::array values = {std::pair{"Skybox", Camera::ClearFlags::Skybox},
                                        std::pair{"SolidColor", Camera::ClearFlags::SolidColor}};
};

}  // namespace freeride
