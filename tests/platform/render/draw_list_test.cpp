// The frame's draw lists without GL: which pass draws an item, the order of the instanced runs, and
// culling against a view volume.
#include "platform/render/draw_list.h"

#include <gtest/gtest.h>

namespace freeride {
namespace {

DrawItem Item(int mesh, uint32_t texture, float depth, float alpha = 1, bool shadows = false,
              float radius = 1) {
  DrawItem it;
  it.mesh = mesh;
  it.texture = texture;
  it.depth = depth;
  it.radius = radius;
  it.shadows = shadows;
  it.instance.color[3] = alpha;
  return it;
}

// The (mesh, texture) of each run of `order`, in order, as the scene passes draw them.
std::vector<std::pair<int, uint32_t>> Runs(const std::vector<DrawItem>& items,
                                           const std::vector<size_t>& order) {
  std::vector<std::pair<int, uint32_t>> runs;
  for (size_t start = 0; start < order.size(); start = RunEnd(items, order, start, true))
    runs.emplace_back(items[order[start]].mesh, items[order[start]].texture);
  return runs;
}

TEST(DrawListTest, EachItemGoesToThePassesItBelongsTo) {
  struct Case {
    const char* what;
    DrawItem item;
    bool caster, opaque, transparent;
  };
  const Case cases[] = {
      {"opaque in view", Item(0, 0, 5), false, true, false},
      {"opaque caster in view", Item(0, 0, 5, 1, true), true, true, false},
      {"caster outside the view", Item(0, 0, -1, 1, true), true, false, false},
      {"transparent caster in view", Item(0, 0, 5, 0.5f, true), false, false, true},
      {"transparent outside the view", Item(0, 0, -1, 0.5f, true), false, false, false},
      {"alpha just under opaque", Item(0, 0, 5, 0.995f), false, true, false},
  };
  for (const Case& c : cases) {
    DrawLists lists;
    lists.Build({c.item});
    EXPECT_EQ(lists.casters().size(), c.caster ? 1u : 0u) << c.what;
    EXPECT_EQ(lists.opaque().size(), c.opaque ? 1u : 0u) << c.what;
    EXPECT_EQ(lists.transparent().size(), c.transparent ? 1u : 0u) << c.what;
  }
}

// Runs of one mesh and texture stay together and sort by their nearest item; the ground's run goes last
// though the camera stands on it; transparent items go back to front.
TEST(DrawListTest, OpaqueRunsNearestFirstHugeLastAndTransparentBackToFront) {
  const std::vector<DrawItem> items = {
      Item(1, 0, 30),                   // 0: far box
      Item(2, 7, 0.5f, 1, false, 500),  // 1: the ground, right under the camera
      Item(3, 0, 12),                   // 2: a wheel
      Item(1, 0, 8),                    // 3: near box: the boxes' run is nearest
      Item(3, 0, 10),                   // 4: another wheel
      Item(1, 9, 9),                    // 5: the same mesh with another texture, a run of its own
      Item(4, 0, 4, 0.4f),              // 6: near glass
      Item(4, 0, 20, 0.4f),             // 7: far glass
  };
  DrawLists lists;
  lists.Build(items);
  using Run = std::pair<int, uint32_t>;
  EXPECT_EQ(lists.opaque().size(), 6u);
  EXPECT_EQ(Runs(items, lists.opaque()), (std::vector<Run>{{1, 0}, {1, 9}, {3, 0}, {2, 7}}))
      << "boxes from 8 m, textured boxes from 9 m, wheels from 10 m, the ground last";
  EXPECT_EQ(lists.transparent(), (std::vector<size_t>{7, 6}));

  // A second frame of other items reuses the lists and keeps nothing of the first.
  lists.Build({Item(5, 0, 3), Item(5, 0, 1)});
  EXPECT_EQ(lists.opaque().size(), 2u);
  EXPECT_TRUE(lists.transparent().empty());
}

TEST(DrawListTest, ARunEndsAtAnotherMeshAndInTheScenePassesAtAnotherTexture) {
  const std::vector<DrawItem> items = {Item(1, 0, 1), Item(1, 0, 2), Item(1, 5, 3), Item(2, 5, 4)};
  const std::vector<size_t> order = {0, 1, 2, 3};
  EXPECT_EQ(RunEnd(items, order, 0, true), 2u);
  EXPECT_EQ(RunEnd(items, order, 0, false), 3u) << "the shadow pass draws no textures";
  EXPECT_EQ(RunEnd(items, order, 3, true), 4u);
}

// A camera at the origin looking along +Z with a 90 degree view sees a box ahead, not one behind it nor
// one far to the side; a box turned 45 degrees reaches further along x than its half width.
TEST(DrawListTest, BoxesAreCulledAgainstTheViewVolumeInWorldSpace) {
  Frustum view(Mat4::Perspective(90, 1, 0.1f, 100) * Mat4::View({0, 0, 0}, Quaternion::identity()));
  auto box = [](Vector3 position, Quaternion rotation = Quaternion::identity()) {
    return TransformBox(Mat4::TRS(position, rotation, {1, 1, 1}), {-1, -1, -1}, {1, 1, 1});
  };
  EXPECT_TRUE(view.Intersects(box({0, 0, 10})));
  EXPECT_FALSE(view.Intersects(box({0, 0, -10})));
  EXPECT_FALSE(view.Intersects(box({30, 0, 10})));
  EXPECT_FALSE(view.Intersects(box({0, 0, 150})));
  EXPECT_TRUE(view.Intersects(box({0, 0, 0.5f}))) << "a box around the camera";

  WorldBox turned = box({3, 0, 0}, Quaternion::Euler(0, 45, 0));
  EXPECT_NEAR(turned.centre.x, 3, 1e-5f);
  EXPECT_NEAR(turned.extents.x, std::sqrt(2.f), 1e-5f);
  EXPECT_NEAR(turned.extents.y, 1, 1e-5f);
}

}  // namespace
}  // namespace freeride
