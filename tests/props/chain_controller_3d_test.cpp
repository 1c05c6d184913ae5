/*
 * Runs the two chain builders in a stepped world and checks what they build and how the
 * controller's chain answers the mouse. A builder reads its template and link count when it first
 * steps, so a test sets the fields, steps, then walks the links with their bodies and joints. In
 * the drag tests a press and a release take one step each, and the top link's velocity shows the
 * impulse it got. Log lines above Info collect in one list, which tests search for build errors or
 * expect to be empty.
 */
#include "props/chain_controller_3d.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/device/screen.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/input/input.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/registration.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/camera.h"
#include "props/chain_generator_3d.h"
#include "props/chain_link.h"
#include "props/registration.h"

namespace freeride {
namespace {

class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPhysicsComponents(*ComponentRegistry::Instance());
    RegisterPropsComponents(*ComponentRegistry::Instance());
    // The text is copied into a string because the view need not outlive the call.
    sink_ = Log::AddSink([this](LogLevel level, std::string_view m) {
      if (level != LogLevel::Info) problems.emplace_back(m);
    });
  }
  // The sink captured this fixture, so it has to be removed before the fixture is destroyed.
  void TearDown() override { Log::RemoveSink(sink_); }

  // The World the case runs in: the fixture's, or a fresh one a table case made current.
  static World& W() { return World::Get(); }

  // The link template as scenes author it: switched off, waiting to be copied.
  GameObject* LinkTemplate() {
    auto* link = W().CreateObject("Link");
    // Being off also keeps the template out of Links(), which takes active objects only, so the
    // count there is of copies that were switched on.
    link->SetActive(false);
    auto* capsule = link->AddComponent<CapsuleCollider>();
    capsule->radius = 0.05f;
    capsule->height = 0.3f;
    link->AddComponent<Rigidbody>();
    link->AddComponent<ChainLink>();
    return link;
  }
  // Nothing is built here: the builder waits for the next W().Step(), and until then a test can
  // still change its link count, spacing or force. The optional body is kinematic, so it stays in
  // place while the first link hangs from it.
  template <class Builder>
  Builder* Chain(Vector3 position, Quaternion rotation = Quaternion::identity(), bool ownBody = false) {
    auto* obj = W().CreateObject("Chain");
    obj->transform()->SetPositionAndRotation(position, rotation);
    if (ownBody) obj->AddComponent<Rigidbody>()->isKinematic = true;
    auto* builder = obj->AddComponent<Builder>();
    builder->linkTemplate = LinkTemplate();
    return builder;
  }
  // Links in the order they were built.
  std::vector<GameObject*> Links() {
    std::vector<GameObject*> out;
    for (auto* obj : W().objects())
      if (obj && obj->activeSelf() && obj->GetComponent<ChainLink>()) out.push_back(obj);
    return out;
  }
  // Looking straight down from 10 m: pixel (500 + 100 x, 500 + 100 z) sees ground point (x, 0, z).
  void TopDownCamera() {
    auto* obj = W().CreateObject("Main Camera");
    obj->transform()->SetPositionAndRotation({0, 10, 0}, Quaternion::Euler(90, 0, 0));
    auto* camera = obj->AddComponent<Camera>();
    camera->isMain = true;
    camera->orthographic = true;
    // Half the view's height: 10 m fill 1000 pixels, so a metre is 100 pixels and the middle pixel
    // (500, 500) looks at the origin.
    camera->orthographicSize = 5;
    Screen::SetSize(1000, 1000);
  }
  void Press(Vector2 pixel) {
    // The position is set before the step, so the frame that sees the button go down also sees
    // where.
    Input::SetMousePosition(pixel);
    Input::PressMouse(0);
    W().Step();
  }
  void Release(Vector2 pixel) {
    Input::SetMousePosition(pixel);
    Input::ReleaseMouse(0);
    W().Step();
  }

  // Made current for the test, but a table case's own World takes its place, so helpers must go
  // through W() and not this member.
  World world;
  std::vector<std::string> problems;

 private:
  int sink_ = 0;
};

