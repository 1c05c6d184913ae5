// One constraint row of Bullet's sequential-impulse solver, on SSE2. The Bullet that Debian ships is built
// without its own vector code, and this step is most of what a jointed chain costs; the results are the
// scalar solver's, bit for bit (the same products, summed in the same order).
#pragma once

#if defined(__SSE2__)
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace freeride::physics_detail {

btScalar SolveRowGeneric(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& row);

// Bullet's solver with the row step above. Bullet puts its own back at the start of every solve, so it is
// put in again after that.
class Sse2Solver : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                        btPersistentManifold** manifolds, int numManifolds,
                                        btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
};

}  // namespace freeride::physics_detail
#endif
