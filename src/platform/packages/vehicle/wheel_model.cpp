/*
 * Registers the visible wheel's radius and grip by name.
 */
#include "platform/packages/vehicle/wheel_model.h"

namespace freeride {

void WheelModel::Describe(TypeTable<WheelModel>& t) {
  t.Field("radius", &WheelModel::radius).Field("grip", &WheelModel::grip);
}

}  // namespace freeride
