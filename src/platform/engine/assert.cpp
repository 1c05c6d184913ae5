#include "platform/engine/assert.h"

#include <cstdio>
#include <cstdlib>

namespace freeride {

// Straight to stderr and no further: a broken invariant means the bookkeeping the logger itself may use
// cannot be trusted.
void AssertFailed(const char* condition, const char* file, int line, const char* function) {
  std::fprintf(stderr, "%s:%d: %s: invariant broken: %s\n", file, line, function, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace freeride
