#include "app/console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

TEST(ConsoleTest, ExitIsReadDuringAWaitAndABadWaitIsExplained) {
  TempDir data("freeride-console");
  SessionOptions options;
  options.dataDir = data.path();
  options.startOnline = false;
  // The reader thread may outlive the call by a moment: the input lives as long as the process.
  static std::istringstream in("wait abc\nwait 1e9\nwait 3600\nexit\n");
  std::ostringstream out;
  EXPECT_EQ(PlayConsole(options, in, out), 0);  // before, it waited out the hour
  EXPECT_NE(out.str().find("! 'abc' is not a number"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("! wait: at most 86400 seconds"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace freeride
