// `freeride play`: the frame loop on the real clock while commands arrive from the console.
#pragma once

#include <istream>
#include <ostream>

#include "app/session.h"

namespace freeride {

int PlayConsole(SessionOptions options, std::istream& in, std::ostream& out);

}  // namespace freeride
