/*
 * Drives a touch pad that turns pointer drags into a pair of named virtual axes. The fixture
 * registers the component types and builds a full-screen pad; the tests then send presses, drags
 * and releases through the event system and read the result back from the shared input manager.
 * Those pointer calls act at once, so an axis can be checked right after a drag. World steps
 * matter where something runs per frame, such as starting the pad or turning the orbit camera by
 * the axis values.
 */
#include "props/move_camera2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/input/cross_platform_input_manager.h"
#include "platform/packages/character/orbit_camera.h"
#include "platform/packages/character/pointer_position_handler.h"
#include "platform/packages/character/registration.h"
#include "platform/physics/registration.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/registration.h"
#include "props/registration.h"

namespace freeride {
namespace {

float AxisX() {
  return CrossPlatformInputManager::GetAxis("Mouse X");
}
float AxisY() {
  return CrossPlatformInputManager::GetAxis("Mouse Y");
}

// Gathers each log message above Info level in problems, so a test can assert that a setup raised
// no warning or error. Component types are registered before a test creates or loads objects that
// use them.
class MoveCamera2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = *ComponentRegistry::Instance();
    RegisterUiComponents(r);
    RegisterPhysicsComponents(r);
    RegisterCharacterPackageComponents(r);
    RegisterPropsComponents(r);
    sink_ = Log::AddSink([this](LogLevel level, std::string_view m) {
      if (level != LogLevel::Info) problems.emplace_back(m);
    });
  }
  // The sink's lambda captures this fixture, so it has to be removed before the fixture is
  // destroyed; otherwise a later log message would write into a dead problems vector.
  void TearDown() override { Log::RemoveSink(sink_); }

