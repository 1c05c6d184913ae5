#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/layers.h"
#include "platform/engine/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/registration.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace freeride {
namespace {

std::vector<std::string> g_triggers;

// Records "object enter|exit other (layer)" for every trigger message it gets.
class TriggerProbe : public Component {
 public:
  static void Describe(TypeTable<TriggerProbe>&) {}
  void OnTriggerEnter(Collider& other) override { Record("enter", other); }
  void OnTriggerExit(Collider& other) override { Record("exit", other); }

 private:
  void Record(const char* what, Collider& other) {
    g_triggers.push_back(gameObject()->name() + " " + what + " " + other.gameObject()->name() + " (" +
                         std::string(Layers::LayerToName(other.gameObject()->layer())) + ")");
  }
};

class PhysicsWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_triggers.clear();
    RegisterPhysicsComponents(*ComponentRegistry::Instance());
    ComponentRegistry::Instance()->Register<TriggerProbe>("TriggerProbe");
  }

  GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, int layer = Layers::Default,
                  bool trigger = false, Transform* parent = nullptr) {
    auto* obj = world.CreateObject(name, parent);
    obj->SetLayer(layer);
    obj->transform()->SetPosition(pos);
    auto* box = obj->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return obj;
  }

  // Runs frames (of 1/60 s) until `n` more fixed steps (of 1/50 s) have run.
  void Steps(int n) {
    double target = world.time().fixedTime + n * world.time().fixedDeltaTime - 1e-9;
    while (world.time().fixedTime < target) world.Step();
  }

  std::vector<std::string> Triggers() {
    auto out = g_triggers;
    g_triggers.clear();
    std::sort(out.begin(), out.end());
    return out;
  }

  World world;
};

TEST_F(PhysicsWorldTest, PlayerTriggerMovedIntoTwoOverlappingDoorsEntersEachOnceAndLeavesOne) {
  // Door0 spans x -1..1; Door1, a child of a kinematic car, spans x 0.5..2.5; the car's own box is beyond.
  Box("Door0", {0, 0, 0}, {2, 2, 2}, Layers::Door)->AddComponent<TriggerProbe>();
  auto* car = Box("Car", {3, 0, 0}, {1, 1, 1}, Layers::Vehicle);
  car->AddComponent<Rigidbody>()->isKinematic = true;
  car->AddComponent<TriggerProbe>();
  Box("Door1", {1.5f, 0, 0}, {2, 2, 2}, Layers::Door, false, car->transform());
  // The player has no rigidbody: a kinematic character moved by its transform.
  auto* player = Box("Player", {20, 0, 0}, {1, 2, 1}, Layers::Player, true);
  player->AddComponent<TriggerProbe>();
  Steps(3);
  EXPECT_TRUE(Triggers().empty());

  player->transform()->SetPosition({0.75f, 0, 0});  // x 0.25..1.25: both doors, not the car's box
  Steps(1);
  EXPECT_EQ(Triggers(), (std::vector<std::string>{
                            "Car enter Player (Player)",  // Door1 belongs to the car's rigidbody
                            "Door0 enter Player (Player)",
                            "Player enter Door0 (Door)",
                            "Player enter Door1 (Door)",
                        }));
  Steps(5);
  EXPECT_TRUE(Triggers().empty());  // staying inside reports nothing more

  player->transform()->SetPosition({-0.4f, 0, 0});  // x -0.9..0.1: Door0 only
  Steps(1);
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"Car exit Player (Player)", "Player exit Door1 (Door)"}));

  // Switching the player off ends its overlaps silently; back on, it enters afresh.
  player->SetActive(false);
  Steps(2);
  EXPECT_TRUE(Triggers().empty());
  player->SetActive(true);
  Steps(1);
  EXPECT_EQ(Triggers(),
            (std::vector<std::string>{"Door0 enter Player (Player)", "Player enter Door0 (Door)"}));

  // A disabled collider takes no part; a disabled component hears nothing.
  player->GetComponent<TriggerProbe>()->SetEnabled(false);
  player->transform()->SetPosition({20, 0, 0});
  Steps(1);
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"Door0 exit Player (Player)"}));
  world.Find("Door0")->GetComponent<BoxCollider>()->SetEnabled(false);
  player->transform()->SetPosition({-0.6f, 0, 0});  // inside Door0 alone
  Steps(1);
  EXPECT_TRUE(Triggers().empty());
}

