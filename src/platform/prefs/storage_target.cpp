/*
 * Makes the step after a save do nothing where the files need no further copying.
 */
#include "platform/prefs/storage_target.h"

namespace freeride {

void WriteThrough() {}

}  // namespace freeride
