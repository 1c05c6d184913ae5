// `freeride play`: the frame loop on the real clock while commands arrive from the console.
#pragma once

#include <fstream>
#include <istream>
#include <ostream>

#include "app/session.h"

namespace freeride {

// With `record`, the session is recorded into it as it is played.
int PlayConsole(SessionOptions options, std::istream& in, std::ostream& out, std::ofstream* record = nullptr);

}  // namespace freeride
