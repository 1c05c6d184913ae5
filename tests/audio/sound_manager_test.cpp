/*
 * Exercises the sound manager's switches, volumes, effects and scene music, and its rule of a
 * single instance. Make loads a splash scene with the manager and two child audio sources, steps
 * the world and returns the current instance; further scene loads then drive the music. Results
 * are read from the preferences and from each source's play history, which records what was
 * started and how loud. Clips must be added to a world before the scene that names them is loaded.
 */
#include <gtest/gtest.h>

#include "audio/registration.h"
#include "audio/sound_manager.h"
#include "platform/audio/audio_assets.h"
#include "platform/audio/registration.h"

namespace freeride {
namespace {

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioComponents(*ComponentRegistry::Instance());
    RegisterGameAudioComponents(*ComponentRegistry::Instance());
    AddClips(world);
  }
  // Static and given its world, so tests that build a second world can fill it the same way.
  static void AddClips(World& w) {
    AddAudioClip(w, "Menu", 60);
    AddAudioClip(w, "Game", 60);
    AddAudioClip(w, "Click", 0.2f);
  }

  SoundManager* Make() { return Make(world); }
  // Neither source plays on awake, so a history holds only what the manager itself started.
  static SoundManager* Make(World& world) {
    world.LoadSceneFromJson("Splash", R"({"objects": [{"name": "Managers",
      "components": [{"type": "SoundManager", "musicSource": "Managers/Music", "sfxSource": "Managers/Sfx",
                      "menuMusic": "Menu", "gameplayMusic": "Game", "buttonClick": "Click"}],
      "children": [{"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false}]},
                   {"name": "Sfx", "components": [{"type": "AudioSource", "playOnAwake": false}]}]}]})",
                            "Splash.json");
    world.Step();
    return SoundManager::Instance();
  }
  AudioSource& Music() { return *world.Find("Music")->GetComponent<AudioSource>(); }
  // An empty scene: only its name can decide the music, and any manager found afterwards has
  // outlived the load.
  void Load(const std::string& name) { world.LoadSceneFromJson(name, R"({"objects": []})", name + ".json"); }

  World world;
};

TEST_F(SoundManagerTest, DefaultsAndStoredSwitches) {
  auto* m = Make();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->IsMusicOn());
  EXPECT_TRUE(m->IsSfxOn());
  EXPECT_EQ(m->MusicVolume(), 1);

  // Only a stored 1 means on: 2 counts as off.
  World fresh;
  // Stored before the load because the manager reads its switches while the scene loads; no step
  // follows here.
  fresh.prefs().SetInt("MusicOn", 2);
  fresh.prefs().SetInt("SfxOn", 1);
  AddAudioClip(fresh, "Menu", 60);
  AddAudioClip(fresh, "Game", 60);
  AddAudioClip(fresh, "Click", 0.2f);
  fresh.LoadSceneFromJson(
      "Splash", R"({"objects": [{"name": "M", "components": [{"type": "SoundManager"}]}]})", "S.json");
  EXPECT_FALSE(SoundManager::Instance()->IsMusicOn());
  EXPECT_TRUE(SoundManager::Instance()->IsSfxOn());
}

TEST_F(SoundManagerTest, VolumesAreClampedAndStored) {
  auto* m = Make();
  m->SetMusicVolume(1.7f);
  m->SetSfxVolume(-0.2f);
  // 1.7 is stored as 1 and -0.2 as 0; the default of -1 would show a volume that was never
  // written.
  EXPECT_EQ(world.prefs().GetFloat("MusicVolume", -1), 1.0f);
  EXPECT_EQ(world.prefs().GetFloat("SfxVolume", -1), 0.0f);
  EXPECT_EQ(Music().volume(), 1.0f);
  m->ToggleMusic();
  EXPECT_EQ(world.prefs().GetInt("MusicOn", -1), 0);
  // Switching off mutes the source and stores 0 for the switch.
  EXPECT_TRUE(Music().mute);
}

