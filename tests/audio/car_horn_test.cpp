#include <gtest/gtest.h>

#include "audio/car_horn.h"
#include "helpers/script_session.h"

namespace freeride {
namespace {

// The horn sounds while its key or its button is held at the wheel, and never on foot or under a screen.
TEST(CarHornTest, SoundsOnlyWhileHeldAtTheWheel) {
  test::ScriptSession s("horn");
  s.Run("fill mediation interstitial off\nwait 5\ntap PlayButton\nwait 3\nframes 2\n");
  const CarHorn* horn = s.world().Find("Dashboard")->GetComponent<CarHorn>();
  ASSERT_NE(horn, nullptr);
  const struct {
    const char* lines;
    bool sounding;
    const char* what;
  } steps[] = {
      {"key H down\nframes 2", false, "on foot"},
      {"key H up\ncall Player PlayerCharacter.EnterVehicle\nframes 2\nkey H down\nframes 2", true,
       "H at the wheel"},
      {"tap PauseButton\nframes 2", false, "under the pause panel"},
      {"tap ResumeButton\nframes 2", true, "still held after the pause"},
      {"key H up\nframes 2", false, "H let go"},
      {"pointer down 260 307\nframes 2", true, "the horn button held"},  // its centre on the canvas
      {"pointer up 260 307\nframes 2", false, "the horn button let go"},
  };
  for (const auto& step : steps) {
    s.Run(step.lines);
    EXPECT_EQ(horn->sounding(), step.sounding) << step.what;
  }
}

}  // namespace
}  // namespace freeride