// A trigger that stands still answers from what it found before only while the other side stands still
// too: a neighbour that grows, moves or is replaced by another at the same spot is looked at again.
TEST_F(PhysicsWorldTest, StillTriggerSeesItsNeighboursGrowMoveAndBeReplaced) {
  Box("Zone", {0, 0, 0}, {2, 2, 2}, Layers::Door, true)->AddComponent<TriggerProbe>();
  auto* crate = Box("Crate", {2.5f, 0, 0}, {1, 1, 1});  // x 2..3, clear of the zone's x -1..1
  // A ball off the zone's corner: inside its bounding box, clear of the box itself.
  auto* ball = world.CreateObject("Ball");
  ball->transform()->SetPosition({1.95f, 1.95f, 1.95f});
  ball->AddComponent<SphereCollider>()->radius = 1;
  ball->AddComponent<Rigidbody>()->isKinematic = true;
  Steps(3);
  EXPECT_TRUE(Triggers().empty());

  crate->GetComponent<BoxCollider>()->size = {4, 1, 1};  // x 0.5..4.5
  Steps(1);
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"Zone enter Crate (Default)"}));

  ball->transform()->SetPosition({1.5f, 1.5f, 1.5f});  // over the corner
  Steps(1);
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"Zone enter Ball (Default)"}));
  Steps(3);
  EXPECT_TRUE(Triggers().empty());

  world.Destroy(crate);
  Steps(1);
  Box("Crate2", {2.5f, 0, 0}, {4, 1, 1});
  Steps(1);
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"Zone enter Crate2 (Default)"}));
}

TEST_F(PhysicsWorldTest, FallingBodyPassesThroughTriggerZoneAndLandsOnStaticGround) {
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, Layers::Ground);  // top at y 0
  Box("Zone", {0, 2, 0}, {4, 1, 4}, Layers::Default, true)->AddComponent<TriggerProbe>();
  auto* ball = world.CreateObject("Ball");
  ball->transform()->SetPosition({0, 5, 0});
  ball->AddComponent<SphereCollider>()->radius = 0.5f;
  auto* rb = ball->AddComponent<Rigidbody>();
  ball->AddComponent<TriggerProbe>();

  world.StepSeconds(3);
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"Ball enter Zone (Default)", "Ball exit Zone (Default)",
                                                  "Zone enter Ball (Default)", "Zone exit Ball (Default)"}));
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);  // resting on the ground, synced back
  EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

// A world whose bodies all sleep is not stepped; whatever changes without a move must still reach it.
TEST_F(PhysicsWorldTest, WorldAtRestStillTakesChangesMadeWithoutAMove) {
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, Layers::Ground);  // top at y 0
  auto* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  auto* rb = crate->AddComponent<Rigidbody>();
  Box("Post", {3, 0.5f, 3}, {1, 1, 1})->AddComponent<Rigidbody>()->isKinematic = true;
  auto* zone = Box("Zone", {0, 0.5f, 3}, {1, 0.5f, 1}, Layers::Default, true);  // clear of the ground
  zone->AddComponent<TriggerProbe>();
  auto* loose = Box("Loose", {0, 0.5f, -3}, {1, 1, 1});
  world.StepSeconds(4);
  ASSERT_TRUE(rb->IsSleeping());
  ASSERT_TRUE(Triggers().empty());

  // A size written while nothing moves.
  loose->GetComponent<BoxCollider>()->size = {1, 3, 1};
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 10, -3}, Vector3::down()), hit, 100));
  EXPECT_NEAR(hit.point.y, 2, 5e-3f);

  // A trigger grown over the standing post reports it; turned into a solid box, it reports the exit.
  zone->GetComponent<BoxCollider>()->size = {7, 0.5f, 1};
  Steps(1);
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"Zone enter Post (Default)"}));
  zone->GetComponent<BoxCollider>()->isTrigger = false;
  Steps(1);
  EXPECT_EQ(Triggers(), (std::vector<std::string>{"Zone exit Post (Default)"}));

  // A collider parented to the crate becomes part of it.
  loose->transform()->SetParent(crate->transform());
  Steps(1);
  ASSERT_TRUE(Physics::Raycast(Ray({0, 10, -3}, Vector3::down()), hit, 100));
  EXPECT_EQ(hit.rigidbody(), rb);

  // A new mass applies to the next push.
  rb->mass = 4;
  Steps(1);
  rb->AddForce({8, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-3f);
}

