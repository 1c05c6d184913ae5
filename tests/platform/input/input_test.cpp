#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/log.h"
#include "platform/input/cross_platform_input_manager.h"

namespace freeride {
namespace {

// Samples the mouse in Update, where game code reads it.
class MouseSampler : public Component {
 public:
  std::vector<std::string> frames;
  void Update() override {
    frames.push_back(std::string(Input::GetMouseButtonDown(0) ? "D" : "-") +
                     (Input::GetMouseButton(0) ? "H" : "-") + (Input::GetMouseButtonUp(0) ? "U" : "-"));
  }
  static void Describe(TypeTable<MouseSampler>&) {}
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { ComponentRegistry::Instance()->Register<MouseSampler>("InputTestMouseSampler"); }
  World world;
};

TEST_F(InputTest, MouseDownAndUpHoldForTheOneFrameInWhichTheyHappened) {
  auto* sampler = world.CreateObject("Sampler")->AddComponent<MouseSampler>();
  world.Step();
  Input::SetMousePosition({640, 360});
  Input::PressMouse(0);
  Input::PressMouse(0);  // already held: not a second press
  world.StepFrames(2);
  Input::ReleaseMouse(0);
  world.StepFrames(2);
  Input::PressMouse(0);  // pressed and released between two frames: both seen, never held
  Input::ReleaseMouse(0);
  world.Step();
  EXPECT_EQ(sampler->frames, (std::vector<std::string>{"---", "DH-", "-H-", "--U", "---", "D-U"}));
  EXPECT_EQ(Input::mousePosition(), (Vector3{640, 360, 0}));

  LogCapture log;
  Input::PressMouse(7);
  EXPECT_FALSE(Input::GetMouseButton(7));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Input: there is no mouse button 7"));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesFrameByFrame) {
  Input::BeginTouch(2, {100, 100});
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Input::MoveTouch(2, {110, 90});  // same frame: still began, at the new place
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{110, 90}));
  world.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::MoveTouch(2, {130, 95});
  Input::MoveTouch(2, {140, 100});
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.deltaPosition, (Vector2{30, 10}));
  EXPECT_EQ(t.fingerId, 2);
  Input::BeginTouch(5, {900, 900});
  Input::EndTouch(2);
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  world.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 5);

  LogCapture log;
  Touch none = Input::GetTouch(3);
  EXPECT_EQ(none.fingerId, -1);
  EXPECT_TRUE(log.ContainsText("out of range"));
}

TEST_F(InputTest, VirtualAxesAreSharedByNameWithinAWorld) {
  EXPECT_FALSE(CrossPlatformInputManager::AxisExists("Mouse X"));
  EXPECT_EQ(CrossPlatformInputManager::GetAxis("Mouse X"), 0);

  auto first = std::make_shared<VirtualAxis>("Mouse X", true);
  EXPECT_EQ(CrossPlatformInputManager::RegisterVirtualAxis(first), first);
  // A second user finds the axis by name and writes the same one.
  ASSERT_TRUE(CrossPlatformInputManager::AxisExists("Mouse X"));
  auto second = CrossPlatformInputManager::VirtualAxisReference("Mouse X");
  EXPECT_EQ(second, first);
  second->Update(12);
  EXPECT_EQ(CrossPlatformInputManager::GetAxis("Mouse X"), 12);
  EXPECT_TRUE(first->matchWithInputManager());

  // Registering the name again keeps the first axis and hands it back.
  LogCapture log;
  auto duplicate = std::make_shared<VirtualAxis>("Mouse X");
  EXPECT_EQ(CrossPlatformInputManager::RegisterVirtualAxis(duplicate), first);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "There is already a virtual axis named Mouse X registered."));
  duplicate->Update(99);
  EXPECT_EQ(CrossPlatformInputManager::GetAxis("Mouse X"), 12);

  {
    World fresh;  // a new World (restart, another test) starts without axes
    EXPECT_FALSE(CrossPlatformInputManager::AxisExists("Mouse X"));
  }
  duplicate->Remove();  // not the registered one: nothing happens
  EXPECT_TRUE(CrossPlatformInputManager::AxisExists("Mouse X"));
  CrossPlatformInputManager::UnRegisterVirtualAxis("Mouse X");
  EXPECT_FALSE(CrossPlatformInputManager::AxisExists("Mouse X"));
  EXPECT_EQ(CrossPlatformInputManager::GetAxis("Mouse X"), 0);
  first->Update(3);  // a holder of an unregistered axis writes nothing anyone reads
  EXPECT_EQ(CrossPlatformInputManager::GetAxis("Mouse X"), 0);
}

// A phone held upright in each way the display turns reads upright on the screen, and a roll of the
// phone is the same roll on the screen whichever way it is held.
TEST(InputAccelerationTest, TheDevicesReadingTurnsWithTheDisplay) {
  const float c = std::cos(0.2f), s = std::sin(0.2f);
  struct Case {
    const char* what;
    Vector3 device;
    int turns;
    Vector3 screen;
  };
  const Case cases[] = {
      {"portrait", {0, 1, 0}, 0, {0, 1, 0}},
      {"landscape, right side up", {1, 0, 0}, 1, {0, 1, 0}},
      {"portrait upside down", {0, -1, 0}, 2, {0, 1, 0}},
      {"landscape, left side up", {-1, 0, 0}, 3, {0, 1, 0}},
      {"landscape, left side up, as -90 degrees", {-1, 0, 0}, -1, {0, 1, 0}},
      {"landscape, rolled clockwise", {c, s, 0.3f}, 1, {-s, c, 0.3f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Vector3 got = Input::DeviceToScreen(k.device, k.turns);
    EXPECT_NEAR(got.x, k.screen.x, 1e-6f);
    EXPECT_NEAR(got.y, k.screen.y, 1e-6f);
    EXPECT_NEAR(got.z, k.screen.z, 1e-6f);
  }
  World world;
  Input::SetAcceleration({NAN, 1, 0});  // a broken reading is none
  EXPECT_EQ(Input::acceleration(), Vector3::zero());
}

}  // namespace
}  // namespace freeride
