#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "helpers/allocation_counter.h"
#include "helpers/audio_measure.h"
#include "platform/audio/audio_assets.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/registration.h"
#include "platform/audio/scene_exchange.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/scene/camera.h"
#include "platform/sdk/ads/ad_display.h"

namespace freeride {
namespace {

using test::Decibels;
using test::Stereo;

const ClipSamples* Sine(float hz, float seconds, float amp = 0.5f) {
  std::vector<float> data(static_cast<size_t>(seconds * kSampleRate));
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = amp * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / kSampleRate));
  return ClipSynth::Keep(std::move(data));
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioComponents(*ComponentRegistry::Instance());
    listener = world.CreateObject("Listener")->AddComponent<Camera>();
    output.Attach(world);
  }
  AudioSource* Speaker(const ClipSamples* samples, Vector3 at = {}, bool loop = true) {
    auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->transform()->SetPosition(at);
    s->clip = AddAudioClip(world, "Tone" + std::to_string(++clips), samples);
    s->loop = loop;
    s->Play();
    return s;
  }
  // Steps the World frame by frame and renders 1/60 s of sound after each, as `run --audio-out` does.
  Stereo Render(double seconds) {
    Stereo out;
    for (long long f = 0, n = std::llround(seconds * 60); f < n; ++f) {
      world.Step();
      size_t at = out.samples.size();
      out.samples.resize(at + 2 * 800);
      output.Render(out.samples.data() + at, 800);
    }
    return out;
  }

  World world;
  AudioOutput output;
  Camera* listener = nullptr;
  int clips = 0;
  const ClipSamples* tone = Sine(440, 1);
};

TEST_F(MixerTest, PlacedSourcesFollowTheListenersSidesAndDistance) {
  struct Case {
    Vector3 at;
    float listenerYaw;
    int louder;  // 0 left, 1 right, -1 neither
  };
  const Case cases[] = {
      {{5, 0, 0}, 0, 1},  {{-5, 0, 0}, 0, 0},
      {{0, 0, 5}, 0, -1}, {{5, 0, 0}, 180, 0},  // the listener turned round: its right is the world's left
      {{0, 0, 5}, 90, 0},                       // facing +X, a source ahead in the world is on its left
  };
  for (auto& c : cases) {
    listener->transform()->SetRotation(Quaternion::Euler(0, c.listenerYaw, 0));
    AudioSource* s = Speaker(tone, c.at);
    s->spatialBlend = 1;
    s->minDistance = 1;
    Stereo mix = Render(0.2);
    double left = mix.Rms(0, 4800), right = mix.Rms(1, 4800);
    if (c.louder < 0) {
      EXPECT_NEAR(Decibels(right / left), 0, 0.01) << c.at.x << " " << c.at.z;
    } else {
      double louder = c.louder ? right : left, quieter = c.louder ? left : right;
      EXPECT_GT(Decibels(louder / quieter), 20) << c.at.x << " " << c.at.z << " yaw " << c.listenerYaw;
    }
    world.Destroy(s->gameObject());
  }

  // Beyond its min distance a placed source falls by 6 dB for each doubling, and no further than its max.
  double level[3];
  const float distance[3] = {10, 20, 80};
  listener->transform()->SetRotation(Quaternion::identity());
  for (int i = 0; i < 3; ++i) {
    AudioSource* s = Speaker(tone, {0, 0, distance[i]});
    s->spatialBlend = 1;
    s->minDistance = 5;
    s->maxDistance = 40;
    level[i] = Render(0.2).Rms(2, 4800);
    world.Destroy(s->gameObject());
  }
  EXPECT_NEAR(Decibels(level[1] / level[0]), -6.02, 0.05);
  EXPECT_NEAR(Decibels(level[2] / level[0]), -12.04, 0.05);
  // Half-placed: between the flat level and the placed one.
  AudioSource* half = Speaker(tone, {0, 0, 20});
  half->spatialBlend = 0.5f;
  half->minDistance = 5;
  EXPECT_NEAR(Render(0.2).Rms(2, 4800), 0.5 * (0.5 / std::sqrt(2)) * (1 + 0.25), 1e-3);
}

