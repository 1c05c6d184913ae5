// Shared by the preference store tests.
#pragma once

#include <stdlib.h>

#include <filesystem>

#include "platform/engine/temp_dir.h"
#include <string>

namespace freeride::prefs_test {

using freeride::TempDir;

}  // namespace freeride::prefs_test
