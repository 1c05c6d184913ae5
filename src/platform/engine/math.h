// Vector, quaternion and colour maths for transforms, physics and UI. Left-handed, Y up, Z forward,
// angles in degrees where the game sees them.
#pragma once

#include <algorithm>
#include <cmath>

namespace freeride {

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  static constexpr Vector2 zero() { return {0, 0}; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr Vector3& operator*=(float s) { return *this = *this * s; }
  // Exact, component by component: rounding can make two computed positions differ, and a NaN
  // equals nothing.
  constexpr bool operator==(const Vector3&) const = default;

  // Compares lengths without a square root; a limit held against it must be squared too, 5
  // becoming 25.
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // A length of 1e-5 or less gives the zero vector instead of a division by almost nothing.
  // LookRotation tests for that zero.
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Swapping the arguments flips the sign. Cross(up, forward) is right: (0,1,0) with (0,0,1) gives
  // (1,0,0).
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    // A t of 1.5 acts as 1, so the result does not run past b.
    t = std::clamp(t, 0.f, 1.f);
    return a + (b - a) * t;
  }

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
};

constexpr Vector3 operator*(float s, Vector3 v) {
  return v * s;
}

// A rotation: x, y, z hold the axis times the sine of half the angle, w the cosine of half the
// angle. Turning a vector assumes unit length. q and -q turn vectors alike but compare unequal.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {}; }
  constexpr bool operator==(const Quaternion&) const = default;

  // The product turns by q first, then by this one, so the factors cannot be swapped freely.
  constexpr Quaternion operator*(Quaternion q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // For a unit quaternion this equals q * v * inverse, using two cross products. With (0, 0.707,
  // 0, 0.707), 90 degrees about Y, and v = (0,0,1): t = (1.414,0,0), t * w = (1,0,0), Cross(u, t)
  // = (0,0,-1), and the sum is (1,0,0).
  Vector3 operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.f;
    return v + t * w + Vector3::Cross(u, t);
  }
  constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
  Quaternion normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m > 1e-8f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
  }

  // The axis may have any length above 1e-5, since it is normalised here. 90 degrees about Y takes
  // h as 45 degrees and gives (0, 0.707, 0, 0.707).
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 a = axis.normalized();
    float h = degrees * kDegToRad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotation about Z, then X, then Y: the order the scenes' authored angles are written for.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first, so the product is written in the reverse of the order of
    // turning.
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) *
           AngleAxis(zDeg, Vector3::forward());
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }

  // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    if (r.sqrMagnitude() == 0) {  // forward parallel to up: pick any perpendicular right
      // The helper axis must not be parallel to f, or the cross product vanishes again. For f =
      // (0,1,0) it is right, which gives r = (0,0,1).
      r = Vector3::Cross(std::abs(f.y) < 0.99f ? Vector3::up() : Vector3::right(), f).normalized();
    }
    // Already of unit length, as f and r are perpendicular unit vectors.
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by s, four times one component of the result, and picks a component that
    // is not near zero. Facing (0,0,-1) gives the diagonal -1, 1, -1 and trace -1, so the m11
    // branch runs with s = 4 and yields (0,1,0,0), a half turn about Y.
    if (trace > 0) {
      float s = std::sqrt(trace + 1.f) * 2.f;
      q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
      float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
      q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
      float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
      q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
      float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
      q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
  }

  static constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
};

// A default colour is opaque white; components are not clamped to 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

namespace Mathf {
inline float Clamp01(float v) {
  return std::clamp(v, 0.f, 1.f);
}
// lo must not exceed hi, as std::clamp requires.
inline float Clamp(float v, float lo, float hi) {
  return std::clamp(v, lo, hi);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
// The tolerance grows with the larger value: 100 and 100.00005 match within 0.0001, but 0 and 1e-6
// do not. The tiny floor lets 0 match 0 under the strict comparison.
inline bool Approximately(float a, float b) {
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-37f * 8);
}
}  // namespace Mathf

}  // namespace freeride
