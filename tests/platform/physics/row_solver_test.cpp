#include "platform/physics/row_solver.h"

#include <gtest/gtest.h>

#if defined(__SSE2__)
#include <btBulletDynamicsCommon.h>

#include <bit>
#include <cstdint>
#include <random>

namespace freeride::physics_detail {
namespace {

uint32_t Bits(btScalar f) {
  return std::bit_cast<uint32_t>(f);
}

// The solver's rows run over the same two bodies again and again; both solvers must leave the same bits.
TEST(RowSolver, GivesBulletsScalarResultsBitForBit) {
  btSequentialImpulseConstraintSolver solver;
  btSingleConstraintRowSolver scalar = solver.getScalarConstraintRowSolverGeneric();
  btSphereShape shape(0.5f);
  btRigidBody dynamicBody(1, nullptr, &shape);

  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-3, 3), positive(0.05f, 4);
  auto vec = [&] { return btVector3(any(rng), any(rng), any(rng)); };
  auto body = [&](bool simulated) {
    btSolverBody b{};
    b.m_deltaLinearVelocity = vec();
    b.m_deltaAngularVelocity = vec();
    // Mostly free bodies, some with a locked axis (a factor of 0), which the solver must not skip.
    b.m_angularFactor = btVector3(positive(rng) > 3 ? 0 : 1, 1, 1);
    b.m_linearFactor = btVector3(1, positive(rng) > 3 ? 0 : 1, 1);
    b.m_invMass = btVector3(1, 1, 1) * positive(rng);
    b.m_originalBody = simulated ? &dynamicBody : nullptr;  // null: the world, which takes no impulse
    return b;
  };

  int clampedLow = 0, clampedHigh = 0, free = 0;
  for (int trial = 0; trial < 200; ++trial) {
    btSolverBody a = body(trial % 5 != 0), b = body(trial % 7 != 0);
    btSolverBody a2 = a, b2 = b;
    btSolverConstraint row{};
    row.m_relpos1CrossNormal = vec();
    row.m_contactNormal1 = vec().normalized();
    row.m_relpos2CrossNormal = vec();
    row.m_contactNormal2 = -row.m_contactNormal1;
    row.m_angularComponentA = vec();
    row.m_angularComponentB = vec();
    row.m_appliedImpulse = any(rng);
    row.m_jacDiagABInv = positive(rng);
    row.m_rhs = any(rng);
    row.m_cfm = positive(rng) / 10;
    float width = trial % 3 == 0 ? SIMD_INFINITY : positive(rng) / 4;  // some rows never clamp
    row.m_lowerLimit = -width;
    row.m_upperLimit = width;
    btSolverConstraint row2 = row;

    for (int iteration = 0; iteration < 5; ++iteration) {
      float before = row.m_appliedImpulse;
      btScalar expected = scalar(a, b, row);
      btScalar got = SolveRowGeneric(a2, b2, row2);
      ASSERT_EQ(Bits(got), Bits(expected)) << "trial " << trial << " iteration " << iteration;
      ASSERT_EQ(Bits(row2.m_appliedImpulse), Bits(row.m_appliedImpulse));
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(Bits(a2.m_deltaLinearVelocity[k]), Bits(a.m_deltaLinearVelocity[k])) << "trial " << trial;
        ASSERT_EQ(Bits(a2.m_deltaAngularVelocity[k]), Bits(a.m_deltaAngularVelocity[k]));
        ASSERT_EQ(Bits(b2.m_deltaLinearVelocity[k]), Bits(b.m_deltaLinearVelocity[k]));
        ASSERT_EQ(Bits(b2.m_deltaAngularVelocity[k]), Bits(b.m_deltaAngularVelocity[k]));
      }
      float after = row.m_appliedImpulse;
      if (after == row.m_lowerLimit && before != after)
        ++clampedLow;
      else if (after == row.m_upperLimit && before != after)
        ++clampedHigh;
      else
        ++free;
    }
  }
  // The table reached every branch of the row: below its range, above it and inside.
  EXPECT_GT(clampedLow, 0);
  EXPECT_GT(clampedHigh, 0);
  EXPECT_GT(free, 0);
}

// Bullet resets its row step at the start of every solve; the solver must still be using this one after.
TEST(RowSolver, StaysInUseThroughTheSolversOwnSetup) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  Sse2Solver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  btSphereShape shape(0.5f);
  btVector3 inertia;
  shape.calculateLocalInertia(1, inertia);
  btRigidBody body(1, nullptr, &shape, inertia);
  world.addRigidBody(&body);
  btPoint2PointConstraint hinge(body, btVector3(0, 0.5f, 0));
  world.addConstraint(&hinge);
  world.stepSimulation(1 / 50.f, 0);
  EXPECT_EQ(solver.getActiveConstraintRowSolverGeneric(), &SolveRowGeneric);
  world.removeConstraint(&hinge);
  world.removeRigidBody(&body);
}

}  // namespace
}  // namespace freeride::physics_detail
#endif
