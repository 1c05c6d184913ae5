/*
 * Keeps one sound manager alive across scene loads, with switches and volumes for music and
 * effects that are read from Prefs in Awake and pushed to the two audio sources in Start. The
 * toggles and volume setters change the member, store it at once and then update the source if one
 * is assigned. A scene load arrives through the subscription made in Awake and leads to the music
 * choice by scene name, while effects go through PlaySfx.
 */
#include "audio/sound_manager.h"

#include <algorithm>

#include "platform/engine/single_instance.h"

namespace freeride {

SoundManager* SoundManager::Instance() {
  return InstanceOf<SoundManager>();
}

void SoundManager::Describe(TypeTable<SoundManager>& t) {
  t.Field("musicSource", &SoundManager::musicSource)
      .Field("sfxSource", &SoundManager::sfxSource)
      .Field("buttonClick", &SoundManager::buttonClick)
      .Field("winSound", &SoundManager::winSound)
      .Field("menuMusic", &SoundManager::menuMusic)
      .Field("gameplayMusic", &SoundManager::gameplayMusic)
      .Field("enemyDie", &SoundManager::enemyDie)
      .Field("hitMirror", &SoundManager::hitMirror)
      .Field("hitBox", &SoundManager::hitBox)
      .Field("hitCrate", &SoundManager::hitCrate)
      .Field("explosion", &SoundManager::explosion)
      .Field("star1", &SoundManager::star1)
      .Field("star2", &SoundManager::star2)
      .Field("star3", &SoundManager::star3)
      .Op("ToggleMusic", &SoundManager::ToggleMusic)
      .Op("ToggleSfx", &SoundManager::ToggleSfx)
      .Op("SetMusicVolume", &SoundManager::SetMusicVolume)
      .Op("SetSfxVolume", &SoundManager::SetSfxVolume)
      .Op("PlayButtonClick", &SoundManager::PlayButtonClick)
      .Op("PlayWinSound", &SoundManager::PlayWinSound)
      .Op("PlayEnemyDieSound", &SoundManager::PlayEnemyDieSound)
      .Op("PlayHitMirrorSound", &SoundManager::PlayHitMirrorSound)
      .Op("PlayHitBoxSound", &SoundManager::PlayHitBoxSound)
      .Op("PlayHitCrateSound", &SoundManager::PlayHitCrateSound)
      .Op("PlayStarSound", &SoundManager::PlayStarSound)
      .Op("PlayExplosionSound", &SoundManager::PlayExplosionSound);
}

void SoundManager::Awake() {
  // Just the instance that wins the claim subscribes, so a duplicate on its way out does not react
  // to scene loads. The callback holds a Ref and checks it, so it does nothing once that yields
  // null.
  if (ClaimInstanceOrDestroy(this, KeepAcrossLoads::Yes))
    sceneLoadedToken_ =
        World::Get().sceneLoaded.Subscribe([self = Ref<SoundManager>(this)](const std::string& s) {
          if (auto* m = self.get()) m->OnSceneLoaded(s);
        });
  LoadSettings();  // a copy on its way out reads them too
}

void SoundManager::Start() {
  ApplySettings();
}

void SoundManager::OnDestroy() {
  // Zero stands for no subscription, which is the case for a duplicate that lost the claim.
  if (sceneLoadedToken_) World::Get().sceneLoaded.Unsubscribe(sceneLoadedToken_);
  sceneLoadedToken_ = 0;
}

void SoundManager::LoadSettings() {
  // Only a stored 1 means on; without stored values both switches are on and both volumes full.
  isMusicOn_ = Prefs::GetInt(MusicPrefKey, 1) == 1;
  isSfxOn_ = Prefs::GetInt(SfxPrefKey, 1) == 1;
  musicVolume_ = Prefs::GetFloat(MusicVolumePrefKey, 1.0f);
  sfxVolume_ = Prefs::GetFloat(SfxVolumePrefKey, 1.0f);
}

void SoundManager::ApplySettings() {
  if (auto* m = musicSource.get()) {
    // Off is expressed as mute, separate from the volume, so switching back on brings back the
    // chosen level.
    m->mute = !isMusicOn_;
    m->SetVolume(musicVolume_);
  }
  if (auto* s = sfxSource.get()) {
    s->mute = !isSfxOn_;
    s->SetVolume(sfxVolume_);
  }
}

void SoundManager::ToggleMusic() {
  isMusicOn_ = !isMusicOn_;
  Prefs::SetInt(MusicPrefKey, isMusicOn_ ? 1 : 0);
  Prefs::Save();
  ApplySettings();
}

void SoundManager::ToggleSfx() {
  isSfxOn_ = !isSfxOn_;
  Prefs::SetInt(SfxPrefKey, isSfxOn_ ? 1 : 0);
  Prefs::Save();
  ApplySettings();
}

void SoundManager::SetMusicVolume(float volume) {
  // A volume of 1.4 is kept as 1 and -0.2 as 0.
  musicVolume_ = std::clamp(volume, 0.f, 1.f);
  Prefs::SetFloat(MusicVolumePrefKey, musicVolume_);
  Prefs::Save();
  if (auto* m = musicSource.get()) m->SetVolume(musicVolume_);
}

void SoundManager::SetSfxVolume(float volume) {
  sfxVolume_ = std::clamp(volume, 0.f, 1.f);
  Prefs::SetFloat(SfxVolumePrefKey, sfxVolume_);
  Prefs::Save();
  if (auto* s = sfxSource.get()) s->SetVolume(sfxVolume_);
}

void SoundManager::PlaySfx(const Ref<AudioClip>& clip) {
  auto* s = sfxSource.get();
  if (clip && isSfxOn_ && s) s->PlayOneShot(clip, sfxVolume_);
}

void SoundManager::OnSceneLoaded(const std::string& scene) {
  PlayMusicForScene(scene);
}

void SoundManager::PlayMusicForScene(const std::string& sceneName) {
  auto* m = musicSource.get();
  if (!isMusicOn_ || !m) return;
  Ref<AudioClip> clip = sceneName == "Menu"       ? menuMusic
                        : sceneName == "GamePlay" ? gameplayMusic
                                                  : Ref<AudioClip>();
  // A scene without a track, or whose track is already assigned, leaves the source untouched, so
  // the music is not restarted.
  if (clip && clip.get() != m->clip.get()) {
    m->clip = clip;
    m->loop = true;
    m->Play();
  }
}

}  // namespace freeride