  // A screen-covering touch area under its own canvas, started.
  MoveCamera2* TouchArea(const std::string& name = "TouchArea") {
    auto* canvas = world.CreateObject(name + "Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->SetStretch(true);
    auto* area = world.CreateObject(name, canvas->transform());
    area->AddComponent<RectTransform>()->SetStretch(true);
    auto* pad = area->AddComponent<MoveCamera2>();
    // One frame lets the new pad start before the caller sends it pointer events.
    world.Step();
    return pad;
  }
  EventSystem& events() { return *EventSystem::Instance(); }

  World world;
  std::vector<std::string> problems;

 private:
  int sink_ = 0;
};

// Each axis is the pixel step times its two factors. In the third case x is 12 * 2 * 1.5 = 36,
// while y is -5 * 0.25 * 4 = -5, where the factors cancel out.
TEST_F(MoveCamera2Test, AxesAreThePixelStepTimesBothSensitivities) {
  struct Case {
    float sensX, runX, sensY, runY;
    Vector2 step;
    float x, y;
  } cases[] = {
      {1, 1, 1, 1, {12, -5}, 12, -5},
      {0.5f, 2, 1, 1, {12, -5}, 12, -5},  // the two factors multiply
      {2, 1.5f, 0.25f, 4, {12, -5}, 36, -5},
      {1, 1, 3, 1, {0, 7}, 0, 21},
  };
  MoveCamera2* pad = TouchArea();
  for (auto& c : cases) {
    pad->_sensitivityX = c.sensX;
    pad->Sensitivity_X = c.runX;
    pad->_sensitivityY = c.sensY;
    pad->Sensitivity_Y = c.runY;
    Vector2 from{800, 400};
    events().PointerDown(from);
    events().Drag(from + c.step);
    EXPECT_FLOAT_EQ(AxisX(), c.x) << c.sensX << " x " << c.runX;
    EXPECT_FLOAT_EQ(AxisY(), c.y) << c.sensY << " x " << c.runY;
    // touchDirection keeps the raw pixel step; the sensitivities scale the axes alone.
    EXPECT_EQ(pad->touchDirection, c.step);
    // Releasing ends the gesture, so the next case starts with a fresh press at (800, 400) and its
    // step is not measured from this drag's end.
    events().PointerUp(from + c.step);
  }
}

TEST_F(MoveCamera2Test, ValuesHoldUntilTheNextDragOrTheRelease) {
  // The values hold, but the orbit camera turns by each step once: a finger held still stops it.
  auto* camera = world.CreateObject("Camera")->AddComponent<OrbitCamera>();
  camera->target = world.CreateObject("Target")->transform();
  camera->xSpeed = 0.5f;
  MoveCamera2* pad = TouchArea();
  float yaw0 = camera->yaw;

  events().PointerDown({100, 100});
  EXPECT_TRUE(pad->isPressed);
  events().Drag({110, 104});
  world.StepFrames(3);  // the finger stays put: no events, the values stay
  EXPECT_FLOAT_EQ(AxisX(), 10);
  EXPECT_FLOAT_EQ(AxisY(), 4);
  // Three frames passed while the axis read 10, yet the yaw moved by 10 * 0.5 = 5 degrees, not 15:
  // the camera takes a drag step once, not once per frame.
  EXPECT_NEAR(camera->yaw, yaw0 + 10 * 0.5f, 1e-3);

  // From (110, 104) to (108, 104) is a step of -2, where measuring from the press at x = 100 would
  // give 8.
  events().Drag({108, 104});  // the next step replaces them, measured from the last event
  EXPECT_FLOAT_EQ(AxisX(), -2);
  EXPECT_FLOAT_EQ(AxisY(), 0);

  events().PointerUp({108, 104});
  EXPECT_FALSE(pad->isPressed);
  EXPECT_EQ(pad->touchDirection, Vector2::zero());
  EXPECT_EQ(AxisX(), 0);
  EXPECT_EQ(AxisY(), 0);
  world.StepFrames(3);  // the step back before the release still counts; then nothing turns it
  // No frame ran between the -2 step and the release that zeroed the axis, and still the step is
  // counted: 10 - 2 = 8 pixels, or 4 degrees at this speed.
  EXPECT_NEAR(camera->yaw, yaw0 + 8 * 0.5f, 1e-3);
}

TEST_F(MoveCamera2Test, TheOrbitCameraTurnsByTheDragsLengthNotByItsFrames) {
  // About 0.2 degrees a pixel however the drag's events fall on frames: several in one, none in others.
  auto* camera = world.CreateObject("Camera")->AddComponent<OrbitCamera>();
  camera->target = world.CreateObject("Target")->transform();
  TouchArea();
  const float yaw0 = camera->yaw, pitch0 = camera->pitch;
  Vector2 at{100, 500};
  events().PointerDown(at);
  // The uneven spread covers frames with several drag events, whose steps must add up, and frames
  // with none, which must not repeat the last step.
  const int eventsPerFrame[] = {1, 3, 0, 0, 2, 1, 0, 4, 2, 1, 0, 0, 0, 4, 5, 5};  // 28 steps of (10, -2)
  for (int n : eventsPerFrame) {
    for (int i = 0; i < n; ++i) events().Drag(at = at + Vector2{10, -2});
    world.Step();
  }
  EXPECT_NEAR(camera->yaw - yaw0, 280 * 0.2f, 1e-2f);
  // 28 steps of -2 make 56 pixels downwards, which raise the pitch by 11.2 degrees, so the pitch
  // grows as y falls.
  EXPECT_NEAR(camera->pitch - pitch0, 56 * 0.2f, 1e-2f);  // dragged down, the camera rises
  events().PointerUp(at);

  // Dragged while another camera has the view, it does not swing when it gets it back.
  camera->SetEnabled(false);
  events().PointerDown(at);
  events().Drag(at + Vector2{200, 0});
  world.Step();
  camera->SetEnabled(true);
  world.StepFrames(2);
  EXPECT_NEAR(camera->yaw - yaw0, 280 * 0.2f, 1e-2f);
}

// The first gesture ends at (520, 530). Were that position carried over, the second gesture's drag
// to (103, 104) would give -417 on x instead of 3. The second press uses pointer id 3 to show that
// the pad follows the id it was pressed with.
TEST_F(MoveCamera2Test, FirstDragOfAGestureMeasuresFromItsPress) {
  MoveCamera2* pad = TouchArea();
  events().PointerDown({500, 500});
  events().Drag({520, 530});
  events().PointerUp({520, 530});

  events().PointerDown({100, 100}, 3);
  EXPECT_EQ(pad->currentPointerID, 3);
  EXPECT_EQ(pad->previoustouchPosition, Vector2(100, 100));
  events().Drag({103, 104}, 3);
  EXPECT_FLOAT_EQ(AxisX(), 3);
  EXPECT_FLOAT_EQ(AxisY(), 4);
}

TEST_F(MoveCamera2Test, PadsWithTheSameNamesShareOneAxisWithWhoeverMadeIt) {
  // Another input user registered "Mouse X" first; both pads write that one.
  auto existing = CrossPlatformInputManager::RegisterVirtualAxis(std::make_shared<VirtualAxis>("Mouse X"));
  MoveCamera2* left = TouchArea("LeftPad");
  MoveCamera2* right = TouchArea("RightPad");
  EXPECT_EQ(left->m_CameraX_VirtualAxis, existing);
  EXPECT_EQ(right->m_CameraX_VirtualAxis, existing);
  EXPECT_EQ(left->m_CameraY_VirtualAxis, right->m_CameraY_VirtualAxis);
  EXPECT_EQ(left->m_CameraY_VirtualAxis, CrossPlatformInputManager::VirtualAxisReference("Mouse Y"));
  EXPECT_TRUE(left->m_CameraY_VirtualAxis->matchWithInputManager());

  // RightPad lies on top (later); its drag shows on the axis LeftPad holds too.
  events().PointerDown({10, 10});
  events().Drag({16, 2});
  EXPECT_TRUE(right->isPressed);
  EXPECT_FALSE(left->isPressed);
  EXPECT_FLOAT_EQ(left->m_CameraX_VirtualAxis->GetValue(), 6);
  EXPECT_FLOAT_EQ(existing->GetValue(), 6);
  EXPECT_FLOAT_EQ(left->m_CameraY_VirtualAxis->GetValue(), -8);
  // Sharing a name is a normal case and must not log a warning or an error.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(MoveCamera2Test, AuthoredPadMovesItsMarkerAndHandsTheFingerOver) {
  // The marker sits under the finger, so its image has raycastTarget off and does not take the
  // pointer events meant for the pad. The pad finds it by its path, and its own axis names replace
  // the default ones.
  world.LoadSceneFromJson("Touch", R"({"objects": [
    {"name": "Player", "components": [{"type": "PointerPositionHandler"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": -1}, {"type": "RectTransform", "stretch": true}],
     "children": [
      {"name": "TouchArea", "components": [
        {"type": "RectTransform", "stretch": true},
        {"type": "MoveCamera2", "cameraAxisX": "Look X", "cameraAxisY": "Look Y", "_sensitivityX": 0.5,
         "_sensitivityY": 2, "touchPointer": "Canvas/TouchArea/Marker", "touchPosToMousePos": true}],
       "children": [
        {"name": "Marker", "components": [{"type": "RectTransform", "rect": [0, 0, 40, 40]},
                                          {"type": "Image", "raycastTarget": false}]}]}]}]})",
                          "Touch.json");
  world.Step();
  // The marker is already inactive by now, so the lookup has to include inactive objects.
  GameObject* marker = world.Find("Marker", true);
  auto* handler = PointerPositionHandler::Instance();
  ASSERT_NE(handler, nullptr);
  EXPECT_FALSE(marker->activeSelf());  // hidden until a finger is down

