// What the two chain builders share: checking the link template and placing one copy of it.
#pragma once

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"

namespace freeride {

class Component;

namespace chain_build {

// The most links a chain has: every link is a body and a joint, and far more would take minutes to load.
constexpr int kMaxLinks = 1000;

// The template, or null (with an error line naming `builder`) when it cannot make `linkCount` links.
GameObject* UsableTemplate(const Component& builder, GameObject* linkTemplate, int linkCount);

// The centre of link `i`: the chain hangs along the builder's down direction from its own position.
Vector3 LinkPosition(const Transform& builder, float spacing, int i);

// A switched-on copy of the template at `position` with no rotation, under `parent` or at the top level.
GameObject* SpawnLink(GameObject& linkTemplate, Vector3 position, Transform* parent);

}  // namespace chain_build
}  // namespace freeride
