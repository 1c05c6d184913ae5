#include "app/registration.h"

namespace freeride {

void RegisterAllComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace freeride
