// The software mixer's speed: 10 ms of sound (480 frames) with 32 playing voices, as the sound device asks
// for it, and the main thread's copy of the gameplay scene's audio model for the mixer each frame.
//
//   audio_bench [--benchmark_repetitions=N ...]   (google-benchmark flags; medians are reported)
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/audio_assets.h"
#include "platform/audio/audio_scene.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/registration.h"
#include "platform/audio/software_mixer.h"
#include "platform/engine/assert.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/scene/camera.h"

namespace freeride {
namespace {

// The docs' figures are of the build players get; the context says when this one checks invariants too.
[[maybe_unused]] const bool kAssertsInContext =
    (benchmark::AddCustomContext("FREERIDE_ASSERT",
                                 FREERIDE_ASSERTS_CHECKED ? "checked (slower than release)" : "compiled out"),
     true);

// 32 voices of the game's own sounds, as a busy moment of gameplay might have them: engines and tyres
// of cars around the listener at different revolutions, the music, one-shots.
struct Busy {
  World world;
  AudioScene scene;
  Busy() {
    RegisterAudioComponents(*ComponentRegistry::Instance());
    LoadAudioAssets(world);
    world.CreateObject("Listener")->AddComponent<Camera>();
    const char* clips[] = {"Engine", "Skid",        "GameplayMusic", "Impact",
                           "Door",   "ButtonClick", "Engine",        "Skid"};
    for (int i = 0; i < 32; ++i) {
      auto* s = world.CreateObject("Voice")->AddComponent<AudioSource>();
      s->transform()->SetPosition({static_cast<float>(i % 8) * 4 - 14, 0, static_cast<float>(i / 8) * 6 + 3});
      s->clip = world.FindAsset<AudioClip>(clips[i % 8]);
      s->loop = true;
      s->spatialBlend = i % 3 == 0 ? 0.f : 1.f;
      s->pitch = 0.6f + 0.05f * static_cast<float>(i);  // resampled, as engines are
      s->SetVolume(0.5f);
      s->Play();
    }
    BuildAudioScene(world, scene);
  }
};

void BM_Render10msWith32Voices(benchmark::State& state) {
  static Busy busy;
  SoftwareMixer mixer;
  std::vector<float> out(2 * 480);
  mixer.Render(busy.scene, out.data(), 480);  // the voices take their places
  for (auto _ : state) {
    mixer.Render(busy.scene, out.data(), 480);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = mixer.voiceCount();
}
BENCHMARK(BM_Render10msWith32Voices)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);

void BM_CopyTheModelFor32Voices(benchmark::State& state) {
  static Busy busy;
  for (auto _ : state) {
    BuildAudioScene(busy.world, busy.scene);
    benchmark::DoNotOptimize(busy.scene.voiceCount);
  }
}
BENCHMARK(BM_CopyTheModelFor32Voices)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(25)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace freeride

BENCHMARK_MAIN();
