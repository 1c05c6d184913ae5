// The game's clips, mixers and mixer groups, registered with the World so scenes can name them.
//
// assets/audio.json:
//   {"clips":  [{"name": "ButtonClick", "sound": "click"}, {"name": "Silence", "length": 0.2}, ...],
//    "mixers": [{"name": "RCC_Mixer", "parameters": ["MasterVolume"],
//                "groups": [{"name": "Master", "parameter": "MasterVolume"},
//                           {"name": "Music", "parent": "Master", "level": -6}, "Loose"]}, ...]}
// A clip needs a name and either a synthesised "sound" (ClipSynth::Sounds(), whose length it takes) or a
// length in seconds (>= 0; a silent clip). A mixer needs a name; its parameters start at 0 dB. A group is
// a name, or an object whose "parent" is a group listed before it and whose fader is an exposed
// "parameter" of the mixer or a fixed "level" in dB (0 when neither is given).
// Scenes name a clip or mixer by its name and a group as "MIXER/GROUP" ("RCC_Mixer/Master"), since
// every mixer has its own "Master".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_mixer_group.h"
#include "platform/engine/world.h"

namespace freeride {

// Reads `assetsDir/audio.json` of `world` (which must be the current World). A missing or malformed file,
// or a bad entry, is an error line; the good entries are registered all the same. True when the whole
// file was good.
bool LoadAudioAssets(World& world);
bool LoadAudioAssets(World& world, const std::filesystem::path& file);

// For code and tests that build assets directly. Each replaces an asset of the same name.
AudioClip* AddAudioClip(World& world, const std::string& name, float length);
AudioClip* AddAudioClip(World& world, const std::string& name, const std::string& sound);
AudioClip* AddAudioClip(World& world, const std::string& name, const ClipSamples* samples);
AudioMixer* AddAudioMixer(World& world, const std::string& name, const std::vector<std::string>& parameters,
                          const std::vector<std::string>& groups);

}  // namespace freeride
