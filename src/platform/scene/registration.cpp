/*
 * Registers the Camera component under the name "Camera" in the given registry.
 */
#include "platform/scene/registration.h"

#include "platform/scene/camera.h"

namespace freeride {

void RegisterSceneComponents(ComponentRegistry& r) {
  r.Register<Camera>("Camera");
}

}  // namespace freeride
