/*
 * Plays a looping sine through an AudioDevice and checks the WAV copy and the log lines that the
 * playback leaves. SetUp attaches the output to a World with a sounding source and steps it once,
 * so there is a scene to render before a device opens. Each test then names a driver in the
 * environment, starts its LogCapture and calls PlayAMoment, in that order, as the driver is chosen
 * when the device opens.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "helpers/audio_measure.h"
#include "platform/audio/audio_assets.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/registration.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

// SDL's own drivers stand in for a sound card: what the callback renders is what a card would play.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioComponents(*ComponentRegistry::Instance());
    std::vector<float> tone(kSampleRate);
    // One second holds exactly 440 cycles, so the loop joins without a jump and the level stays
    // even however long it plays.
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i) / kSampleRate));
    auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = AddAudioClip(world, "Tone", ClipSynth::Keep(std::move(tone)));
    s->loop = true;
    s->Play();
    output.Attach(world);
    world.Step();  // published
  }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

  // Plays for a moment; returns the log lines of the whole playback and the WAV copy.
  test::Stereo PlayAMoment(LogCapture& log) {
    auto device = AudioDevice::Open(output, dir.path() / "copy.wav");
    EXPECT_NE(device, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Closing comes before the checks: the log must cover the whole playback and the copy must be
    // finished when it is read.
    device.reset();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    return test::ReadWav(dir.path() / "copy.wav");
  }

  // Declared before the output, so destroyed after it: the output never outlives the World it is
  // attached to.
  World world;
  AudioOutput output;
  TempDir dir;
};

TEST_F(AudioDeviceTest, TheCallbackPlaysTheMixAndTheCopyHoldsAllOfIt) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  LogCapture log;
  test::Stereo copy = PlayAMoment(log);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "a driver was asked for and there";
  ASSERT_GT(copy.frames(), 0u);
  EXPECT_EQ(copy.frames() % AudioDevice::kBufferFrames, 0u);
  EXPECT_TRUE(log.ContainsText(fmt::format("Sound (dummy driver): {} buffers of 512 frames",
                                           copy.frames() / AudioDevice::kBufferFrames)))
      << "every buffer played is in the copy";
  // A sine of amplitude 0.5 has an RMS of about 0.354; stretches of silence in the copy would pull
  // it lower.
  EXPECT_NEAR(copy.Rms(), 0.5 / std::sqrt(2), 0.01);
}

TEST_F(AudioDeviceTest, WithoutASoundCardItSaysSoOnceAndCarriesOnSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  test::Stereo copy = PlayAMoment(log);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsText("No sound device ("));
  EXPECT_TRUE(log.ContainsText("Sound (dummy driver)"));
  EXPECT_GT(copy.frames(), 0u) << "the mix runs on";
}

}  // namespace
}  // namespace freeride
