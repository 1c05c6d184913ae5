// Builds a scene's objects from its JSON file (format: docs/scenes.md). Nothing runs until the whole
// tree exists and every reference resolved; a bad file is a LoadError naming file, object and field.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace freeride {

class SceneBuilder {
 public:
  SceneBuilder(World& world, SceneHandle scene, std::string file);
  // The root objects, built but not yet awake. On error nothing is left behind.
  std::vector<GameObject*> Build(const std::string& text);

 private:
  GameObject* BuildObject(const Json& j, Transform* parent, const std::string& path);
  World& world_;
  SceneHandle scene_;
  std::string file_;
  std::vector<GameObject*> roots_;
};

}  // namespace freeride