// A NaN in either vector fails as well, since no comparison with it holds.
void ExpectNear(Vector3 a, Vector3 b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(ChainTest, ControllerHangsItsLinksUnderItselfAlongItsDownAxis) {
  struct Case {
    Quaternion rotation;
    bool ownBody;
    // A quarter turn about z takes the down axis (0, -1, 0) to (1, 0, 0), so this chain is laid
    // out sideways.
    Vector3 down;
  } cases[] = {
      {Quaternion::identity(), false, {0, -1, 0}},
      {Quaternion::Euler(0, 0, 90), true, {1, 0, 0}},  // tipped over: the chain follows its own down
  };
  for (auto& c : cases) {
    World fresh;
    const Vector3 top{1, 6, -2};
    auto* chain = Chain<ChainController3D>(top, c.rotation, c.ownBody);
    W().Step();  // starts; no physics step has run yet

    std::vector<GameObject*> links = Links();
    ASSERT_EQ(links.size(), 15u);
    // Carries the body the next joint must connect to. It starts as the chain's own body, or null,
    // in which case the first link hangs from the world.
    Rigidbody* previous = chain->gameObject()->GetComponent<Rigidbody>();  // null without a body
    for (size_t i = 0; i < links.size(); ++i) {
      std::string what = "link " + std::to_string(i) + (c.ownBody ? " (own body)" : "");
      Transform* t = links[i]->transform();
      // Link 0 sits on the chain itself and each further one 0.3 m along, so the last of the 15 is
      // 14 * 0.3 = 4.2 m away.
      ExpectNear(t->position(), top + c.down * (0.3f * static_cast<float>(i)), 1e-5f, what);
      // World rotation: links stay upright even as children of a chain that is tipped over.
      EXPECT_EQ(t->rotation(), Quaternion::identity()) << what;
      EXPECT_EQ(t->parent(), chain->transform()) << what;
      EXPECT_TRUE(links[i]->activeInHierarchy()) << what;

      auto* body = links[i]->GetComponent<Rigidbody>();
      // LinkTemplate() sets neither mass nor drag, so both values have to come from the build.
      EXPECT_FLOAT_EQ(body->mass, 0.2f) << what;
      EXPECT_FLOAT_EQ(body->drag, 0.05f) << what;
      EXPECT_EQ(links[i]->GetComponent<ChainLink>()->rb.get(), body) << what;

      auto* joint = links[i]->GetComponent<CharacterJoint>();
      ASSERT_NE(joint, nullptr) << what;
      EXPECT_EQ(joint->connectedBody->get(), previous) << what;
      // One limit serves all four, the low twist included; the generator's links take -45 there
      // and leave their swing limits alone.
      const SoftJointLimit limit{45, 0, 0};
      EXPECT_EQ(joint->lowTwistLimit, limit) << what;
      EXPECT_EQ(joint->highTwistLimit, limit) << what;
      EXPECT_EQ(joint->swing1Limit, limit) << what;
      EXPECT_EQ(joint->swing2Limit, limit) << what;
      previous = body;
    }
    ExpectNear(links.back()->transform()->position(), top + c.down * 4.2f, 1e-5f, "the last link");
    // The controller keeps the first link's body, the one a release flings, while the generator
    // keeps its last.
    EXPECT_EQ(chain->topLink.get(), links.front()->GetComponent<Rigidbody>());
    EXPECT_FALSE(W().Find("Link", true)->activeSelf());  // the template itself stays off
  }
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ChainTest, GeneratorHangsLinksAtTheTopLevelWithTheirSwingAboutWorldRight) {
  const Vector3 top{-3, 5, 8};
  auto* generator = Chain<ChainGenerator3D>(top);
  // Set after the component is added but before the step that builds, so these replace the
  // defaults.
  generator->linkCount = 4;
  generator->linkSpacing = 0.5f;
  W().Step();

  std::vector<GameObject*> links = Links();
  ASSERT_EQ(links.size(), 4u);
  Rigidbody* previous = nullptr;  // the generator has no body: the first link hangs from the world
  for (size_t i = 0; i < links.size(); ++i) {
    std::string what = "link " + std::to_string(i);
    ExpectNear(links[i]->transform()->position(), top + Vector3::down() * (0.5f * static_cast<float>(i)),
               1e-5f, what);
    // Unlike the controller's links, these are not children of the builder, so moving or removing
    // its object does not carry them along through the hierarchy.
    EXPECT_EQ(links[i]->transform()->parent(), nullptr) << what;
    EXPECT_FLOAT_EQ(links[i]->GetComponent<Rigidbody>()->mass, 0.2f) << what;
    auto* joint = links[i]->GetComponent<CharacterJoint>();
    ASSERT_NE(joint, nullptr) << what;
    EXPECT_EQ(joint->connectedBody->get(), previous) << what;
    // World right, given outright to each joint.
    EXPECT_EQ(joint->swingAxis, Vector3(1, 0, 0)) << what;
    EXPECT_EQ(joint->lowTwistLimit, (SoftJointLimit{-45, 0, 0})) << what;
    EXPECT_EQ(joint->highTwistLimit, (SoftJointLimit{45, 0, 0})) << what;
    EXPECT_EQ(joint->swing1Limit, CharacterJoint().swing1Limit) << what;  // left as a new joint has them
    EXPECT_EQ(joint->swing2Limit, CharacterJoint().swing2Limit) << what;
    previous = links[i]->GetComponent<Rigidbody>();
  }
  EXPECT_EQ(generator->lastLink.get(), previous);
}

TEST_F(ChainTest, ScenesAuthorTheChainsFields) {
  // Both chains name the same switched-off template, so building one must leave it usable for the
  // other.
  W().LoadSceneFromJson("Props", R"({"objects": [
    {"name": "ChainLink", "active": false, "components": [
      {"type": "CapsuleCollider", "radius": 0.05, "height": 0.3}, {"type": "Rigidbody"}, {"type": "ChainLink"}]},
    {"name": "Chain", "position": [0, 4, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true},
      {"type": "ChainController3D", "linkTemplate": "ChainLink", "linkCount": 3, "linkSpacing": 0.25,
       "forceMultiplier": 4}]},
    {"name": "ChainB", "position": [2, 4, 0], "components": [
      {"type": "ChainGenerator3D", "linkTemplate": "ChainLink", "linkCount": 2, "linkSpacing": 0.4}]}]})",
                        "Props.json");
  W().Step();
  auto* chain = W().Find("Chain")->GetComponent<ChainController3D>();
  EXPECT_FLOAT_EQ(chain->forceMultiplier, 4);
  EXPECT_EQ(chain->transform()->childCount(), 3);
  // The third link is two spacings down: 4 - 2 * 0.25 = 3.5. ChainB's second and last link is one
  // down: 4 - 0.4 = 3.6.
  EXPECT_NEAR(chain->transform()->GetChild(2)->position().y, 3.5f, 1e-5f);
  EXPECT_EQ(
      chain->transform()->GetChild(0)->gameObject()->GetComponent<CharacterJoint>()->connectedBody->get(),
      chain->gameObject()->GetComponent<Rigidbody>());
  auto* lastB = W().Find("ChainB")->GetComponent<ChainGenerator3D>()->lastLink.get();
  ASSERT_NE(lastB, nullptr);
  EXPECT_NEAR(lastB->transform()->position().y, 3.6f, 1e-5f);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ChainTest, AChainWithoutUsableLinksIsNotBuiltAndSaysWhy) {
  struct Case {
    const char* what;
    bool generator;
    // Only a part of the logged line, looked up with find, so the wording around it may change.
    std::string expected;  // in the error line
    int links = 15;
  } cases[] = {
      {"no template", false, "has no link template"},
      {"no template", true, "has no link template"},
      {"no body", false, "has no Rigidbody"},
      {"itself", false, "holds a chain builder"},
      {"itself", true, "holds a chain builder"},
      // Ten thousand links took twenty seconds to build, and a signal waited for them.
      {"no body", false, "10000 links is out of range (0 to 1000)", 10000},
      {"no body", true, "1001 links is out of range (0 to 1000)", 1001},
      {"no body", true, "-1 links is out of range (0 to 1000)", -1},
  };
  for (auto& c : cases) {
    World fresh;
    // The fixture's sink serves all cases, and the count below must cover this case alone.
    problems.clear();
    auto* obj = W().CreateObject("Chain");
    obj->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* linkTemplate = nullptr;
    if (std::string(c.what) == "no body") {
      linkTemplate = W().CreateObject("Link");
      linkTemplate->SetActive(false);
      // With a body on the template the link count is the only thing left to refuse. 1001 and -1
      // are the first values outside either end of the range.
      if (c.links != 15) linkTemplate->AddComponent<Rigidbody>();  // a usable template, too many links
    } else if (std::string(c.what) == "itself") {
      // The template is the chain's own object, so a copy of it would hold a builder too.
      linkTemplate = obj;
    }
    if (c.generator) {
      auto* chain = obj->AddComponent<ChainGenerator3D>();
      chain->linkTemplate = linkTemplate;
      chain->linkCount = c.links;
    } else {
      auto* chain = obj->AddComponent<ChainController3D>();
      chain->linkTemplate = linkTemplate;
      chain->linkCount = c.links;
    }
    // Two frames, so that a builder which tried again on each frame would log its error twice and
    // fail the count.
    W().StepFrames(2);
    // Just the chain and its separate template, if it has one: a refused build leaves no links
    // behind, not even a few.
    EXPECT_EQ(W().objects().size(), linkTemplate && linkTemplate != obj ? 2u : 1u) << c.what;
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
  }
}

