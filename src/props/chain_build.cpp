/*
 * Holds the steps for building a chain: checking the template and link count, placing link i, and
 * making a live link from the template. UsableTemplate comes first, since SpawnLink takes a
 * reference and checks nothing itself.
 */
#include "props/chain_build.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "props/chain_controller_3d.h"
#include "props/chain_generator_3d.h"

namespace freeride::chain_build {

GameObject* UsableTemplate(const Component& builder, GameObject* linkTemplate, int linkCount) {
  const std::string& name = builder.gameObject()->name();
  // Both ends are allowed, so 0 links passes as a valid, empty chain.
  if (linkCount < 0 || linkCount > kMaxLinks) {
    Log::Error("Chain '{}': {} links is out of range (0 to {}); no chain built", name, linkCount, kMaxLinks);
    return nullptr;
  }
  if (!linkTemplate) {
    Log::Error("Chain '{}' has no link template; no chain built", name);
    return nullptr;
  }
  if (!linkTemplate->GetComponent<Rigidbody>()) {
    Log::Error("Chain '{}': link template '{}' has no Rigidbody; no chain built", name, linkTemplate->name());
    return nullptr;
  }
  // A template holding a chain builder (the chain's own object, say) would build chains without end.
  if (linkTemplate->GetComponentInChildren<ChainController3D>(true) ||
      linkTemplate->GetComponentInChildren<ChainGenerator3D>(true)) {
    Log::Error("Chain '{}': link template '{}' holds a chain builder itself; no chain built", name,
               linkTemplate->name());
    return nullptr;
  }
  return linkTemplate;
}

// Links hang down the builder's own up axis: with spacing 0.5, link 0 sits at the builder and link
// 3 is 1.5 below it.
Vector3 LinkPosition(const Transform& builder, float spacing, int i) {
  return builder.position() - builder.up() * (spacing * static_cast<float>(i));
}

GameObject* SpawnLink(GameObject& linkTemplate, Vector3 position, Transform* parent) {
  GameObject* link = World::Get().Instantiate(linkTemplate, parent);
  // The rotation is set too, so a link does not start with the template's.
  link->transform()->SetPositionAndRotation(position, Quaternion::identity());
  // Templates wait in the scene switched off; the links are live.
  link->SetActive(true);
  return link;
}

}  // namespace freeride::chain_build
