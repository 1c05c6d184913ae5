/*
 * Keeps each object's place relative to its parent and computes world values on demand by walking
 * up the parents, so moving a parent needs no update of its children. Every local change goes
 * through Touch, which renews the stamps that tell others something moved. SetParent relinks the
 * tree and keeps the physics counts of both ancestor chains right.
 */
#include "platform/engine/transform.h"

#include "platform/engine/assert.h"
#include "platform/engine/game_object.h"

namespace freeride {
namespace {
// Per thread: a World's transforms are only touched on its thread, and the stamps only need to grow.
thread_local uint64_t g_stamp = 0;
thread_local uint64_t g_hierarchyStamp = 0;
thread_local uint64_t g_physicsStamp = 0;
}  // namespace

void Transform::Touch() {
  stamp_ = ++g_stamp;
  // A parent's move also moves what is below it, so the physics stamp grows when anything watched
  // sits at or under this transform.
  if (physicsBelow_) ++g_physicsStamp;
}

uint64_t Transform::hierarchyStamp() {
  return g_hierarchyStamp;
}

uint64_t Transform::physicsStamp() {
  return g_physicsStamp;
}

void Transform::BumpPhysicsStamp() {
  ++g_physicsStamp;
}

// Adds delta here and on every ancestor, so each physicsBelow_ counts the watched items in its
// whole subtree.
void Transform::WatchForPhysics(int delta) {
  for (auto* t = this; t; t = t->parent_) {
    FREERIDE_ASSERT(delta > 0 || t->physicsBelow_ > 0);
    t->physicsBelow_ += delta;
  }
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q.normalized();
  Touch();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Scales, rotates, then shifts, one level at a time up to the root. With position (1, 0, 0), scale
// 2 and no rotation, (3, 0, 0) becomes (7, 0, 0).
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root down: above, (7, 0, 0) gives (7 - 1) / 2 = 3. An axis scaled
// to zero yields 0 instead of dividing by it.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vector3 d = localRotation_.Inverse() * (p - localPosition_);
  auto inv = [](float s) { return s != 0 ? 1 / s : 0.f; };
  return {d.x * inv(localScale_.x), d.y * inv(localScale_.y), d.z * inv(localScale_.z)};
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  Vector3 dir = target - position();
  // A target at the transform's own position gives no direction, so the rotation is left alone.
  if (dir.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  for (auto* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before relinking, while the old parent still defines them.
  Vector3 pos = position();
  Quaternion rot = rotation();
  int watched = static_cast<int>(physicsBelow_);
  if (parent_) {
    // The whole subtree's count leaves the old ancestors and joins the new ones below.
    if (watched) parent_->WatchForPhysics(-watched);
    std::erase(parent_->children_, this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (watched) parent_->WatchForPhysics(watched);
  }
  ++g_hierarchyStamp;
  // Only position and rotation are held; the local scale stays, so the world scale follows the new
  // parent.
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
  }
  // Without worldPositionStays no setter has run, yet the world position may have changed.
  Touch();
  gameObject()->RefreshActive();
}

// Takes the first child with each name and does not go back: if the first of two "A" children
// lacks "B", "A/B" is null. An empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto* c : t->children_)
      if (c->gameObject()->name() == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace freeride