TEST_F(ChainTest, ReleaseFlingsTheTopLinkOppositeToTheDrag) {
  TopDownCamera();
  auto* chain = Chain<ChainController3D>({0, 5, 0});
  chain->forceMultiplier = 2;
  W().Step();
  // The press is nowhere near the chain: anywhere on the screen will do.
  Press({700, 500});  // ground point (2, 0, 0)
  EXPECT_TRUE(chain->dragging);
  ExpectNear(chain->dragStart, {2, 0, 0}, 1e-4f, "drag start");
  Release({500, 600});  // ground point (0, 0, 1)
  EXPECT_FALSE(chain->dragging);
  // The top link hangs still from the world until the fling: all its speed is the impulse's.
  ExpectNear(chain->topLink->velocity() * ChainLink::kMass, {4, 0, -2}, 1e-3f, "impulse");
}

TEST_F(ChainTest, LongOrHardDragsFlingNoFurtherThanTheirLimits) {
  const float most = ChainController3D::kMaxFlingSpeed;
  struct Case {
    const char* what;
    bool level;  // a camera looking level from head height, else the top-down one
    Vector2 from, to;
    float forceMultiplier;
    Vector3 velocity;  // of the top link just after the release
  } cases[] = {
      // 12 m of ground dragged across counts as 5 m: 5 N s on a 0.2 kg link.
      {"a long drag", false, {100, 500}, {900, 500}, 1, {-25, 0, 0}},
      // 2.2 m at 10 N s a metre would be 110 m/s.
      {"a hard drag", false, {700, 500}, {500, 600}, 10, Vector3{2, 0, -1}.normalized() * most},
      // The press's ray meets the ground some 150 km ahead: at 10 N s a metre, millions of m/s.
      {"a press just below the horizon", true, {500, 499.99f}, {500, 300}, 10, {0, 0, most}},
      {"a release just below the horizon", true, {500, 300}, {500, 499.99f}, 10, {0, 0, -most}},
  };
  // Two limits act in turn. The long drag runs from x = -4 to x = 4, counts as 5 m and becomes 5 /
  // 0.2 = 25 m/s toward -x. The others would pass kMaxFlingSpeed, so they keep their direction and
  // get exactly that speed. For the level camera the far point lies ahead on +z: pressing there
  // flings toward +z, releasing there toward -z.
  for (auto& c : cases) {
    World fresh;
    if (c.level) {
      auto* obj = W().CreateObject("Main Camera");
      // At head height and unrotated, the horizon is the screen's middle row, 500, and row 499.99
      // looks a hair below it.
      obj->transform()->SetPosition({0, 1.7f, -10});
      obj->AddComponent<Camera>()->isMain = true;
      Screen::SetSize(1000, 1000);
    } else {
      TopDownCamera();
    }
    auto* chain = Chain<ChainController3D>({0, 5, 0});
    chain->forceMultiplier = c.forceMultiplier;
    W().Step();
    Press(c.from);
    Release(c.to);
    ExpectNear(chain->topLink->velocity(), c.velocity, 1e-2f, c.what);
  }
}