TEST_F(MixerTest, SilentVoicesAddNothingAndKeepTheirPlace) {
  AudioSource* reference = Speaker(tone);
  AudioSource* other = Speaker(tone);
  other->mute = true;
  Stereo both = Render(0.5);
  reference->Stop();
  EXPECT_NEAR(Decibels(both.Rms(2, 800, 24000) / (0.5 / std::sqrt(2))), 0, 0.01) << "only one is heard";

  // Unmuted, it sounds from where it would have been had it sounded all along (the stopped reference's
  // last buffer fades out meanwhile, so compare a little later).
  Stereo alone = Render(0.1);
  other->mute = false;
  Stereo after = Render(0.2);
  const size_t start = 48000 * 60 / 100 % 48000;  // 0.6 s into a 1 s clip
  for (size_t f = 1600; f < 4000; ++f)
    ASSERT_NEAR(after.samples[2 * f], tone->data[(start + f) % tone->data.size()], 1e-4) << f;
  EXPECT_LT(alone.Rms(2, 800), 1e-6);

  // Zero volume and a mixer group at the bottom are as silent.
  AudioMixer* mixer = AddAudioMixer(world, "Mix", {"MasterVolume"}, {"Master"});
  mixer->FindGroup("Master")->SetLevelParameter("MasterVolume");
  other->outputAudioMixerGroup = mixer->FindGroup("Master");
  mixer->SetFloat("MasterVolume", -80);
  EXPECT_LT(Render(0.1).Rms(2, 800), 1e-6);
  mixer->SetFloat("MasterVolume", 0);
  other->SetVolume(0);
  EXPECT_LT(Render(0.1).Rms(2, 800), 1e-6);
}

TEST_F(MixerTest, GroupsMultiplyTheirFadersUpToTheMaster) {
  AudioMixer* mixer = AddAudioMixer(world, "Mix", {"MasterVolume"}, {"Master", "Music", "Loose"});
  AudioMixerGroup* master = mixer->FindGroup("Master");
  AudioMixerGroup* music = mixer->FindGroup("Music");
  master->SetLevelParameter("MasterVolume");
  music->SetParent(master);
  music->SetLevel(-6);
  AudioSource* s = Speaker(tone);
  const double direct = Render(0.2).Rms(2, 4800);
  s->outputAudioMixerGroup = music;
  mixer->SetFloat("MasterVolume", -20);
  EXPECT_NEAR(Decibels(Render(0.2).Rms(2, 4800) / direct), -26, 0.01);
  s->outputAudioMixerGroup = mixer->FindGroup("Loose");  // feeds no one: only its own fader
  EXPECT_NEAR(Decibels(Render(0.2).Rms(2, 4800) / direct), 0, 0.01);
}

TEST_F(MixerTest, PitchAndLoopDecideWhatAClipPlays) {
  const ClipSamples* blip = Sine(440, 0.1f);
  struct Case {
    float pitch;
    bool loop;
    double soundsFor;  // seconds, or 0 for as long as it is heard
    double hz;
  };
  const Case cases[] = {
      {1, false, 0.1, 440}, {2, false, 0.05, 880}, {0.5, false, 0.2, 220}, {1, true, 0, 440}};
  for (auto& c : cases) {
    AudioSource* s = Speaker(blip, {}, c.loop);
    s->pitch = c.pitch;
    Stereo mix = Render(0.5);
    // It starts with the first buffer, at once: a fade-in would blunt every click.
    const size_t end = c.soundsFor > 0 ? static_cast<size_t>(c.soundsFor * kSampleRate) : mix.frames();
    EXPECT_NEAR(mix.Rms(2, 0, 200), 0.5 / std::sqrt(2), 0.02) << c.pitch;
    EXPECT_NEAR(mix.Rms(2, 0, end), 0.5 / std::sqrt(2), 0.01) << c.pitch;
    EXPECT_LT(mix.Rms(2, end + 1, mix.frames()), 1e-6) << c.pitch;
    EXPECT_NEAR(test::Fundamental(mix.Mono(800, std::min(end, size_t{3200})), 100), c.hz, c.hz * 0.01)
        << c.pitch;
    world.Destroy(s->gameObject());
    Render(0.05);
  }
}

TEST_F(MixerTest, AFullScreenAdMutesTheGameUntilItCloses) {
  Speaker(tone);
  EXPECT_GT(Render(0.1).Rms(2, 800), 0.3);
  ASSERT_TRUE(AdDisplay::Instance()->Open("admob", "interstitial", [](AdOutcome) {}));
  Stereo during = Render(0.5);
  EXPECT_LT(during.Rms(2, 800), 1e-6) << "after one buffer's fade";
  AdDisplay::Instance()->Finish(AdOutcome::Closed);
  EXPECT_GT(Render(0.1).Rms(2, 1600), 0.3);
}

TEST_F(MixerTest, APileOfLoudSoundsIsTurnedDownNotClippedAndTheLevelComesBack) {
  const ClipSamples* loud = Sine(440, 1, 0.9f);
  std::vector<AudioSource*> pile;
  for (int i = 0; i < 3; ++i) pile.push_back(Speaker(loud));  // 2.7 at their peaks
  Stereo during = Render(0.5);
  EXPECT_LE(during.Peak(), SoftwareMixer::kCeiling + 1e-6f);
  EXPECT_GT(during.Peak(), 0.9f) << "turned down to the ceiling, not below it";
  for (auto* s : pile) s->Stop();
  Speaker(tone);
  Stereo after = Render(1.5);
  EXPECT_NEAR(after.Rms(2, 57600, 72000), 0.5 / std::sqrt(2), 1e-3) << "back to full level, 1.2 s on";
}

