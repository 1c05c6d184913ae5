#include "platform/engine/single_instance.h"

#include <gtest/gtest.h>

namespace freeride {
namespace {

// A manager as the game writes them: the first copy takes the part when it wakes, a later one goes.
template <KeepAcrossLoads keep>
class Manager : public Component {
 public:
  static Manager* Instance() { return InstanceOf<Manager>(); }
  bool claimed = false;

 protected:
  void Awake() override { claimed = ClaimInstanceOrDestroy(this, keep); }
};
using Kept = Manager<KeepAcrossLoads::Yes>;
using SceneOnly = Manager<KeepAcrossLoads::No>;

template <class T>
T* Add(World& world, const char* name) {
  return world.CreateObject(name)->AddComponent<T>();
}

TEST(SingleInstanceTest, TheFirstCopyTakesThePartALaterOneDestroysItsObject) {
  World world;
  world.LoadSceneFromJson("One", R"({"objects": []})", "One.json");
  EXPECT_EQ(Kept::Instance(), nullptr);
  auto* first = Add<Kept>(world, "First");
  auto* second = Add<Kept>(world, "Second");
  EXPECT_TRUE(first->claimed);
  EXPECT_FALSE(second->claimed);
  EXPECT_TRUE(second->gameObject()->destroyRequested());
  EXPECT_EQ(Kept::Instance(), first);
  world.Step();

  // Only a kept manager outlives a scene load; the part ends with its claimant.
  auto* scene = Add<SceneOnly>(world, "Scene");
  EXPECT_EQ(SceneOnly::Instance(), scene);
  world.LoadSceneFromJson("Next", R"({"objects": []})", "Next.json");
  EXPECT_EQ(Kept::Instance(), first);
  EXPECT_EQ(SceneOnly::Instance(), nullptr);

  // A new World starts without one, and leaves this one's alone.
  {
    World other;
    EXPECT_EQ(Kept::Instance(), nullptr);
  }
  EXPECT_EQ(Kept::Instance(), first);
}

}  // namespace
}  // namespace freeride
