// A half-line in world space and a plane that rays can be cast against.
#pragma once

#include "platform/engine/math.h"

namespace freeride {

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::forward();  // unit length

  Ray() = default;
  Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with Dot(normal, p) + distance == 0.
struct Plane {
  Vector3 normal = Vector3::up();
  float distance = 0;

  Plane() = default;
  Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
  Plane(Vector3 inNormal, Vector3 inPoint)
      : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }

  // Distance along the ray to the plane in `enter`, negative when the plane lies behind the origin
  // (then false). A ray parallel to the plane gives false with `enter` 0.
  bool Raycast(const Ray& ray, float& enter) const {
    float vdot = Vector3::Dot(ray.direction, normal);
    float ndot = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(vdot, 0.f)) {
      enter = 0;
      return false;
    }
    enter = ndot / vdot;
    return enter > 0;
  }
};

}  // namespace freeride
