/*
 * Turns a JSON description of clips and mixers into World assets. The loader parses the whole
 * document, then takes the clips and after them the mixers. An entry is checked completely before
 * anything is registered for it, so a bad one is reported and skipped without leaving a half-built
 * asset. The reading helpers hand back a reason rather than log it, and the loader puts the file
 * name and entry label in front. The Add functions pass ownership to the World and return a
 * borrowed pointer.
 */
#include "platform/audio/audio_assets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/ranges.h>

#include "platform/engine/log.h"

namespace freeride {
namespace {

// The type test has to come first, since get<std::string> throws on a value that is not a string.
bool IsName(const Json& j) {
  return j.is_string() && !j.get<std::string>().empty();
}

// An optional list of distinct non-empty names; false with the reason when it is malformed.
bool ReadNames(const Json& entry, const char* key, std::vector<std::string>& out, std::string& why) {
  // An absent key counts as an empty list, not as a fault.
  if (!entry.contains(key)) return true;
  const Json& list = entry[key];
  if (!list.is_array()) {
    why = fmt::format("\"{}\" must be a list of names", key);
    return false;
  }
  std::set<std::string> seen;
  for (auto& n : list) {
    if (!IsName(n)) {
      why = fmt::format("\"{}\" must be a list of names", key);
      return false;
    }
    // Names read before a duplicate stay in out; the loader drops the whole entry on false, so
    // they are not used.
    if (!seen.insert(n.get<std::string>()).second) {
      why = fmt::format("\"{}\" names '{}' twice", key, n.get<std::string>());
      return false;
    }
    out.push_back(n.get<std::string>());
  }
  return true;
}

// A group as read, before its AudioMixerGroup exists. An empty parent or parameter means the key
// was not given.
struct GroupEntry {
  std::string name, parent, parameter;
  float level = 0;
};

// The "groups" list of a mixer; false with the reason when it is malformed.
bool ReadGroups(const Json& entry, const std::vector<std::string>& parameters, std::vector<GroupEntry>& out,
                std::string& why) {
  if (!entry.contains("groups")) return true;
  const Json& list = entry["groups"];
  if (!list.is_array()) {
    why = "\"groups\" must be a list";
    return false;
  }
  // Holds the groups accepted so far, and serves both the duplicate test and the parent lookup.
  std::set<std::string> seen;
  for (auto& g : list) {
    GroupEntry e;
    if (IsName(g)) {
      e.name = g.get<std::string>();
    } else if (g.is_object() && g.contains("name") && IsName(g["name"])) {
      e.name = g["name"].get<std::string>();
      for (auto& [key, value] : g.items()) {
        if (key == "name") continue;
        // A group's own name enters seen only after its keys are read, so it cannot be its own
        // parent and no cycle can form. With Master listed before Music, Music may name Master as
        // parent; in the reverse order the entry is refused.
        if (key == "parent" && IsName(value) && seen.count(value.get<std::string>())) {
          e.parent = value.get<std::string>();
        } else if (key == "parameter" && IsName(value) &&
                   std::find(parameters.begin(), parameters.end(), value.get<std::string>()) !=
                       parameters.end()) {
          e.parameter = value.get<std::string>();
        } else if (key == "level" && value.is_number() && std::isfinite(value.get<double>())) {
          e.level = value.get<float>();
        } else {
          // Both a known key with a bad value and an unknown key end here. A key "volume" on Music
          // gives: group 'Music': "volume" must be left out (unknown key).
          why = fmt::format("group '{}': \"{}\" must be {}", e.name, key,
                            key == "parent"      ? "a group listed before it"
                            : key == "parameter" ? "one of the mixer's parameters"
                            : key == "level"     ? "a level in dB"
                                                 : "left out (unknown key)");
          return false;
        }
      }
    } else {
      why = "each group must be a name or an object with a \"name\"";
      return false;
    }
    if (!seen.insert(e.name).second) {
      why = fmt::format("\"groups\" names '{}' twice", e.name);
      return false;
    }
    out.push_back(std::move(e));
  }
  return true;
}

std::string EntryLabel(const Json& entry, size_t i) {
  if (entry.is_object() && entry.contains("name") && IsName(entry["name"]))
    return fmt::format("'{}'", entry["name"].get<std::string>());
  // Counted from 1 for the reader: a nameless entry at index 2 is reported as #3.
  return fmt::format("#{}", i + 1);
}

}  // namespace

AudioClip* AddAudioClip(World& world, const std::string& name, float length) {
  auto clip = std::make_unique<AudioClip>(name, length);
  // The cast relies on AddAsset returning the clip just handed over.
  return static_cast<AudioClip*>(world.AddAsset(typeid(AudioClip), name, std::move(clip)));
}

AudioClip* AddAudioClip(World& world, const std::string& name, const std::string& sound) {
  auto clip = std::make_unique<AudioClip>(name, sound);
  return static_cast<AudioClip*>(world.AddAsset(typeid(AudioClip), name, std::move(clip)));
}

AudioClip* AddAudioClip(World& world, const std::string& name, const ClipSamples* samples) {
  auto clip = std::make_unique<AudioClip>(name, samples);
  return static_cast<AudioClip*>(world.AddAsset(typeid(AudioClip), name, std::move(clip)));
}

AudioMixer* AddAudioMixer(World& world, const std::string& name, const std::vector<std::string>& parameters,
                          const std::vector<std::string>& groups) {
  // The mixer comes first because each group is constructed with a pointer to it.
  auto* mixer =
      static_cast<AudioMixer*>(world.AddAsset(typeid(AudioMixer), name, std::make_unique<AudioMixer>(name)));
  for (auto& p : parameters) mixer->ExposeParameter(p);
  for (auto& g : groups) {
    // The asset key carries the mixer's name, while the group itself keeps the bare one, which is
    // what FindGroup is given later.
    auto* group = static_cast<AudioMixerGroup*>(
        world.AddAsset(typeid(AudioMixerGroup), name + "/" + g, std::make_unique<AudioMixerGroup>(g, mixer)));
    mixer->AddGroup(group);
  }
  return mixer;
}

bool LoadAudioAssets(World& world) {
  return LoadAudioAssets(world, world.assetsDir() / "audio.json");
}

bool LoadAudioAssets(World& world, const std::filesystem::path& file) {
  const std::string where = file.filename().string();
  if (World::Current() != &world) {
    Log::Error("{}: audio assets can only be loaded into the current World", where);
    return false;
  }
  std::ifstream in(file);
  if (!in) {
    Log::Error("{}: cannot read {}; the game runs without clips and mixers", where, file.string());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With the last argument false, a syntax error yields a discarded value instead of an exception,
  // so it can be reported below like any other fault.
  Json doc = Json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Error("{}: not a JSON object; the game runs without clips and mixers", where);
    return false;
  }
  bool good = true;
  // Records the fault without stopping, so one run reports the faults of several entries and still
  // registers the good ones.
  auto bad = [&](const std::string& what) {
    Log::Error("{}: {}", where, what);
    good = false;
  };
  for (auto& [key, value] : doc.items())
    if (key != "clips" && key != "mixers") bad(fmt::format("unknown key \"{}\"", key));

  // Null means there is nothing to read, whether the key is absent or malformed; only the
  // malformed case makes the result false.
  auto list = [&](const char* key) -> const Json* {
    if (!doc.contains(key)) return nullptr;
    if (!doc[key].is_array()) {
      bad(fmt::format("\"{}\" must be a list", key));
      return nullptr;
    }
    return &doc[key];
  };

  if (const Json* clips = list("clips")) {
    std::set<std::string> seen;
    for (size_t i = 0; i < clips->size(); ++i) {
      const Json& c = (*clips)[i];
      std::string label = "clip " + EntryLabel(c, i);
      // The contains test must precede the lookup: operator[] on a const JSON object does not
      // insert a missing key, and using it for one is undefined.
      if (!c.is_object() || !c.contains("name") || !IsName(c["name"])) {
        bad(label + " has no name");
        continue;
      }
      std::string name = c["name"].get<std::string>();
      // Presence of the key decides, not its value, so a clip with a bad "sound" is refused even
      // when it also has a valid "length".
      const bool synthesised = c.contains("sound");
      if (synthesised && (!c["sound"].is_string() || !ClipSynth::Known(c["sound"].get<std::string>()))) {
        bad(fmt::format("{}: \"sound\" must be one of {}", label, fmt::join(ClipSynth::Sounds(), ", ")));
        continue;
      }
      if (synthesised && c.contains("length")) {
        bad(label + " takes its length from its sound; leave \"length\" out");
        continue;
      }
      // The order matters here too: get<double> would throw on a string. A length of 0 passes,
      // -0.1 does not.
      if (!synthesised && (!c.contains("length") || !c["length"].is_number() ||
                           !std::isfinite(c["length"].get<double>()) || c["length"].get<double>() < 0)) {
        bad(label + " needs a \"sound\" or a \"length\" in seconds, 0 or more");
        continue;
      }
      // The name is recorded only once the other checks have passed, so a faulty entry does not
      // block a later good one with the same name. Skipping a repeat matters because adding it
      // would replace the first clip.
      if (!seen.insert(name).second) {
        bad(label + " is listed twice; the first is kept");
        continue;
      }
      if (synthesised)
        AddAudioClip(world, name, c["sound"].get<std::string>());
      else
        AddAudioClip(world, name, c["length"].get<float>());
    }
  }

  if (const Json* mixers = list("mixers")) {
    std::set<std::string> seen;
    for (size_t i = 0; i < mixers->size(); ++i) {
      const Json& m = (*mixers)[i];
      std::string label = "mixer " + EntryLabel(m, i);
      if (!m.is_object() || !m.contains("name") || !IsName(m["name"])) {
        bad(label + " has no name");
        continue;
      }
      std::string name = m["name"].get<std::string>();
      // The slash separates mixer and group in asset keys. Mixer "A/B" with group "C" would
      // otherwise share the key "A/B/C" with mixer "A" and group "B/C".
      if (name.find('/') != std::string::npos) {
        bad(label + ": a mixer name cannot hold '/'");
        continue;
      }
      std::vector<std::string> parameters, groupNames;
      std::vector<GroupEntry> groups;
      std::string why;
      // Parameters are read first because ReadGroups checks each group's "parameter" against them.
      if (!ReadNames(m, "parameters", parameters, why) || !ReadGroups(m, parameters, groups, why)) {
        bad(label + ": " + why);
        continue;
      }
      if (!seen.insert(name).second) {
        bad(label + " is listed twice; the first is kept");
        continue;
      }
      for (auto& g : groups) groupNames.push_back(g.name);
      AudioMixer* mixer = AddAudioMixer(world, name, parameters, groupNames);
      // Parents, levels and parameters are set in a second pass, when the mixer has all its groups
      // and they can be looked up by name.
      for (auto& g : groups) {
        AudioMixerGroup* group = mixer->FindGroup(g.name);
        group->SetParent(mixer->FindGroup(g.parent));
        group->SetLevel(g.level);
        group->SetLevelParameter(g.parameter);
      }
    }
  }
  // Still true when "clips" or "mixers" is absent: an empty object is a good file that registers
  // nothing.
  return good;
}

}  // namespace freeride