TEST_F(ChainTest, ReleasesThatFollowNoSeenPressOrMeasureNothingPushNothing) {
  enum class Eye { None, TopDown, Grazing };
  struct Case {
    const char* what;
    Eye camera;
    int links;
    bool pressUnseen;  // the controller was switched off when the button went down
  } cases[] = {
      {"the press came while the controller was off", Eye::TopDown, 15, true},
      {"no main camera to measure with", Eye::None, 15, false},
      {"a camera whose rays meet the ground beyond float range", Eye::Grazing, 15, false},
      {"no links to push", Eye::TopDown, 0, false},
  };
  for (auto& c : cases) {
    World fresh;
    problems.clear();
    if (c.camera == Eye::TopDown) TopDownCamera();
    if (c.camera == Eye::Grazing) {
      auto* obj = W().CreateObject("Main Camera");
      // So small a tilt puts the ground point some 1e41 m away, past the largest float of about
      // 3.4e38, so the measured point cannot be finite.
      obj->transform()->SetPositionAndRotation({0, 10, 0}, Quaternion::Euler(1e-39f, 0, 0));
      obj->AddComponent<Camera>();
    }
    auto* chain = Chain<ChainController3D>({0, 5, 0});
    // 0 is within the allowed range, so an empty chain builds without an error and leaves topLink
    // null.
    chain->linkCount = c.links;
    W().Step();
    EXPECT_EQ(Links().size(), static_cast<size_t>(c.links)) << c.what;
    // Off during the press and on again before the release, so the controller sees a button go up
    // that it never saw go down.
    if (c.pressUnseen) chain->SetEnabled(false);
    Press({960, 540});
    chain->SetEnabled(true);
    // Under the top-down camera this is a real drag, from (4.6, 0, 0.4) to (4.8, 0, 0), so
    // stillness here does not come from a drag of no length.
    Release({980, 500});
    EXPECT_FALSE(chain->dragging) << c.what;
    if (auto* top = chain->topLink.get()) {
      EXPECT_LT(top->velocity().magnitude(), 1e-3f) << c.what;  // NaN fails too
    }
    // Unlike a refused build, a release that cannot be used is ignored without a log line.
    EXPECT_TRUE(problems.empty()) << c.what << ": " << problems.front();
  }
}

