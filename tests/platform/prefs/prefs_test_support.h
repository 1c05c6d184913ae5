// Shared by the preference store tests.
#pragma once

#include <stdlib.h>

#include <filesystem>

#include <string>
#include "platform/engine/temp_dir.h"

namespace freeride::prefs_test {

using freeride::TempDir;

}  // namespace freeride::prefs_test