  events().PointerDown({300, 200});
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_EQ(marker->GetComponent<RectTransform>()->position(), Vector3(300, 200, 0));
  EXPECT_EQ(handler->joystickPointerPosition, Vector2::zero());  // handed over on drags only

  events().Drag({310, 190});
  EXPECT_EQ(marker->GetComponent<RectTransform>()->position(), Vector3(310, 190, 0));
  EXPECT_EQ(handler->joystickPointerPosition, Vector2(310, 190));
  // The step from the press is (10, -10), so x is 10 * 0.5 = 5 and y is -10 * 2 = -20.
  EXPECT_FLOAT_EQ(CrossPlatformInputManager::GetAxis("Look X"), 5);
  EXPECT_FLOAT_EQ(CrossPlatformInputManager::GetAxis("Look Y"), -20);
  EXPECT_EQ(AxisX(), 0);  // the default names are not touched

  events().PointerUp({320, 180});
  EXPECT_FALSE(marker->activeSelf());
  // The release first moves the marker to the final point and hides it, so its position differs
  // from that of the last drag.
  EXPECT_EQ(marker->transform()->position(), Vector3(320, 180, 0));
  EXPECT_EQ(CrossPlatformInputManager::GetAxis("Look X"), 0);
}

TEST_F(MoveCamera2Test, FingerPositionStaysWithTheHandlerUnlessAsked) {
  auto* handler = world.CreateObject("Player")->AddComponent<PointerPositionHandler>();
  // A recognisable value that the drag must leave alone, as this pad is built without setting
  // touchPosToMousePos.
  handler->joystickPointerPosition = {1, 2};
  TouchArea();
  events().PointerDown({50, 50});
  events().Drag({60, 70});
  EXPECT_EQ(handler->joystickPointerPosition, Vector2(1, 2));
  EXPECT_FLOAT_EQ(AxisX(), 10);
}

// Deactivating the pad has to clear the pressed state and both axes itself, because the release
// that would normally do so no longer reaches it.
TEST_F(MoveCamera2Test, SwitchingThePadOffUnderAHeldFingerStopsTheCamera) {
  MoveCamera2* pad = TouchArea();
  events().PointerDown({50, 50});
  events().Drag({62, 45});
  ASSERT_FLOAT_EQ(AxisX(), 12);
  pad->gameObject()->SetActive(false);
  EXPECT_FALSE(pad->isPressed);
  EXPECT_EQ(AxisX(), 0);
  EXPECT_EQ(AxisY(), 0);
  events().PointerUp({62, 45});  // the release goes nowhere now
  EXPECT_EQ(AxisX(), 0);
}

}  // namespace
}  // namespace freeride
