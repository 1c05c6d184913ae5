/*
 * Adds the tween link component to the registry the caller passes in.
 */
#include "platform/tween/registration.h"

#include "platform/tween/tween_link.h"

namespace freeride {

void RegisterTweenComponents(ComponentRegistry& registry) {
  registry.Register<TweenLink>("TweenLink");
}

}  // namespace freeride
