#include "platform/physics/character_joint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "helpers/rotation_angles.h"
#include "platform/engine/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/registration.h"
#include "platform/physics/rigidbody.h"

namespace freeride {
namespace {

class CharacterJointTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPhysicsComponents(*ComponentRegistry::Instance()); }
  // Runs frames (of 1/60 s) until `n` more fixed steps (of 1/50 s) have run.
  void Steps(int n) {
    double target = world.time().fixedTime + n * world.time().fixedDeltaTime - 1e-9;
    while (world.time().fixedTime < target) world.Step();
  }
  World world;
};

TEST_F(CharacterJointTest, BodyPushedPastALimitStopsAtIt) {
  struct Case {
    Vector3 axis;    // the joint's twist axis; the swing axis is always up
    Vector3 torque;  // world torque, held for two seconds
    Vector3 about;   // where the angle is measured
    float expected;  // degrees
  } cases[] = {
      {{1, 0, 0}, {2, 0, 0}, {1, 0, 0}, 70},    // high twist
      {{1, 0, 0}, {-2, 0, 0}, {1, 0, 0}, -20},  // low twist
      {{1, 0, 0}, {0, 2, 0}, {0, 1, 0}, 45},    // swing 1, about the swing axis
      {{1, 0, 0}, {0, -2, 0}, {0, 1, 0}, -45},  // symmetric
      {{1, 0, 0}, {0, 0, 2}, {0, 0, 1}, 30},    // swing 2, about axis x swing axis
      {{0, 0, 1}, {0, 0, 2}, {0, 0, 1}, 70},    // a twist axis along z twists about z
      {{0, 0, 1}, {-2, 0, 0}, {1, 0, 0}, -30},  // ... and swing 2 is then about x
  };
  for (auto& c : cases) {
    auto* obj = world.CreateObject("Link");
    obj->transform()->SetPosition({0, 2, 0});
    obj->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    auto* rb = obj->AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* joint = obj->AddComponent<CharacterJoint>();  // no connected body: held by the world
    joint->axis = c.axis;
    joint->swingAxis = {0, 1, 0};
    joint->lowTwistLimit = {-20, 0, 0};
    joint->highTwistLimit = {70, 0, 0};
    joint->swing1Limit = {45, 0, 0};
    joint->swing2Limit = {30, 0, 0};
    for (int i = 0; i < 100; ++i) {
      rb->AddTorque(c.torque);
      Steps(1);
    }
    EXPECT_TRUE(joint->simulated());
    EXPECT_NEAR(AngleAbout(obj->transform()->rotation(), c.about), c.expected, 3)
        << "axis " << c.axis.x << c.axis.y << c.axis.z << " torque " << c.torque.x << "," << c.torque.y << ","
        << c.torque.z;
    EXPECT_NEAR(Vector3::Distance(obj->transform()->position(), {0, 2, 0}), 0, 0.01f);  // the anchor holds
    world.Destroy(obj);
    world.Step();
  }
}

TEST_F(CharacterJointTest, LimitsChangedAtRunTimeApplyAtTheNextStep) {
  auto* obj = world.CreateObject("Link");
  obj->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
  auto* rb = obj->AddComponent<Rigidbody>();
  rb->useGravity = false;
  auto* joint = obj->AddComponent<CharacterJoint>();
  auto push = [&] {
    for (int i = 0; i < 100; ++i) {
      rb->AddTorque({2, 0, 0});
      Steps(1);
    }
  };
  push();
  EXPECT_NEAR(AngleAbout(obj->transform()->rotation(), {1, 0, 0}), 70, 3);  // the default high twist
  SoftJointLimit high = joint->highTwistLimit;
  high.limit = 10;
  joint->highTwistLimit = high;
  push();
  EXPECT_NEAR(AngleAbout(obj->transform()->rotation(), {1, 0, 0}), 10, 3);  // the rest pose stayed put
}

// Moving a collider moves its body's centre of mass with nothing added or removed: the joint must take
// new frames from it, or it would hold the body by the old centre.
TEST_F(CharacterJointTest, AnchorHoldsWhenTheBodysCentreOfMassMoves) {
  auto* obj = world.CreateObject("Link");
  obj->transform()->SetPosition({0, 2, 0});
  auto* box = obj->AddComponent<BoxCollider>();
  box->size = {0.4f, 0.4f, 0.4f};
  auto* rb = obj->AddComponent<Rigidbody>();
  rb->useGravity = false;
  obj->AddComponent<CharacterJoint>();  // anchored at the object's origin, to the world
  Steps(5);
  box->center = {1, 0, 0};
  rb->useGravity = true;
  Steps(100);
  EXPECT_NEAR(Vector3::Distance(obj->transform()->position(), {0, 2, 0}), 0, 0.01f);
  EXPECT_LT(rb->worldCenterOfMass().y, 1.6f);  // it swung down about the anchor
}

