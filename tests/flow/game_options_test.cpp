/*
 * Checks how GameOptions are read from and written to Prefs, including values that Save would not
 * normally leave there. Each case needs its own World before it touches Prefs, so that it starts
 * with an empty store.
 */
#include "flow/game_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine/world.h"

namespace freeride {
namespace {

// What a store holds reads back within range: a damaged or hand-edited value is no crash and no
// sensitivity of 0 (a camera that never turns) or 1e9.
TEST(GameOptionsTest, StoredValuesOutsideTheirRangeReadAsTheNearestAllowed) {
  struct Case {
    const char* what;
    // Writes the raw keys directly, bypassing GameOptions, so that a case can plant bad values.
    std::function<void()> store;
    int quality;
    TouchSteeringMode steering;
    float steeringSensitivity, cameraSensitivity;
  };
  const Case cases[] = {
      {"nothing stored", [] {}, -1, TouchSteeringMode::Arrows, 1, 1},
      {"chosen values",
       [] {
         Prefs::SetInt("GraphicsQuality", 0);
         Prefs::SetInt("TouchSteering", 2);
         Prefs::SetFloat("SteeringSensitivity", 1.35f);
         Prefs::SetFloat("CameraSensitivity", 0.6f);
       },
       0, TouchSteeringMode::Tilt, 1.35f, 0.6f},
      {"out of range",
       [] {
         // A quality of 3 falls back to -1, no choice, and not to the nearest preset. The
         // sensitivities do clamp: 0 becomes 0.5 and 1e9 becomes 2.
         Prefs::SetInt("GraphicsQuality", 3);
         Prefs::SetInt("TouchSteering", -1);
         Prefs::SetFloat("SteeringSensitivity", 0);
         Prefs::SetFloat("CameraSensitivity", 1e9f);
       },
       -1, TouchSteeringMode::Arrows, 0.5f, 2},
      {"not numbers",
       [] {
         // Text under an integer key and a NaN have no nearest allowed value, so both read as the
         // default.
         Prefs::SetString("GraphicsQuality", "High");
         Prefs::SetFloat("SteeringSensitivity", NAN);
       },
       -1, TouchSteeringMode::Arrows, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    c.store();
    GameOptions o = GameOptions::Load();
    EXPECT_EQ(o.quality, c.quality);
    EXPECT_EQ(o.steering, c.steering);
    EXPECT_FLOAT_EQ(o.steeringSensitivity, c.steeringSensitivity);
    EXPECT_FLOAT_EQ(o.cameraSensitivity, c.cameraSensitivity);
  }
}

TEST(GameOptionsTest, SavingKeepsEveryOptionButLeavesAnUnchosenQualityToTheGame) {
  World world;
  GameOptions o;
  o.mph = true;
  o.steering = TouchSteeringMode::Wheel;
  o.cameraSensitivity = 1.25f;
  EXPECT_TRUE(o.Save());
  // With quality still at -1 no key is written, and the missing key is what reads back as Auto.
  EXPECT_FALSE(Prefs::HasKey("GraphicsQuality"));
  EXPECT_EQ(Prefs::GetInt("SpeedUnitMph"), 1);
  GameOptions back = GameOptions::Load();
  EXPECT_EQ(back.Describe(), o.Describe());
  // The literal text catches a fault that would change both descriptions alike.
  EXPECT_EQ(back.Describe(),
            "Quality:Auto, Unit:mph, Steering:Wheel, SteeringSensitivity:1.00, CameraSensitivity:1.25");
  o.quality = 1;
  o.Save();
  EXPECT_EQ(GameOptions::Load().quality, 1);
}

}  // namespace
}  // namespace freeride
