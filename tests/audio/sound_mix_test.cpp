// What a player hears: the game's mix rendered offline from real sessions and measured.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/session.h"
#include "audio/sound_manager.h"
#include "helpers/audio_measure.h"
#include "platform/audio/audio_output.h"
#include "platform/engine/temp_dir.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/sdk/ads/ad_display.h"

namespace freeride {
namespace {

using test::Decibels;
using test::Stereo;

constexpr const char* kNoInterstitials = R"(
fill mediation interstitial off
fill admob interstitial off
fill mediation app-open off
fill admob app-open off
)";

// Runs `script` on a fresh session while its sound is rendered after every frame, as `run --audio-out`
// does; `observe` sees each frame too.
Stereo Listen(const std::string& script, const std::function<void(World&)>& observe = {}) {
  TempDir dir;
  SessionOptions options;
  options.dataDir = dir.path();
  AudioOutput output;
  Session session(std::move(options));
  Stereo out;
  session.AddFrameObserver([&](World& world) {
    if (observe) observe(world);
    size_t at = out.samples.size();
    out.samples.resize(at + 2 * 800);
    output.Render(out.samples.data() + at, 800);
  });
  session.Boot();
  for (auto& line : ParseScript(std::string(kNoInterstitials) + script)) session.Execute(line);
  return out;
}

// The first car, once GamePlay has it.
Vehicle* Car0(World& world) {
  GameObject* object = world.Find("Car0");
  return object ? object->GetComponent<Vehicle>() : nullptr;
}

size_t At(double seconds) {
  return static_cast<size_t>(seconds * kSampleRate);
}

TEST(SoundMixTest, TheMasterSliderAtHalfLowersTheWholeMixByFortyDecibels) {
  const std::string script = R"(
wait 5
frames 1
tap SettingsButton
slide SoundSlider {}
tap SettingsSaveButton
wait 2
tap PlayButton
wait 4
move Player 2.5 0 6
call Player PlayerCharacter.EnterVehicle
call Car0 Vehicle.SetThrottle 1
wait 3
)";
  auto withSlider = [&](const char* value) {
    std::string s = script;
    s.replace(s.find("{}"), 2, value);
    return Listen(s);
  };
  Stereo full = withSlider("1"), half = withSlider("0.5");
  ASSERT_EQ(full.frames(), half.frames());
  // The menu's music, then the gameplay music with the car pulling away: the same passages both times.
  for (auto [from, to] : {std::pair{5.5, 7.0}, std::pair{13.0, 15.0}}) {
    ASSERT_GT(full.Rms(2, At(from), At(to)), 0.01) << from;
    EXPECT_NEAR(Decibels(half.Rms(2, At(from), At(to)) / full.Rms(2, At(from), At(to))), -40, 0.5) << from;
  }
  EXPECT_LT(full.Peak(), 1.f) << "the loudest passage does not clip";
}

TEST(SoundMixTest, MusicOffSilencesTheMusicAndNothingElse) {
  // The splash has no music: switched off there, the menu's never starts.
  const std::string musicOff = "wait 1\ncall Managers SoundManager.ToggleMusic\nwait 4\n";
  const std::string click = "wait 6\ntap SettingsButton\nwait 1\n";
  const Stereo music = Listen("wait 7\n"), musicAndClick = Listen(click),
               clickAlone = Listen(musicOff + "wait 1\ntap SettingsButton\nwait 1\n");
  ASSERT_EQ(clickAlone.frames(), music.frames());
  EXPECT_GT(music.Rms(2, At(5.5), At(7)), 0.01);
  EXPECT_LT(clickAlone.Rms(2, 0, At(6)), 1e-6) << "no music";
  // The click is all that is left of the mix, sample for sample.
  const size_t from = At(6), to = At(6.2);
  EXPECT_GT(clickAlone.Rms(2, from, to), 0.01);
  for (size_t i = 2 * from; i < 2 * to; ++i)
    ASSERT_NEAR(clickAlone.samples[i], musicAndClick.samples[i] - music.samples[i], 1e-5) << i;
}

