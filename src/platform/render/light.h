// The scene's light: a directional sun along its object's forward, and the ambient light that fills
// the shadows. The renderer uses the first enabled one; a scene without one is lit by a default sun.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

// A sun's colours apart from its component: what lights a scene that has no Light.
struct SunLight {
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;
  Color ambientColor{0.45f, 0.5f, 0.6f, 1};
  float ambientIntensity = 1;
};

class Light : public Component {
 public:
  // Authored.
  Color color = SunLight{}.color;
  float intensity = SunLight{}.intensity;
  Color ambientColor = SunLight{}.ambientColor;
  float ambientIntensity = SunLight{}.ambientIntensity;
  bool shadows = true;  // the sun casts shadows

  SunLight sun() const { return {color, intensity, ambientColor, ambientIntensity}; }

  static void Describe(TypeTable<Light>& t);
};

}  // namespace freeride
