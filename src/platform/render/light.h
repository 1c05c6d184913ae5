// The scene's light: a directional sun along its object's forward, and the ambient light that fills
// the shadows. The renderer uses the first enabled one; a scene without one is lit by a default sun.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

class Light : public Component {
 public:
  // Authored.
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;
  Color ambientColor{0.45f, 0.5f, 0.6f, 1};
  float ambientIntensity = 1;
  bool shadows = true;  // the sun casts shadows

  static void Describe(TypeTable<Light>& t);
};

}  // namespace freeride
