/*
 * Makes the render components known to a registry under the names given here.
 */
#include "platform/render/registration.h"

#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

namespace freeride {

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<Light>("Light");
}

}  // namespace freeride