// Moving an object with no physics of its own moves the colliders under it, also after a collider changed
// parents; an object with no physics under it moves nothing.
TEST_F(PhysicsWorldTest, MovingAnAncestorWithoutPhysicsMovesTheCollidersBelow) {
  auto* rack = world.CreateObject("Rack");
  auto* cart = world.CreateObject("Cart");
  auto* shelf = Box("Shelf", {0, 1, 0}, {1, 0.2f, 1}, Layers::Default, false, rack->transform());
  auto topAt = [](float x) {
    RaycastHit hit;
    return Physics::Raycast(Ray({x, 10, 0}, Vector3::down()), hit, 100) ? hit.point.y : -1.f;
  };
  Steps(3);
  ASSERT_NEAR(topAt(0), 1.1f, 1e-3f);

  rack->transform()->SetPosition({0, 2, 0});
  Steps(1);
  EXPECT_NEAR(topAt(0), 3.1f, 1e-3f);

  shelf->transform()->SetParent(cart->transform());
  Steps(2);
  rack->transform()->SetPosition({0, 5, 0});  // nothing under it now
  cart->transform()->SetPosition({4, 0, 0});
  Steps(1);
  EXPECT_EQ(topAt(0), -1.f);
  EXPECT_NEAR(topAt(4), 3.1f, 1e-3f);
}

// A tap flings the chain prop with an impulse of nothing: that must not wake it.
TEST_F(PhysicsWorldTest, ZeroForceOrTorqueLeavesASleepingBodyAsleep) {
  Box("Ground", {0, -0.5f, 0}, {10, 1, 10}, Layers::Ground);
  auto* rb = Box("Crate", {0, 0.5f, 0}, {1, 1, 1})->AddComponent<Rigidbody>();
  world.StepSeconds(4);
  ASSERT_TRUE(rb->IsSleeping());
  for (ForceMode mode : {ForceMode::Force, ForceMode::Impulse}) {
    rb->AddForce({}, mode);
    rb->AddTorque({}, mode);
  }
  Steps(2);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddTorque({0, 0.1f, 0}, ForceMode::Impulse);
  EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsWorldTest, ForcesAndImpulsesChangeVelocityByTheirModes) {
  struct Case {
    ForceMode mode;
    float expected;  // x velocity after one step of a 2 kg body pushed with 10 on x
  } cases[] = {
      {ForceMode::Force, 10.f / 2 * 0.02f},
      {ForceMode::Acceleration, 10.f * 0.02f},
      {ForceMode::Impulse, 10.f / 2},
      {ForceMode::VelocityChange, 10.f},
  };
  for (auto& c : cases) {
    auto* obj = world.CreateObject("Body");
    obj->AddComponent<BoxCollider>();
    auto* rb = obj->AddComponent<Rigidbody>();
    rb->mass = 2;
    rb->useGravity = false;
    rb->AddForce({10, 0, 0}, c.mode);
    if (c.mode == ForceMode::Impulse || c.mode == ForceMode::VelocityChange) {
      EXPECT_NEAR(rb->velocity().x, c.expected, 1e-5f) << "at once, mode " << EnumName(c.mode);
    }
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << EnumName(c.mode);
    EXPECT_NEAR(obj->transform()->position().x, c.expected * 0.02f, 1e-4f) << EnumName(c.mode);
    Steps(1);  // a force lasts one step only
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << EnumName(c.mode);
    world.Destroy(obj);
    world.Step();
  }

  // Drag slows a body by 1 / (1 + drag * dt) per step.
  auto* obj = world.CreateObject("Dragged");
  auto* rb = obj->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->drag = 2;
  rb->SetVelocity({1, 0, 0});
  Steps(50);
  EXPECT_NEAR(rb->velocity().x, std::pow(1 / (1 + 2 * 0.02f), 50.f), 2e-3f);
}

