/*
 * Binds the light's authored fields to their names in the type table; `sun()` is computed from
 * them.
 */
#include "platform/render/light.h"

namespace freeride {

void Light::Describe(TypeTable<Light>& t) {
  t.Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambientColor", &Light::ambientColor)
      .Field("ambientIntensity", &Light::ambientIntensity)
      .Field("shadows", &Light::shadows);
}

}  // namespace freeride
