/*
 * Checks the audio model without rendering a sound: mixer parameters and groups, the playing state
 * and history of sources, and the loading of clips and mixers from JSON. Sources are driven by
 * stepping the World's time, so a clip "ends" when enough seconds have been stepped, not when
 * anything was heard. The loader tests write a small audio.json, load it into the fixture's World,
 * then compare the number of error lines with the assets that can be found there. Components have
 * to be registered before sources are made, which SetUp does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/audio/audio_assets.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/registration.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAudioComponents(*ComponentRegistry::Instance()); }
  // Without an argument the source has no clip, which the tests use for the empty case and where
  // only the volume matters.
  AudioSource* MakeSource(AudioClip* c = nullptr) {
    auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = c;
    return s;
  }
  World world;
};

TEST_F(AudioTest, MixerParametersAreSetAndReadOnlyWhenExposed) {
  AudioMixer* mixer = AddAudioMixer(world, "RCC_Mixer", {"MasterVolume"}, {"Master"});
  // A value that no check expects, so a GetFloat that returned true without writing would show up.
  float v = 99;
  EXPECT_TRUE(mixer->GetFloat("MasterVolume", v));
  EXPECT_EQ(v, 0);  // exposed parameters start at 0 dB
  EXPECT_TRUE(mixer->SetFloat("MasterVolume", -60));
  EXPECT_TRUE(mixer->GetFloat("MasterVolume", v));
  EXPECT_EQ(v, -60);

  // The name is one the mixer does not expose: both calls must refuse it, and the failed read must
  // leave the caller's variable alone.
  v = 5;
  EXPECT_FALSE(mixer->SetFloat("Volume", -10));
  EXPECT_FALSE(mixer->GetFloat("Volume", v));
  EXPECT_EQ(v, 5);  // untouched
  EXPECT_EQ(mixer->exposedParameters(), (std::vector<std::string>{"MasterVolume"}));

  // Clearing takes the parameter from -60 back to its starting value of 0 dB.
  EXPECT_TRUE(mixer->ClearFloat("MasterVolume"));
  mixer->GetFloat("MasterVolume", v);
  EXPECT_EQ(v, 0);

  // The asset is found under "mixer/group", while the group's own name is only the last part.
  auto* group = world.FindAsset<AudioMixerGroup>("RCC_Mixer/Master");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->name(), "Master");
  EXPECT_EQ(group->audioMixer(), mixer);
  EXPECT_EQ(mixer->FindGroup("Master"), group);
}

TEST_F(AudioTest, PlayRunsForTheClipLengthInUnscaledTimeAndLoopsUntilStopped) {
  AudioClip* click = AddAudioClip(world, "ButtonClick", 0.5f);
  AudioSource* s = MakeSource(click);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  Time::SetTimeScale(0);  // a paused game still hears its sounds end
  // 0.4 s of a 0.5 s clip leaves it playing; the next 0.2 s make 0.6 s and pass its end, though
  // scaled time stands still throughout.
  world.StepSeconds(0.4);
  EXPECT_TRUE(s->isPlaying());
  world.StepSeconds(0.2);
  EXPECT_FALSE(s->isPlaying());
  Time::SetTimeScale(1);

  s->loop = true;
  s->Play();
  // Twenty times the clip's length, so only the loop can keep it playing.
  world.StepSeconds(10);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());

  // A new clip stops the old one; playing again starts it.
  s->Play();
  s->clip = AddAudioClip(world, "MenuMusic", 90);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());

  // Disabling stops; a disabled source does not play.
  LogCapture log;
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Can not play a disabled audio source"));

  // The four are the plain play, the looped one, the restart after Stop and MenuMusic. The Play on
  // the disabled source left no entry.
  ASSERT_EQ(s->history().size(), 4u);
  EXPECT_EQ(s->history()[0].clip, "ButtonClick");
  EXPECT_EQ(s->history()[3].clip, "MenuMusic");
  EXPECT_FALSE(s->history()[3].oneShot);

  AudioSource* empty = MakeSource();
  empty->Play();
  EXPECT_FALSE(empty->isPlaying());
  EXPECT_TRUE(empty->history().empty());
}

TEST_F(AudioTest, OneShotsPlayOverTheClipAndAreRecordedWithTheirScale) {
  AudioClip* music = AddAudioClip(world, "GameplayMusic", 100);
  AudioClip* click = AddAudioClip(world, "ButtonClick", 0.2f);
  AudioSource* s = MakeSource(music);
  s->SetVolume(0.5f);
  // Muting silences a source but does not stop it: the one-shot still counts as playing and is
  // recorded as muted.
  s->mute = true;
  s->PlayOneShot(click, 0.8f);
  EXPECT_EQ(s->clip.get(), music);  // the clip is not changed
  EXPECT_TRUE(s->isPlaying());
  world.StepSeconds(0.3);
  EXPECT_FALSE(s->isPlaying());

  ASSERT_EQ(s->history().size(), 1u);
  const AudioPlay& p = s->history()[0];
  EXPECT_EQ(p.clip, "ButtonClick");
  EXPECT_TRUE(p.oneShot);
  // Volume and scale are kept apart in the record, not multiplied into 0.4, so a test can tell
  // which of them was set.
  EXPECT_FLOAT_EQ(p.volume, 0.5f);
  EXPECT_FLOAT_EQ(p.volumeScale, 0.8f);
  EXPECT_TRUE(p.muted);

  s->PlayOneShot(music);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();  // stops one-shots too
  EXPECT_FALSE(s->isPlaying());

  LogCapture log;
  s->PlayOneShot(nullptr);
  // The two entries are the click and the music; the null clip adds a warning but no entry.
  EXPECT_EQ(s->history().size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

  // With the two before, 302 plays are asked for, and the history must stop growing at its limit.
  for (int i = 0; i < 300; ++i) s->PlayOneShot(click);
  EXPECT_EQ(s->history().size(), AudioSource::kHistoryLimit);
}

TEST_F(AudioTest, VolumeIsClampedToZeroToOne) {
  AudioSource* s = MakeSource();
  // NaN is the case to watch: it compares false with both bounds, so a plain clamp would let it
  // through. It must become 0.
  for (auto [in, out] :
       std::vector<std::pair<float, float>>{{1.7f, 1}, {-0.2f, 0}, {0.25f, 0.25f}, {NAN, 0}}) {
    s->SetVolume(in);
    EXPECT_EQ(s->volume(), out) << in;
  }
}

TEST_F(AudioTest, ScenesAuthorSourcesByAssetName) {
  AddAudioClip(world, "MenuMusic", 90);
  AddAudioMixer(world, "RCC_Mixer", {"MasterVolume"}, {"Master"});
  // The clip and group are looked up by name while the scene loads, so both assets are added
  // first. The volume of 1.5 goes through the same clamp as SetVolume and comes out as 1.
  world.LoadSceneFromJson("Menu", R"({"objects": [{"name": "Music", "components": [{"type": "AudioSource",
      "clip": "MenuMusic", "loop": true, "volume": 1.5, "outputAudioMixerGroup": "RCC_Mixer/Master"}]}]})",
                          "Menu.json");
  auto* s = world.Find("Music")->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPlaying());  // playOnAwake
  EXPECT_EQ(s->volume(), 1);
  EXPECT_EQ(s->outputAudioMixerGroup->audioMixer(), world.FindAsset<AudioMixer>("RCC_Mixer"));

  // An unknown clip name fails the load; the scene does not come up with a source that has nothing
  // to play.
  EXPECT_THROW(world.LoadSceneFromJson("Bad", R"({"objects": [{"name": "Music", "components": [
      {"type": "AudioSource", "clip": "NoSuchClip"}]}]})",
                                       "Bad.json"),
               LoadError);
}

TEST_F(AudioTest, TheGamesAudioFileLoads) {
  LogCapture log;
  // Called without a path, the loader reads its default file, so this test depends on the game's
  // real data and on the names listed below.
  ASSERT_TRUE(LoadAudioAssets(world));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  for (auto name : {"ButtonClick", "MenuMusic", "GameplayMusic", "Unlock", "Select"})
    EXPECT_NE(world.FindAsset<AudioClip>(name), nullptr) << name;
  for (auto name : {"RCC_Mixer", "CharacterMixer"}) {
    auto* mixer = world.FindAsset<AudioMixer>(name);
    ASSERT_NE(mixer, nullptr) << name;
    // SetFloat succeeds only for an exposed parameter, so this also proves that the file exposes
    // MasterVolume on both mixers.
    EXPECT_TRUE(mixer->SetFloat("MasterVolume", -40)) << name;
    auto* group = world.FindAsset<AudioMixerGroup>(std::string(name) + "/Master");
    ASSERT_NE(group, nullptr) << name;
    EXPECT_EQ(group->audioMixer(), mixer);
  }
}

class AudioFileTest : public AudioTest {
 protected:
  void Write(const std::string& text) { std::ofstream(dir / "audio.json") << text; }
  // The process id keeps test processes running side by side out of each other's directory;
  // clearing it first removes what an earlier run with the same id may have left.
  fs::path dir = [] {
    auto d = fs::temp_directory_path() / ("freeride-audio-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  ~AudioFileTest() override { fs::remove_all(dir); }
};

TEST_F(AudioFileTest, AMissingOrMalformedFileIsAnErrorLine) {
  LogCapture log;
  // Nothing has been written yet, so this is the missing file. The next two are JSON cut off half
  // way and valid JSON whose top level is not an object; each adds one error line.
  EXPECT_FALSE(LoadAudioAssets(world, dir / "audio.json"));
  Write("{\"clips\": [");
  EXPECT_FALSE(LoadAudioAssets(world, dir / "audio.json"));
  Write("[1, 2]");
  EXPECT_FALSE(LoadAudioAssets(world, dir / "audio.json"));
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

TEST_F(AudioFileTest, BadEntriesAreReportedAndTheGoodOnesKept) {
  Write(R"({
    "clips": [{"name": "Good", "length": 1}, {"name": "NoLength"}, {"name": "Negative", "length": -1},
              {"length": 2}, "Loose", {"name": "Good", "length": 9}],
    "mixers": [{"name": "Mix", "parameters": ["MasterVolume"], "groups": ["Master"]},
               {"name": "BadParams", "parameters": "MasterVolume"}, {"name": "Twice", "groups": ["A", "A"]},
               {"name": "a/b"}],
    "extra": 1})");
  LogCapture log;
  EXPECT_FALSE(LoadAudioAssets(world, dir / "audio.json"));
  // Five from the clips (no length, negative length, no name, a bare string, the second "Good"),
  // three from the mixers and one for the unknown key "extra". Clips are numbered from 1, so the
  // nameless fourth is #4.
  EXPECT_EQ(log.Count(LogLevel::Error), 9u);
  EXPECT_TRUE(log.ContainsText("clip 'NoLength'"));
  EXPECT_TRUE(log.ContainsText("clip #4 has no name"));
  EXPECT_TRUE(log.ContainsText("names 'A' twice"));
  ASSERT_NE(world.FindAsset<AudioClip>("Good"), nullptr);
  EXPECT_EQ(world.FindAsset<AudioClip>("Good")->length(), 1);  // the first is kept
  for (auto name : {"NoLength", "Negative"}) EXPECT_EQ(world.FindAsset<AudioClip>(name), nullptr);
  EXPECT_NE(world.FindAsset<AudioMixer>("Mix"), nullptr);
  // A bad entry drops the whole mixer, not just the faulty part. "a/b" is refused although it is
  // otherwise complete: the slash separates mixer from group in asset names.
  for (auto name : {"BadParams", "Twice", "a/b"}) EXPECT_EQ(world.FindAsset<AudioMixer>(name), nullptr);
}

TEST_F(AudioFileTest, GroupsFormATreeOfFadersAndClipsNameTheirSound) {
  Write(R"({
    "clips": [{"name": "Click", "sound": "click"}, {"name": "Hum", "sound": "hum"},
              {"name": "Both", "sound": "click", "length": 1}],
    "mixers": [{"name": "Mix", "parameters": ["MasterVolume"], "groups": [
                 {"name": "Master", "parameter": "MasterVolume"}, {"name": "Music", "parent": "Master", "level": -6},
                 "Loose"]},
               {"name": "Ahead", "groups": [{"name": "Music", "parent": "Master"}, "Master"]},
               {"name": "NoSuchParameter", "groups": [{"name": "Master", "parameter": "Volume"}]},
               {"name": "BadLevel", "groups": [{"name": "Master", "level": "loud"}]},
               {"name": "Unknown", "groups": [{"name": "Master", "gain": 1}]}]})");
  LogCapture log;
  EXPECT_FALSE(LoadAudioAssets(world, dir / "audio.json"));
  // One for each refused entry: the clips Hum and Both, and the mixers Ahead, NoSuchParameter,
  // BadLevel and Unknown. Ahead fails only by its order, as Music names a parent that is listed
  // after it.
  EXPECT_EQ(log.Count(LogLevel::Error), 6u);
  EXPECT_TRUE(log.ContainsText("\"sound\" must be one of click, "));
  EXPECT_TRUE(log.ContainsText("takes its length from its sound"));
  EXPECT_TRUE(log.ContainsText("group 'Music': \"parent\" must be a group listed before it"));
  EXPECT_TRUE(log.ContainsText("\"parameter\" must be one of the mixer's parameters"));

  AudioClip* click = world.FindAsset<AudioClip>("Click");
  ASSERT_NE(click, nullptr);
  EXPECT_NEAR(click->length(), 0.08f, 1e-6);
  ASSERT_NE(click->samples(), nullptr);
  // 0.08 s at 48000 samples a second.
  EXPECT_EQ(click->samples()->data.size(), 3840u);

  AudioMixer* mix = world.FindAsset<AudioMixer>("Mix");
  ASSERT_NE(mix, nullptr);
  AudioMixerGroup* music = mix->FindGroup("Music");
  EXPECT_EQ(music->parent(), mix->FindGroup("Master"));
  EXPECT_EQ(mix->FindGroup("Loose")->parent(), nullptr);
  mix->SetFloat("MasterVolume", -14);
  // Levels in dB add up along the parents: -14 on Master and -6 on Music make -20, a gain of 0.1.
  EXPECT_NEAR(music->Gain(), std::pow(10.f, -20.f / 20), 1e-6);
  // By the formula, -86 dB would still be a gain of about 0.00005; the bottom must give exactly 0.
  mix->SetFloat("MasterVolume", -80);
  EXPECT_EQ(music->Gain(), 0) << "the bottom of the fader is silence";
  for (auto name : {"Ahead", "NoSuchParameter", "BadLevel", "Unknown"})
    EXPECT_EQ(world.FindAsset<AudioMixer>(name), nullptr) << name;
}

}  // namespace
}  // namespace freeride
