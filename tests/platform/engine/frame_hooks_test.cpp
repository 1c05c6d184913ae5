// The frame loop calls only the per-frame hooks a component's type declares; every declared hook, however
// it is declared, must still run, and components that come and go must leave the loop cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/engine/world.h"

namespace freeride {
namespace {

std::map<std::string, int> g_calls;  // "Type.Hook" -> calls

class NoHooks : public Component {
 public:
  static void Describe(TypeTable<NoHooks>&) {}
};

class OnlyUpdate : public Component {
 public:
  std::function<void()> onUpdate;
  static void Describe(TypeTable<OnlyUpdate>&) {}

 protected:
  void Update() override {
    ++g_calls["OnlyUpdate.Update"];
    if (onUpdate) onUpdate();
  }
};

// Inherits its Update from OnlyUpdate without declaring one.
class InheritsUpdate : public OnlyUpdate {
 public:
  static void Describe(TypeTable<InheritsUpdate>&) {}
};

// Private hooks cannot be seen from outside the class; they must be called all the same.
class PrivateHooks : public Component {
 public:
  static void Describe(TypeTable<PrivateHooks>&) {}

 private:
  void FixedUpdate() override { ++g_calls["PrivateHooks.FixedUpdate"]; }
  void LateUpdate() override { ++g_calls["PrivateHooks.LateUpdate"]; }
};

class FinalLate final : public Component {
 public:
  static void Describe(TypeTable<FinalLate>&) {}
  void LateUpdate() override { ++g_calls["FinalLate.LateUpdate"]; }
};

// Never registered: the loop knows nothing about it and calls every hook.
class Unregistered : public Component {
 protected:
  void FixedUpdate() override { ++g_calls["Unregistered.FixedUpdate"]; }
  void Update() override { ++g_calls["Unregistered.Update"]; }
  void LateUpdate() override { ++g_calls["Unregistered.LateUpdate"]; }
};

class FrameHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    auto& r = *ComponentRegistry::Instance();
    r.Register<NoHooks>("FrameHooksNoHooks");
    r.Register<OnlyUpdate>("FrameHooksOnlyUpdate");
    r.Register<InheritsUpdate>("FrameHooksInheritsUpdate");
    r.Register<PrivateHooks>("FrameHooksPrivateHooks");
    r.Register<FinalLate>("FrameHooksFinalLate");
  }
  World world;
};

TEST_F(FrameHooksTest, TypesKnowWhichFrameHooksTheyDeclare) {
  struct Case {
    std::type_index type;
    uint8_t hooks;
  };
  const Case cases[] = {
      {typeid(NoHooks), 0},
      {typeid(OnlyUpdate), kUpdateHook},
      {typeid(InheritsUpdate), kUpdateHook},
      {typeid(PrivateHooks), kFixedUpdateHook | kLateUpdateHook},
      {typeid(FinalLate), kAllFrameHooks},  // cannot be probed: everything is called
  };
  for (const Case& c : cases) {
    const ComponentType* type = ComponentRegistry::Instance()->Find(c.type);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->frameHooks, c.hooks) << type->name;
  }
}

TEST_F(FrameHooksTest, EveryDeclaredHookRunsEachFrame) {
  GameObject* obj = world.CreateObject("obj");
  obj->AddComponent<NoHooks>();
  obj->AddComponent<OnlyUpdate>();
  obj->AddComponent<InheritsUpdate>();
  obj->AddComponent<PrivateHooks>();
  obj->AddComponent<FinalLate>();
  obj->AddComponent<Unregistered>();
  world.StepFrames(6);  // 0.1 s: 5 fixed steps of 0.02 s
  std::map<std::string, int> expected = {
      {"OnlyUpdate.Update", 12},  // OnlyUpdate and InheritsUpdate
      {"PrivateHooks.FixedUpdate", 5}, {"PrivateHooks.LateUpdate", 6}, {"FinalLate.LateUpdate", 6},
      {"Unregistered.FixedUpdate", 5}, {"Unregistered.Update", 6},     {"Unregistered.LateUpdate", 6},
  };
  EXPECT_EQ(g_calls, expected);
}

TEST_F(FrameHooksTest, ComponentsAddedAndDestroyedDuringAFrameJoinAndLeaveTheLoop) {
  GameObject* obj = world.CreateObject("obj");
  auto* spawner = obj->AddComponent<OnlyUpdate>();
  auto* doomed = world.CreateObject("doomed")->AddComponent<PrivateHooks>();
  GameObject* late = nullptr;
  spawner->onUpdate = [&] {
    if (late) return;
    late = world.CreateObject("late");
    late->AddComponent<FinalLate>();      // starts, and is ticked, from the next frame
    world.Destroy(doomed->gameObject());  // at the end of this frame
  };
  world.Step();
  EXPECT_EQ(g_calls["FinalLate.LateUpdate"], 0);
  EXPECT_EQ(g_calls["PrivateHooks.LateUpdate"], 1);  // destruction waits for the end of the frame
  world.StepFrames(3);
  EXPECT_EQ(g_calls["FinalLate.LateUpdate"], 3);
  EXPECT_EQ(g_calls["PrivateHooks.LateUpdate"], 1);
  EXPECT_EQ(g_calls["OnlyUpdate.Update"], 4);
  world.Destroy(obj);
  world.Step();
  world.Step();
  EXPECT_EQ(g_calls["OnlyUpdate.Update"], 5);  // the destroying frame still ticks it
}

}  // namespace
}  // namespace freeride
