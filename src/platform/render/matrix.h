// Column-major 4x4 matrices for the GPU, and the camera's view and projection in OpenGL's conventions.
#pragma once

#include <array>
#include <cmath>

#include "platform/engine/math.h"

namespace freeride {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col * 4 + row]

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }
  Vector3 TransformPoint(Vector3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    return w != 0 ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
  }

  // Translation * rotation * scale, as a transform places its object.
  static Mat4 TRS(Vector3 t, Quaternion q, Vector3 s) {
    Vector3 x = q * Vector3{s.x, 0, 0}, y = q * Vector3{0, s.y, 0}, z = q * Vector3{0, 0, s.z};
    Mat4 r;
    r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
    return r;
  }
  // World to view space for a camera at `pos` with rotation `rot`: the camera looks down -Z as GL
  // expects, its right is +X and its up +Y.
  static Mat4 View(Vector3 pos, Quaternion rot) {
    Quaternion inv = rot.Inverse();
    Vector3 x = inv * Vector3{1, 0, 0}, y = inv * Vector3{0, 1, 0}, z = inv * Vector3{0, 0, 1};
    Vector3 t = inv * -pos;
    Mat4 r;
    r.m = {x.x, x.y, -x.z, 0, y.x, y.y, -y.z, 0, z.x, z.y, -z.z, 0, t.x, t.y, -t.z, 1};
    return r;
  }
  static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
    float f = 1.f / std::tan(fovYDeg * Quaternion::kDegToRad * 0.5f);
    Mat4 r;
    r.m = {f / aspect,
           0,
           0,
           0,
           0,
           f,
           0,
           0,
           0,
           0,
           (farZ + nearZ) / (nearZ - farZ),
           -1,
           0,
           0,
           2 * farZ * nearZ / (nearZ - farZ),
           0};
    return r;
  }
  static Mat4 Orthographic(float halfWidth, float halfHeight, float nearZ, float farZ) {
    Mat4 r;
    r.m = {1 / halfWidth,
           0,
           0,
           0,
           0,
           1 / halfHeight,
           0,
           0,
           0,
           0,
           -2 / (farZ - nearZ),
           0,
           0,
           0,
           -(farZ + nearZ) / (farZ - nearZ),
           1};
    return r;
  }
  Mat4 Inverse() const;  // general inverse; the identity for a singular matrix
};

}  // namespace freeride