TEST_F(ChainTest, PointerMeetsTheGroundAheadOrBehindAndParallelRaysStayAtTheirOrigin) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* what;
    Vector3 origin, direction;  // taken as given, not normalised
    Vector3 expected;
  } cases[] = {
      {"down onto the ground", {1, 4, 2}, {0, -0.8f, 0.6f}, {1, 0, 5}},
      {"the ground behind the ray", {0, 5, 0}, {0.6f, 0.8f, 0}, {-3.75f, 0, 0}},
      {"from below the ground", {0, -2, 0}, {0, 1, 0}, {0, 0, 0}},
      {"parallel", {3, 1.5f, -1}, {0, 0, 1}, {3, 1.5f, -1}},
      {"all but parallel", {0, 1, 0}, {1, 4 * tiny, 0}, {0, 1, 0}},
      {"just steep enough", {0, 32 * tiny, 0}, {1, -16 * tiny, 0}, {2, 0, 0}},
  };
  // The point is origin + direction * t with t = -origin.y / direction.y, and t may be negative.
  // From height 4 falling 0.8, t is 5 and z becomes 2 + 5 * 0.6 = 5; from height 5 rising 0.8, t
  // is -6.25 and x is -3.75. Dividing 1 by 4 * tiny would overflow, so the origin comes back,
  // while 32 * tiny over 16 * tiny is a plain 2. The last two cases need denormal floats that are
  // not flushed to zero.
  for (auto& c : cases) {
    Ray ray;
    ray.origin = c.origin;
    ray.direction = c.direction;
    ExpectNear(ChainController3D::GroundPoint(ray), c.expected, 1e-5f, c.what);
  }

  // Through the main camera: looking level at the middle of the screen, the point is the ray's start.
  auto* obj = W().CreateObject("Main Camera");
  obj->transform()->SetPosition({0, 1.7f, 0});
  auto* camera = obj->AddComponent<Camera>();
  // The pointer's ray starts on the near plane, 0.5 m ahead of the camera, and as it runs level
  // that start is the answer.
  camera->nearClipPlane = 0.5f;
  Input::SetMousePosition({960, 540});
  // The world is not stepped after this, so the missing template is never reported; measuring the
  // pointer needs no built chain.
  auto* chain = W().CreateObject("Chain")->AddComponent<ChainController3D>();
  ASSERT_TRUE(chain->GetMouseWorldPosition().has_value());
  ExpectNear(*chain->GetMouseWorldPosition(), {0, 1.7f, 0.5f}, 1e-5f, "level camera");
}

}  // namespace
}  // namespace freeride
