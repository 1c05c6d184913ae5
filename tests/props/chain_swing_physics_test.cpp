// The controller's chain in the Bullet world, flung by a pointer drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "helpers/rotation_angles.h"
#include "platform/device/screen.h"
#include "platform/engine/world.h"
#include "platform/input/input.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/registration.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/camera.h"
#include "props/chain_controller_3d.h"
#include "props/chain_link.h"
#include "props/registration.h"

namespace freeride {
namespace {

struct Pose {
  std::vector<Vector3> positions;
  float fastest = 0;       // m/s
  float worstStretch = 0;  // how far neighbours are from 0.3 m apart
  float worstTwist = 0;    // how far a link's twist on its parent is from the 45 degree limit
  float worstSwing = 0;    // the largest swing of a link on its parent, degrees
};

Pose Measure(const std::vector<Rigidbody*>& links) {
  Pose p;
  for (size_t i = 0; i < links.size(); ++i) {
    p.positions.push_back(links[i]->position());
    p.fastest = std::max(p.fastest, links[i]->velocity().magnitude());
    Quaternion parent = i ? links[i - 1]->rotation() : Quaternion::identity();
    Quaternion rel = parent.Inverse() * links[i]->rotation();
    p.worstTwist = std::max(p.worstTwist, std::abs(AngleAbout(rel, {1, 0, 0}) - 45));
    p.worstSwing =
        std::max({p.worstSwing, std::abs(AngleAbout(rel, {0, 1, 0})), std::abs(AngleAbout(rel, {0, 0, 1}))});
    if (i)
      p.worstStretch = std::max(
          p.worstStretch, std::abs(Vector3::Distance(links[i]->position(), links[i - 1]->position()) - 0.3f));
  }
  return p;
}

TEST(ChainSwingPhysicsTest, FlungChainPushesItsTopLinkAwayFromTheDragAndRestsAgainWithinItsLimits) {
  RegisterPhysicsComponents(*ComponentRegistry::Instance());
  RegisterPropsComponents(*ComponentRegistry::Instance());
  struct Case {
    Vector2 from, to;  // pixels; the camera sees ground point ((px - 500) / 100, 0, (py - 500) / 100)
    Vector3 impulse;
  } cases[] = {
      {{700, 500}, {500, 600}, {4, 0, -2}},
      {{500, 600}, {700, 500}, {-4, 0, 2}},
  };
  for (auto& c : cases) {
    World world;
    auto* eye = world.CreateObject("Main Camera");
    eye->transform()->SetPositionAndRotation({0, 10, 0}, Quaternion::Euler(90, 0, 0));
    auto* camera = eye->AddComponent<Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 5;
    Screen::SetSize(1000, 1000);

    auto* linkTemplate = world.CreateObject("Link");
    linkTemplate->SetActive(false);
    auto* capsule = linkTemplate->AddComponent<CapsuleCollider>();
    capsule->radius = 0.05f;
    capsule->height = 0.3f;
    linkTemplate->AddComponent<Rigidbody>();
    linkTemplate->AddComponent<ChainLink>();

    const Vector3 anchor{0, 5, 0};
    auto* obj = world.CreateObject("Chain");
    obj->transform()->SetPosition(anchor);
    auto* chain = obj->AddComponent<ChainController3D>();
    chain->linkTemplate = linkTemplate;
    // Each joint holds its link at a 45 degree twist on the one above, so the chain curls; four links
    // stay clear of one another (fifteen close the curl on itself and never settle).
    chain->linkCount = 4;
    chain->forceMultiplier = 2;  // under the speed limit, so the impulse is the drag's
    world.Step();
    std::vector<Rigidbody*> links;
    for (auto* t : obj->transform()->children()) links.push_back(t->gameObject()->GetComponent<Rigidbody>());
    ASSERT_EQ(links.size(), 4u);

    world.StepSeconds(5);
    Pose before = Measure(links);
    ASSERT_LT(before.fastest, 0.01f) << "the chain had not come to rest before the fling";

    Input::SetMousePosition(c.from);
    Input::PressMouse(0);
    world.Step();
    Input::SetMousePosition(c.to);
    Input::ReleaseMouse(0);
    world.Step();
    Vector3 v = chain->topLink->velocity();
    EXPECT_NEAR(v.x * ChainLink::kMass, c.impulse.x, 1e-2f);
    EXPECT_NEAR(v.y * ChainLink::kMass, c.impulse.y, 1e-2f);
    EXPECT_NEAR(v.z * ChainLink::kMass, c.impulse.z, 1e-2f);

    float worstStretch = 0, worstTwist = 0, worstSwing = 0, furthestFromAnchor = 0;
    for (int frame = 0; frame < 3 * 60; ++frame) {
      world.Step();
      Pose p = Measure(links);
      worstStretch = std::max(worstStretch, p.worstStretch);
      worstTwist = std::max(worstTwist, p.worstTwist);
      worstSwing = std::max(worstSwing, p.worstSwing);
      furthestFromAnchor = std::max(furthestFromAnchor, Vector3::Distance(p.positions[0], anchor));
    }
    // The top link hangs from its anchor by its centre: the push goes into the joints, which hold.
    EXPECT_LT(furthestFromAnchor, 0.01f);
    EXPECT_LT(worstStretch, 0.01f);
    EXPECT_LT(worstTwist, 4.f);
    EXPECT_LT(worstSwing, 48.f);
    Pose after = Measure(links);
    EXPECT_LT(after.fastest, 0.01f) << "still moving three seconds after the fling";
    for (size_t i = 0; i < links.size(); ++i)
      EXPECT_LT(Vector3::Distance(after.positions[i], before.positions[i]), 0.01f) << "link " << i;
  }
}

}  // namespace
}  // namespace freeride
