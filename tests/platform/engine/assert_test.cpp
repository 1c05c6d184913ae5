/*
 * Tests FREERIDE_ASSERT as this build compiles it: either left unevaluated, or stopping the
 * process with the file, line and condition.
 */
#include "platform/engine/assert.h"

#include <gtest/gtest.h>

namespace freeride {
namespace {

#if !FREERIDE_ASSERTS_CHECKED
TEST(Assert, OptimisedBuildsNeitherCheckNorEvaluate) {
  int evaluated = 0;
  FREERIDE_ASSERT(++evaluated == 0);
  // Had the condition run, this would be 1.
  EXPECT_EQ(evaluated, 0);
}
#else
TEST(AssertDeathTest, BrokenInvariantStopsNamingItsPlace) {
  int held = 1;
  FREERIDE_ASSERT(held == 1);  // a holding one costs nothing more
  EXPECT_DEATH(FREERIDE_ASSERT(held == 2), "assert_test.cpp:[0-9]+: .*invariant broken: held == 2");
}
#endif

}  // namespace
}  // namespace freeride
