/*
 * Checks a component that repeats a template object at equal steps along its own local axes. The
 * fixture supplies an inactive template with a box collider, and Row places a rotated row in the
 * world; stepping the world then makes the row lay out its copies or log why it refuses. The
 * copies are checked both as child transforms and through a physics raycast.
 */
#include "props/piece_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/log_problems.h"
#include "platform/engine/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/registration.h"
#include "props/registration.h"

namespace freeride {
namespace {

class PieceRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPhysicsComponents(*ComponentRegistry::Instance());
    RegisterPropsComponents(*ComponentRegistry::Instance());
    tree = world.CreateObject("Tree");
    tree->SetActive(false);
    tree->AddComponent<BoxCollider>()->size = {0.5f, 3, 0.5f};
  }
  PieceRow* Row(int count, Vector3 step, GameObject* piece) {
    auto* obj = world.CreateObject("Row");
    // Turned 90 degrees and moved off the origin, so that steps taken along world axes or from the
    // world origin would fail the position checks.
    obj->transform()->SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));
    auto* row = obj->AddComponent<PieceRow>();
    row->piece = piece;
    row->count = count;
    row->step = step;
    return row;
  }

  World world;
  GameObject* tree = nullptr;
  LogProblems log;
  std::vector<std::string>& problems = log.lines;
};

TEST_F(PieceRowTest, LaysOutLiveCopiesAlongItsOwnAxesThatTheScenePhysicsSees) {
  PieceRow* row = Row(3, {0, 0, 5}, tree);
  world.StepFrames(1);
  auto& kids = row->transform()->children();
  ASSERT_EQ(kids.size(), 3u);
  // The row faces +X, so its local +Z steps run along world +X.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(kids[i]->gameObject()->activeInHierarchy());
    Vector3 p = kids[i]->position();
    EXPECT_NEAR(p.x, 10 + 5.f * i, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
  }
  EXPECT_FALSE(tree->activeSelf());  // the template itself stays off
  RaycastHit hit;
  // The ray runs at x = 20, where the third copy stands (10 + 2 * 5), and meets its collider's
  // near face at z = -0.25.
  EXPECT_TRUE(world.System<PhysicsWorld>().Raycast(Ray({20, 1, -5}, {0, 0, 1}), hit, 10, ~0));
  EXPECT_TRUE(problems.empty());
}

TEST_F(PieceRowTest, RefusesAMissingPieceACountOutOfRangeAndAPieceHoldingItsOwnRow) {
  Row(2, {1, 0, 0}, nullptr);
  Row(-1, {1, 0, 0}, tree);
  Row(PieceRow::kMaxCount + 1, {1, 0, 0}, tree);
  // Its parent is inactive, so this row stays asleep until the tree is switched on below.
  auto* inside = world.CreateObject("Inner", tree->transform())->AddComponent<PieceRow>();
  inside->piece = tree;
  tree->SetActive(true);  // its row wakes inside the piece it would copy
  world.StepFrames(1);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0], "Row 'Row' has no piece to repeat");
  EXPECT_EQ(problems[1], "Row 'Row': -1 pieces is out of range (0 to 1000)");
  EXPECT_EQ(problems[2], "Row 'Row': 1001 pieces is out of range (0 to 1000)");
  EXPECT_EQ(problems[3], "Row 'Inner' lies inside its own piece 'Tree'; nothing laid out");
  EXPECT_TRUE(inside->transform()->children().empty());
}

}  // namespace
}  // namespace freeride