TEST_F(CharacterJointTest, InstantiatedChainJointedInCodeHangsAndSettlesUnderItsAnchor) {
  // The link template is authored inactive; copies are switched on, then jointed after creation.
  auto* linkTemplate = world.CreateObject("Link");
  linkTemplate->SetActive(false);
  auto* capsule = linkTemplate->AddComponent<CapsuleCollider>();
  capsule->radius = 0.08f;
  capsule->height = 0.4f;
  auto* templateBody = linkTemplate->AddComponent<Rigidbody>();
  templateBody->mass = 0.2f;
  templateBody->drag = 2;  // settles within seconds
  templateBody->angularDrag = 2;

  const Vector3 top{0, 5, 0};
  const float spacing = 0.3f;
  std::vector<GameObject*> links;
  Rigidbody* previous = nullptr;
  for (int i = 0; i < 3; ++i) {
    GameObject* link = Instantiate(*linkTemplate);
    link->SetActive(true);
    link->transform()->SetPosition(top - Vector3::up() * (spacing * i));
    auto* joint = link->AddComponent<CharacterJoint>();
    SoftJointLimit limit{45, 0, 0};
    joint->lowTwistLimit = {-45, 0, 0};
    joint->highTwistLimit = limit;
    joint->swing1Limit = limit;
    joint->swing2Limit = limit;
    joint->connectedBody = previous;  // the first link hangs from the world
    previous = link->GetComponent<Rigidbody>();
    links.push_back(link);
  }
  world.Step();
  links.back()->GetComponent<Rigidbody>()->AddForce({0.4f, 0, 0.2f}, ForceMode::Impulse);

  float worstStretch = 0;
  float furthest = 0;
  for (int step = 0; step < 400; ++step) {
    Steps(1);
    for (size_t i = 1; i < links.size(); ++i) {
      float d = Vector3::Distance(links[i]->transform()->position(), links[i - 1]->transform()->position());
      worstStretch = std::max(worstStretch, std::abs(d - spacing));
    }
    Vector3 p = links.back()->transform()->position();
    furthest = std::max(furthest, std::hypot(p.x, p.z));
  }
  EXPECT_GT(furthest, 0.05f);      // the push swung it
  EXPECT_LT(worstStretch, 0.01f);  // while the joints held the links together
  for (size_t i = 0; i < links.size(); ++i) {
    Vector3 p = links[i]->transform()->position();
    EXPECT_NEAR(Vector3::Distance(p, top - Vector3::up() * (spacing * i)), 0, 0.02f) << "link " << i;
    EXPECT_LT(links[i]->GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f) << "link " << i;
  }
}

TEST_F(CharacterJointTest, JointFollowsItsConnectedBodyAndFallsBackToTheWorld) {
  auto make = [&](const char* name, Vector3 pos) {
    auto* obj = world.CreateObject(name);
    obj->transform()->SetPosition(pos);
    obj->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    return obj->AddComponent<Rigidbody>();
  };
  Rigidbody* carrier = make("Carrier", {0, 0, 0});
  carrier->isKinematic = true;
  Rigidbody* hanging = make("Hanging", {0, -1, 0});
  hanging->useGravity = false;
  auto* joint = hanging->gameObject()->AddComponent<CharacterJoint>();
  joint->anchor = {0, 1, 0};  // at the carrier
  joint->connectedBody = carrier;
  Steps(2);

  // The kinematic carrier moves: the jointed body comes along.
  for (int i = 0; i < 50; ++i) {
    carrier->transform()->SetPosition({0.02f * (i + 1), 0, 0});
    Steps(1);
  }
  Transform* t = hanging->transform();
  // Within about one step of the carrier's travel (0.02).
  EXPECT_NEAR(Vector3::Distance(t->TransformPoint(joint->anchor), carrier->transform()->position()), 0,
              0.03f);
  EXPECT_GT(t->position().x, 0.3f);  // dragged along, trailing within the swing limit

  // Without its connected body the joint holds the body to where it is in the world.
  world.Destroy(carrier->gameObject());
  world.Step();
  hanging->SetVelocity({0, 0, 0});
  hanging->useGravity = true;
  Vector3 pivot = t->TransformPoint(joint->anchor);
  Steps(50);
  EXPECT_TRUE(joint->simulated());
  EXPECT_NEAR(Vector3::Distance(t->TransformPoint(joint->anchor), pivot), 0, 0.02f);
  EXPECT_LT(t->position().y, pivot.y - 0.5f);  // hanging from it
}

TEST_F(CharacterJointTest, ScenesAuthorJointsWithLimitRecords) {
  world.LoadSceneFromJson("Chain", R"({"objects": [
    {"name": "Top", "components": [{"type": "Rigidbody", "isKinematic": true}]},
    {"name": "Link", "position": [0, -0.3, 0], "components": [
      {"type": "Rigidbody", "mass": 0.2},
      {"type": "CharacterJoint", "connectedBody": "Top", "anchor": [0, 0.15, 0], "swingAxis": [0, 0, 1],
       "lowTwistLimit": {"limit": -30, "bounciness": 0.2}, "highTwistLimit": {"limit": 30, "contactDistance": 0.1},
       "swing1Limit": 20}]}
  ]})",
                          "Chain.json");
  auto* joint = world.Find("Link")->GetComponent<CharacterJoint>();
  EXPECT_EQ(joint->connectedBody->get(), world.Find("Top")->GetComponent<Rigidbody>());
  EXPECT_EQ(joint->lowTwistLimit, (SoftJointLimit{-30, 0.2f, 0}));
  EXPECT_EQ(joint->highTwistLimit, (SoftJointLimit{30, 0, 0.1f}));
  EXPECT_EQ(joint->swing1Limit, (SoftJointLimit{20, 0, 0}));
  EXPECT_EQ(joint->swing2Limit, (SoftJointLimit{40, 0, 0}));  // the default
  Steps(1);
  EXPECT_TRUE(joint->simulated());

  try {
    world.LoadSceneFromJson("Bad", R"({"objects": [{"name": "L", "components": [
      {"type": "Rigidbody"}, {"type": "CharacterJoint", "swing2Limit": {"limits": 10}}]}]})",
                            "Bad.json");
    ADD_FAILURE() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_STREQ(e.what(),
                 "Bad.json: L: CharacterJoint.swing2Limit: unknown key 'limits' (expected limit, bounciness, "
                 "contactDistance)");
  }
}

}  // namespace
}  // namespace freeride