TEST(SoundMixTest, TheEnginesPitchFollowsItsRevolutionsThroughTheGears) {
  // The pitch each frame's revolutions give: the engine loop fires at 60 Hz at pitch 1, and its pitch goes
  // from 0.5 at idle to 2 at the top.
  std::vector<double> hz;
  const Stereo mix = Listen(R"(
call Managers SoundManager.ToggleMusic
wait 5
frames 1
tap PlayButton
wait 4
move Player 2.5 0 6
call Player PlayerCharacter.EnterVehicle
wait 1
call Car0 Vehicle.SetThrottle 1
wait 6
)",
                            [&](World& world) {
                              Vehicle* car = Car0(world);
                              if (!car || car->engineRPM() == 0) return hz.push_back(0);
                              const double revs = (car->engineRPM() - car->idleRPM()) /
                                                  (car->maxEngineRPM() - car->idleRPM());
                              hz.push_back(60 * (0.5 + 1.5 * revs));
                            });
  ASSERT_EQ(hz.size() * 800, mix.frames());
  const double idle = test::Fundamental(mix.Mono(At(9.5), At(9.8)));
  EXPECT_NEAR(idle, hz[At(9.6) / 800], 1) << "idle";
  // Pulling away, a tenth of a second at a time (but where the revolutions move by more than 4 %, as at a
  // change of gear).
  double highest = 0;
  int fallen = 0;
  for (size_t frame = 615; frame + 6 <= hz.size(); frame += 6) {
    const auto [low, high] =
        std::minmax_element(hz.begin() + static_cast<long>(frame), hz.begin() + static_cast<long>(frame + 6));
    if (*high > *low * 1.04) continue;
    const double expected = (*low + *high) / 2,
                 heard = test::Fundamental(mix.Mono(frame * 800, (frame + 6) * 800));
    EXPECT_NEAR(heard, expected, expected * 0.01) << "at " << frame / 60.0 << " s";
    fallen += heard < highest * 0.8;
    highest = std::max(highest, heard);
  }
  EXPECT_GT(highest, 1.5 * idle) << "the revolutions rise";
  EXPECT_GT(fallen, 0) << "and fall at a change up";
}

TEST(SoundMixTest, AFullSpeedCrashIntoAWallKnocksClearlyOverTheMixWithoutClipping) {
  // Car0 flat out across the open area into the map's edge wall: about 100 km/h, a knock at full level.
  std::vector<float> speed;
  const auto track = [&](World& world) {
    Vehicle* car = Car0(world);
    speed.push_back(car ? car->speed() : 0);
  };
  const Stereo mix = Listen(R"(
wait 5
frames 1
tap PlayButton
wait 3
call Player PlayerCharacter.EnterVehicle
frames 5
move Car0 130 0 30
frames 2
call Car0 Vehicle.SetThrottle 1
wait 10
)",
                            track);
  ASSERT_EQ(speed.size() * 800, mix.frames());
  size_t crash = 0;
  for (size_t frame = 1; frame < speed.size() && !crash; ++frame)
    if (speed[frame - 1] > 20 && speed[frame] < speed[frame - 1] - 10) crash = frame;
  ASSERT_GT(crash, 0u) << "no crash";
  EXPECT_GT(speed[crash - 1], 25) << "the crash is a hard one";
  const size_t at = crash * 800;
  const double before = mix.Rms(2, at - At(0.5), at - At(0.1)), knock = mix.Rms(2, at, at + At(0.15));
  EXPECT_GT(Decibels(knock / before), 4) << "heard over the engine and the music";
  EXPECT_LT(mix.Peak(), 1.f) << "the hardest knock does not clip";
}

TEST(SoundMixTest, TheAdBreakChimesAndItsAdSilencesTheGame) {
  std::vector<bool> adOpen;  // per frame
  bool chimed = false;
  const Stereo mix = Listen(R"(
remote set AdTime 20
remote set GamesAdTimer 600
fill mediation interstitial on
wait 5
frames 1
tap PlayButton
ad close
wait 25
ad close
wait 2
)",
                            [&](World&) {
                              adOpen.push_back(AdDisplay::Instance()->IsOpen());
                              if (auto* sound = SoundManager::Instance())
                                for (auto& p : sound->sfxSource->history())
                                  chimed |= p.clip == "AdBreakChime";
                            });
  EXPECT_TRUE(chimed);
  // The second ad is the break's: from its first frame to its last the game is silent, then heard again.
  auto first = std::find(adOpen.begin() + 400, adOpen.end(), true);
  auto last = std::find(first, adOpen.end(), false);
  ASSERT_NE(first, adOpen.end());
  ASSERT_NE(last, adOpen.end());
  const size_t from = static_cast<size_t>(first - adOpen.begin()) * 800,
               to = static_cast<size_t>(last - adOpen.begin()) * 800;
  EXPECT_GT(mix.Rms(2, from - 48000, from), 0.01) << "the music and the chime";
  EXPECT_LT(mix.Rms(2, from + 800, to), 1e-6);
  EXPECT_GT(mix.Rms(2, to + 800, to + 48000), 0.01);
}

}  // namespace
}  // namespace freeride
