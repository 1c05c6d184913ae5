// The single owner of the game's music and sound effects; survives scene loads and picks each scene's
// music by the scene's name.
#pragma once

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/world.h"

namespace freeride {

// The settings live in three places: the private members, Prefs and the two sources. The getters
// and PlaySfx read the members, so a change must go through the toggles or setters to reach the
// other two as well.
class SoundManager : public Component {
 public:
  static SoundManager* Instance();  // the current World's one, or null

  // Either source may be unassigned: the methods check for null and skip the playback or update.
  Ref<AudioSource> musicSource, sfxSource;
  Ref<AudioClip> buttonClick, winSound, menuMusic, gameplayMusic, enemyDie, hitMirror, hitBox, hitCrate,
      explosion, star1, star2, star3;

  // These keys name values stored on the player's device; renaming one makes its setting fall back
  // to the default.
  static constexpr const char* MusicPrefKey = "MusicOn";
  static constexpr const char* SfxPrefKey = "SfxOn";
  static constexpr const char* MusicVolumePrefKey = "MusicVolume";
  static constexpr const char* SfxVolumePrefKey = "SfxVolume";

  bool IsMusicOn() const { return isMusicOn_; }
  bool IsSfxOn() const { return isSfxOn_; }
  float MusicVolume() const { return musicVolume_; }
  float SfxVolume() const { return sfxVolume_; }

  void ToggleMusic();
  void ToggleSfx();
  void SetMusicVolume(float volume);
  void SetSfxVolume(float volume);
  // Does nothing for an empty clip, with effects switched off or without an effects source.
  void PlaySfx(const Ref<AudioClip>& clip);
  void PlayButtonClick() { PlaySfx(buttonClick); }
  void PlayWinSound() { PlaySfx(winSound); }
  void PlayEnemyDieSound() { PlaySfx(enemyDie); }
  void PlayHitMirrorSound() { PlaySfx(hitMirror); }
  void PlayHitBoxSound() { PlaySfx(hitBox); }
  void PlayHitCrateSound() { PlaySfx(hitCrate); }
  void PlayStarSound() { PlaySfx(star1); }
  void PlayExplosionSound() { PlaySfx(explosion); }
  void PlayMusicForScene(const std::string& sceneName);

  static void Describe(TypeTable<SoundManager>& t);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void LoadSettings();
  void ApplySettings();
  void OnSceneLoaded(const std::string& scene);

  bool isMusicOn_ = true, isSfxOn_ = true;
  float musicVolume_ = 1, sfxVolume_ = 1;
  // 0 while not subscribed; otherwise the handle OnDestroy gives back.
  int sceneLoadedToken_ = 0;
};

}  // namespace freeride