TEST_F(PhysicsWorldTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
  auto* obj = world.CreateObject("Car");
  obj->AddComponent<BoxCollider>();
  auto* rb = obj->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({0, 0, 5});
  Steps(5);
  EXPECT_NEAR(obj->transform()->position().z, 0.5f, 1e-3f);

  obj->transform()->SetPositionAndRotation({10, 0, 8}, Quaternion::AngleAxis(90, Vector3::up()));
  EXPECT_NEAR(rb->position().x, 0, 1e-3f);  // the simulation sees the move at the next step
  Steps(1);
  EXPECT_NEAR(rb->position().x, 10, 1e-3f);
  EXPECT_NEAR(obj->transform()->position().z, 8 + 5 * 0.02f, 1e-3f);
  EXPECT_NEAR(rb->velocity().z, 5, 1e-3f);
  EXPECT_NEAR(std::abs(Vector3::Dot(obj->transform()->forward(), Vector3::right())), 1, 1e-4f);

  // A kinematic body stays where its transform puts it.
  rb->isKinematic = true;
  obj->transform()->SetPosition({0, 3, 0});
  Steps(10);
  EXPECT_NEAR(obj->transform()->position().y, 3, 1e-5f);
  EXPECT_NEAR(rb->position().y, 3, 1e-5f);
}

TEST_F(PhysicsWorldTest, BodyTurnsAboutTheCentreOfItsColliders) {
  // The only collider sits 2 to the right of the body's origin: that is where its centre of mass is.
  auto* obj = world.CreateObject("Arm");
  obj->transform()->SetPosition({0, 5, 0});
  Box("Weight", {2, 5, 0}, {1, 1, 1}, Layers::Default, false, obj->transform());
  auto* rb = obj->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->angularDrag = 0;
  Steps(5);
  EXPECT_NEAR(Vector3::Distance(obj->transform()->position(), {0, 5, 0}), 0, 1e-4f);  // at rest, in place
  EXPECT_NEAR(Vector3::Distance(rb->worldCenterOfMass(), {2, 5, 0}), 0, 1e-4f);

  rb->SetAngularVelocity({0, 3.14159265f, 0});  // half a turn a second
  Steps(50);
  EXPECT_NEAR(Vector3::Distance(obj->transform()->position(), {4, 5, 0}), 0, 0.02f);
  EXPECT_NEAR(Vector3::Distance(world.Find("Weight")->transform()->position(), {2, 5, 0}), 0, 0.02f);
}