TEST_F(SoundManagerTest, EffectsPlayOnceAtTheirVolumeOnlyWhenOnWithAClipAndASource) {
  struct Case {
    const char* what;
    int toggles;  // ToggleSfx calls first
    bool clip, source;
    size_t plays;
    int storedSfxOn;  // -1: never stored
  } cases[] = {
      {"on", 0, true, true, 1, -1},
      {"toggled off", 1, true, true, 0, 0},
      {"toggled off and on again", 2, true, true, 1, 1},
      {"no clip", 0, false, true, 0, -1},
      {"no effects source", 0, true, false, 0, -1},
  };
  for (auto& c : cases) {
    // A new world for each case, because stored switches and play history would carry over to the
    // next.
    World fresh;
    AddClips(fresh);
    auto* m = Make(fresh);
    AudioSource& sfx = *fresh.Find("Sfx")->GetComponent<AudioSource>();
    m->SetSfxVolume(0.5f);
    for (int i = 0; i < c.toggles; ++i) m->ToggleSfx();
    // Effects start on, so an even number of toggles leaves them on and an odd number off.
    EXPECT_EQ(m->IsSfxOn(), c.toggles % 2 == 0) << c.what;
    EXPECT_EQ(sfx.mute, c.toggles % 2 == 1) << c.what << ": off mutes the source";
    EXPECT_EQ(fresh.prefs().GetInt("SfxOn", -1), c.storedSfxOn) << c.what;
    // Only the manager's reference is cleared. The source itself lives on, so `sfx` can still show
    // that nothing was played.
    if (!c.source) m->sfxSource = nullptr;
    m->PlaySfx(c.clip ? m->buttonClick : Ref<AudioClip>());
    ASSERT_EQ(sfx.history().size(), c.plays) << c.what;
    if (c.plays == 0) continue;
    const AudioPlay& play = sfx.history().back();
    EXPECT_EQ(play.clip, "Click") << c.what;
    EXPECT_TRUE(play.oneShot) << c.what;
    EXPECT_EQ(play.volumeScale, 0.5f) << c.what;
    EXPECT_EQ(play.volume, 0.5f) << c.what << ": the source's own volume is SfxVolume too";
  }
}

TEST_F(SoundManagerTest, SceneMusicDoesNotRestartAndWaitsWhileOff) {
  auto* m = Make();
  Ref<SoundManager> ref(m);
  Load("GamePlay");
  ASSERT_TRUE(ref) << "the manager survives scene loads";
  // Exactly one play, so the splash scene started no music and the first GamePlay load did.
  ASSERT_EQ(Music().history().size(), 1u);
  EXPECT_EQ(Music().history().back().clip, "Game");
  Load("GamePlay");
  Load("Shop");  // no music of its own: the current one plays on
  EXPECT_EQ(Music().history().size(), 1u);
  EXPECT_TRUE(Music().isPlaying());

  m->ToggleMusic();
  Load("Menu");  // off: the clip is not set
  EXPECT_EQ(Music().clip->name(), "Game");
  m->ToggleMusic();  // on again only unmutes
  EXPECT_EQ(Music().history().size(), 1u);
  // Loading a scene is what changes the music: unmuting kept the Game clip, and this load, now
  // with music on, starts Menu.
  Load("Menu");
  EXPECT_EQ(Music().history().back().clip, "Menu");
}

// The instance from the earlier scene wins. The newcomer's whole object goes, not just its
// component, while the first stays the one that Instance returns.
TEST_F(SoundManagerTest, SecondManagerDestroysItself) {
  auto* first = Make();
  Ref<SoundManager> firstRef(first);
  world.LoadSceneFromJson(
      "Menu", R"({"objects": [{"name": "Other", "components": [{"type": "SoundManager"}]}]})", "Menu.json");
  world.Step();
  EXPECT_TRUE(firstRef);
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_EQ(world.Find("Other", true), nullptr);
}

}  // namespace
}  // namespace freeride