TEST_F(MixerTest, RenderingAllocatesNothingWhateverTheScene) {
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 40; ++i) {
    sources.push_back(Speaker(tone, {static_cast<float>(i), 0, 3}, i % 2 == 0));
    sources.back()->spatialBlend = static_cast<float>(i % 3) / 2;
    sources.back()->pitch = 0.5f + 0.1f * static_cast<float>(i);
  }
  std::vector<float> out(2 * 800);
  int allocations = 0;
  for (int frame = 0; frame < 120; ++frame) {
    // Voices come, go, fall silent and come back; the game goes to the background and returns.
    if (frame % 10 == 0) sources[static_cast<size_t>(frame / 10)]->Stop();
    if (frame % 7 == 0) sources[static_cast<size_t>(frame / 7 + 20)]->Play();
    sources[static_cast<size_t>(frame % 40)]->mute = frame % 3 == 0;
    if (frame == 60) world.SetBackground(true);
    if (frame == 70) world.SetBackground(false);
    world.Step();
    test::AllocationCounter counter;
    output.Render(out.data(), 800);
    allocations += counter.count();
  }
  EXPECT_EQ(allocations, 0);
  test::AllocationCounter counter;
  int* volatile p = new int(1);
  delete p;
  EXPECT_EQ(counter.count(), 1) << "the counter counts";
}

TEST(SceneExchangeTest, TheReaderGetsWholeScenesNewestFirstWhileTheWriterGoesOn) {
  SceneExchange exchange;
  std::atomic<bool> done{false};
  std::atomic<int> seen{0};
  int torn = 0, backwards = 0;
  uint64_t lastRead = 0;
  std::thread reader([&] {
    uint64_t last = 0;
    while (!done) {
      const AudioScene& s = exchange.Latest();
      const uint64_t k = s.voices[0].id;
      for (int i = 1; i < AudioScene::kMaxVoices; ++i) torn += s.voices[static_cast<size_t>(i)].id != k;
      backwards += k < last;
      if (k != last) ++seen;
      last = k;
    }
    lastRead = exchange.Latest().voices[0].id;  // the reader's side is this thread's alone
  });
  // Until the reader has taken a good number of scenes while they were being written (a busy machine may
  // keep it waiting at first).
  uint64_t k = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((k < 20000 || seen < 200) && std::chrono::steady_clock::now() < give_up) {
    ++k;
    for (auto& v : exchange.back().voices) v.id = k;  // every voice of a scene says which scene it is
    exchange.Publish();
  }
  done = true;
  reader.join();
  EXPECT_GE(seen, 200);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(lastRead, k) << "the last one published";
}

TEST(SceneExchangeDeathTest, EachSideBelongsToOneThread) {
  if (!FREERIDE_ASSERTS_CHECKED) GTEST_SKIP() << "asserts are compiled out of this build";
  GTEST_FLAG_SET(death_test_style,
                 "threadsafe");  // each death starts from a fresh process, as it uses threads
  SceneExchange exchange;
  exchange.back().voiceCount = 1;
  exchange.Publish();
  std::thread([&] { EXPECT_EQ(exchange.Latest().voiceCount, 1); }).join();
  EXPECT_DEATH(exchange.Latest(), "invariant broken: reader_.Mine");
  EXPECT_DEATH(std::thread([&] { exchange.Publish(); }).join(), "invariant broken: writer_.Mine");
  EXPECT_DEATH(std::thread([&] { exchange.back(); }).join(), "invariant broken: writer_.Mine");
}

TEST(SoftwareMixerDeathTest, PlaysOnlyClipsAtItsRateAndUpToItsVoiceLimit) {
  if (!FREERIDE_ASSERTS_CHECKED) GTEST_SKIP() << "asserts are compiled out of this build";
  SoftwareMixer mixer;
  std::vector<float> out(2 * 256);
  AudioScene scene;
  scene.voiceCount = 1;
  VoiceState& voice = scene.voices[0];
  voice.id = 1;
  voice.clip = Sine(440, 0.1f);
  voice.volume = 1;
  mixer.Render(scene, out.data(), 256);
  voice.id = 2;  // a new voice takes the clip
  voice.clip = ClipSynth::Keep(std::vector<float>(4410, 0.5f), 44100);
  EXPECT_DEATH(mixer.Render(scene, out.data(), 256),
               "invariant broken: state.clip->sampleRate == kSampleRate");
  voice.clip = Sine(440, 0.1f);
  scene.voiceCount = AudioScene::kMaxVoices + 1;
  EXPECT_DEATH(mixer.Render(scene, out.data(), 256), "invariant broken: scene.voiceCount");
}

}  // namespace
}  // namespace freeride
