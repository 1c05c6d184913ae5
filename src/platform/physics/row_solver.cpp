#include "platform/physics/row_solver.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace freeride::physics_detail {
namespace {

__m128 Load(const btVector3& v) {
  return _mm_loadu_ps(v.m_floats);
}

// (x * x' + y * y') + z * z', as btVector3::dot adds them.
btScalar Dot(__m128 a, __m128 b) {
  __m128 p = _mm_mul_ps(a, b);
  __m128 sum = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
  return _mm_cvtss_f32(_mm_add_ss(sum, _mm_movehl_ps(p, p)));
}

// v += d in x, y and z; the unused fourth float keeps its value.
void AddXyz(btVector3& v, __m128 d) {
  const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  _mm_storeu_ps(v.m_floats, _mm_add_ps(Load(v), _mm_and_ps(d, xyz)));
}

btScalar RelativeSpeed(const btSolverBody& body, const btVector3& normal,
                       const btVector3& relposCrossNormal) {
  return Dot(Load(normal), Load(body.m_deltaLinearVelocity)) +
         Dot(Load(relposCrossNormal), Load(body.m_deltaAngularVelocity));
}

// Whether x, y and z are all 1: a product with such a factor is the other operand, bit for bit, and
// leaving it out shortens the chain of steps each row waits on (nearly every body has no locked axis).
bool Ones(__m128 v) {
  return (_mm_movemask_ps(_mm_cmpeq_ps(v, _mm_set1_ps(1))) & 7) == 7;
}

// btSolverBody::internalApplyImpulse(normal * invMass, angularComponent, impulse).
void ApplyImpulse(btSolverBody& body, const btVector3& normal, const btVector3& angularComponent,
                  __m128 impulse) {
  if (!body.m_originalBody) return;
  __m128 linearFactor = Load(body.m_linearFactor), angularFactor = Load(body.m_angularFactor);
  __m128 linear = _mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.m_invMass)), impulse);
  if (!Ones(linearFactor)) linear = _mm_mul_ps(linear, linearFactor);
  __m128 angular =
      _mm_mul_ps(Load(angularComponent), Ones(angularFactor) ? impulse : _mm_mul_ps(impulse, angularFactor));
  AddXyz(body.m_deltaLinearVelocity, linear);
  AddXyz(body.m_deltaAngularVelocity, angular);
}

}  // namespace

btScalar SolveRowGeneric(btSolverBody& bodyA, btSolverBody& bodyB, const btSolverConstraint& c) {
  btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
  const btScalar speedA = RelativeSpeed(bodyA, c.m_contactNormal1, c.m_relpos1CrossNormal);
  const btScalar speedB = RelativeSpeed(bodyB, c.m_contactNormal2, c.m_relpos2CrossNormal);
  delta -= speedA * c.m_jacDiagABInv;
  delta -= speedB * c.m_jacDiagABInv;

  const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
  if (sum < c.m_lowerLimit) {
    delta = c.m_lowerLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else if (sum > c.m_upperLimit) {
    delta = c.m_upperLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_upperLimit;
  } else {
    c.m_appliedImpulse = sum;
  }

  __m128 impulse = _mm_set1_ps(delta);
  ApplyImpulse(bodyA, c.m_contactNormal1, c.m_angularComponentA, impulse);
  ApplyImpulse(bodyB, c.m_contactNormal2, c.m_angularComponentB, impulse);
  return static_cast<btScalar>(delta * (1. / c.m_jacDiagABInv));  // the solver's residual, as Bullet has it
}

btScalar Sse2Solver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                  btPersistentManifold** manifolds, int numManifolds,
                                                  btTypedConstraint** constraints, int numConstraints,
                                                  const btContactSolverInfo& info,
                                                  btIDebugDraw* debugDrawer) {
  btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
  setConstraintRowSolverGeneric(SolveRowGeneric);
  return result;
}

}  // namespace freeride::physics_detail
#endif