TEST_F(PhysicsWorldTest, RaycastSeesScaledOffsetShapesAndFiltersByLayer) {
  // Rays come down from y 10 onto shapes standing on the ground plane.
  auto* box = Box("Box", {0, 0, 0}, {1, 1, 1}, Layers::Default);
  box->transform()->SetLocalScale({2, 3, 2});  // top at 1.5
  auto* ball = world.CreateObject("Ball");
  ball->transform()->SetPosition({5, 0, 0});
  auto* sphere = ball->AddComponent<SphereCollider>();
  sphere->center = {0, 1, 0};
  sphere->radius = 0.5f;
  ball->transform()->SetLocalScale({1, 2, 1});  // radius 1 around y 2: top at 3
  auto* pole = world.CreateObject("Pole");
  pole->transform()->SetPosition({10, 0, 0});
  auto* capsule = pole->AddComponent<CapsuleCollider>();
  capsule->height = 4;
  capsule->radius = 0.5f;
  capsule->direction = 2;  // lying along z: top at 0.5
  Box("Door", {15, 0, 0}, {1, 1, 1}, Layers::Door);
  // A door that is part of a rigidbody: its own layer counts, not the body's.
  auto* car = Box("Car", {20, 0, 0}, {1, 1, 1}, Layers::Vehicle);
  car->AddComponent<Rigidbody>()->isKinematic = true;
  Box("CarDoor", {20, 0, 0}, {2, 2, 2}, Layers::Door, false, car->transform());

  struct Case {
    float x;
    int mask;
    const char* hit;  // null: nothing
    float top;
  } cases[] = {
      {0, Physics::DefaultRaycastLayers, "Box", 1.5f},
      {5, Physics::DefaultRaycastLayers, "Ball", 3},
      {10, Physics::DefaultRaycastLayers, "Pole", 0.5f},
      {15, Physics::DefaultRaycastLayers, "Door", 0.5f},
      {15, ~(1 << Layers::Door), nullptr, 0},
      {20, Physics::DefaultRaycastLayers, "CarDoor", 1},
      {20, ~(1 << Layers::Door), "Car", 0.5f},
      {25, Physics::AllLayers, nullptr, 0},
  };
  for (auto& c : cases) {
    RaycastHit hit;
    bool found = Physics::Raycast(Ray({c.x, 10, 0}, Vector3::down()), hit, 100, c.mask);
    ASSERT_EQ(found, c.hit != nullptr) << "x " << c.x;
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject()->name(), c.hit) << "x " << c.x;
    EXPECT_NEAR(hit.point.y, c.top, 5e-3f) << c.hit;
    EXPECT_NEAR(hit.distance, 10 - c.top, 5e-3f) << c.hit;
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f) << c.hit;
  }
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Ray({0, 10, 0}, Vector3::down()), hit, 5));  // too short
  ASSERT_TRUE(Physics::Raycast(Ray({20, 10, 0}, Vector3::down()), hit));
  EXPECT_EQ(hit.rigidbody(), car->GetComponent<Rigidbody>());
}

TEST_F(PhysicsWorldTest, BodiesLiveInTheirSceneWorldAndFollowDontDestroyOnLoad) {
  const char* scene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground",
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Crate", "position": [0, 3, 0],
     "components": [{"type": "BoxCollider", "center": [0, 0, 0], "size": [1, 1, 1]},
                    {"type": "Rigidbody", "mass": 4, "drag": 0, "angularDrag": 0.05, "useGravity": true,
                     "isKinematic": false}]},
    {"name": "Keeper", "position": [50, 10, 0],
     "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody", "useGravity": false}]}
  ]})";
  world.LoadSceneFromJson("One", scene, "One.json");
  auto& physics = world.System<PhysicsWorld>();
  auto* crate = world.Find("Crate")->GetComponent<Rigidbody>();
  auto* keeper = world.Find("Keeper")->GetComponent<Rigidbody>();
  EXPECT_EQ(crate->mass, 4);
  world.StepSeconds(2);
  EXPECT_NEAR(world.Find("Crate")->transform()->position().y, 0.5f, 0.03f);
  EXPECT_EQ(physics.SceneOf(*crate), world.activeScene());
  EXPECT_EQ(physics.spaceCount(), 1u);

  keeper->SetVelocity({1, 0, 0});
  world.DontDestroyOnLoad(keeper->gameObject());
  world.LoadSceneFromJson("Two", R"({"objects": [{"name": "Empty"}]})", "Two.json");
  EXPECT_EQ(physics.SceneOf(*keeper), 0);
  EXPECT_EQ(physics.spaceCount(), 1u);  // scene One's world is gone, the persistent one is left
  float x = keeper->transform()->position().x;
  Steps(10);
  EXPECT_NEAR(keeper->transform()->position().x, x + 0.2f, 1e-3f);  // kept its velocity across the move
  EXPECT_NEAR(keeper->transform()->position().y, 10, 1e-4f);
}

TEST_F(PhysicsWorldTest, CapsuleWithAnUnknownDirectionIsReported) {
  LogCapture log;
  world.LoadSceneFromJson(
      "Odd", R"({"objects": [{"name": "Odd", "components": [{"type": "CapsuleCollider", "direction": 7}]}]})",
      "Odd.json");
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "CapsuleCollider on 'Odd': direction 7 is not 0 (X), 1 (Y) or 2 (Z); using Y"));
}

}  // namespace
}  // namespace freeride
