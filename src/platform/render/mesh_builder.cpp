#include "platform/render/mesh_builder.h"

#include <cmath>
#include <limits>

namespace freeride {
namespace {

constexpr float kPi = 3.14159265358979323846f;

class Builder {
 public:
  explicit Builder(MeshData& out) : out_(out) {}

  uint32_t Vertex(Vector3 p, Vector3 n, MeshPart part) {
    out_.vertices.push_back({p, n, static_cast<float>(part)});
    return static_cast<uint32_t>(out_.vertices.size() - 1);
  }
  // A triangle wound counter-clockwise around `n`, whatever order the corners come in.
  void Triangle(uint32_t a, uint32_t b, uint32_t c, Vector3 n) {
    Vector3 pa = out_.vertices[a].position, pb = out_.vertices[b].position, pc = out_.vertices[c].position;
    if (Vector3::Dot(Vector3::Cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
    out_.indices.insert(out_.indices.end(), {a, b, c});
  }
  // A flat quad a-b-c-d (in order around its edge) facing `n`.
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, MeshPart part) {
    uint32_t ia = Vertex(a, n, part), ib = Vertex(b, n, part), ic = Vertex(c, n, part),
             id = Vertex(d, n, part);
    Triangle(ia, ib, ic, n);
    Triangle(ia, ic, id, n);
  }
  // A flat convex polygon facing `n`, as a fan.
  void Polygon(const std::vector<Vector3>& points, Vector3 n, MeshPart part) {
    uint32_t first = Vertex(points[0], n, part);
    uint32_t prev = Vertex(points[1], n, part);
    for (size_t i = 2; i < points.size(); ++i) {
      uint32_t cur = Vertex(points[i], n, part);
      Triangle(first, prev, cur, n);
      prev = cur;
    }
  }
  // A flat ring (or disc when inner is 0) in the plane x = `x`, facing +X or -X.
  void Ring(float x, float inner, float outer, float side, int segments, MeshPart part, float a0 = 0,
            float a1 = 2 * kPi) {
    Vector3 n{side, 0, 0};
    for (int i = 0; i < segments; ++i) {
      float t0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
      float t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(segments);
      Vector3 o0{x, outer * std::cos(t0), outer * std::sin(t0)},
          o1{x, outer * std::cos(t1), outer * std::sin(t1)};
      if (inner <= 0) {
        uint32_t c = Vertex({x, 0, 0}, n, part);
        Triangle(c, Vertex(o0, n, part), Vertex(o1, n, part), n);
      } else {
        Quad({x, inner * std::cos(t0), inner * std::sin(t0)}, o0, o1,
             {x, inner * std::cos(t1), inner * std::sin(t1)}, n, part);
      }
    }
  }
  // The curved side of a tube around +X from x0 to x1, normals outward (or inward when `inward`).
  void TubeX(float x0, float x1, float radius, int segments, MeshPart part, bool inward = false) {
    for (int i = 0; i < segments; ++i) {
      float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
      Vector3 n0{0, std::cos(t0), std::sin(t0)}, n1{0, std::cos(t1), std::sin(t1)};
      if (inward) n0 = -n0, n1 = -n1;
      float s = inward ? -radius : radius;
      uint32_t a = Vertex({x0, n0.y * s, n0.z * s}, n0, part), b = Vertex({x1, n0.y * s, n0.z * s}, n0, part);
      uint32_t c = Vertex({x1, n1.y * s, n1.z * s}, n1, part), d = Vertex({x0, n1.y * s, n1.z * s}, n1, part);
      Vector3 mid = (n0 + n1).normalized();
      Triangle(a, b, c, mid);
      Triangle(a, c, d, mid);
    }
  }

 private:
  MeshData& out_;
};

void BoxMesh(Builder& b, Vector3 size) {
  Vector3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-1.f, 1.f}) {
      Vector3 n, u, v;
      if (axis == 0) n = {s, 0, 0}, u = {0, h.y, 0}, v = {0, 0, h.z};
      if (axis == 1) n = {0, s, 0}, u = {h.x, 0, 0}, v = {0, 0, h.z};
      if (axis == 2) n = {0, 0, s}, u = {h.x, 0, 0}, v = {0, h.y, 0};
      Vector3 c = Vector3::Scale(n, h);
      b.Quad(c - u - v, c + u - v, c + u + v, c - u + v, n, MeshPart::Base);
    }
}

// A sphere's cap or a capsule's hemisphere: rings from latitude lat0 to lat1 (radians, -pi/2 south pole),
// centred at `centre`.
void SphereBand(Builder& b, float radius, Vector3 centre, float lat0, float lat1, int rings, int segments) {
  for (int r = 0; r < rings; ++r) {
    float la = lat0 + (lat1 - lat0) * static_cast<float>(r) / static_cast<float>(rings);
    float lb = lat0 + (lat1 - lat0) * static_cast<float>(r + 1) / static_cast<float>(rings);
    for (int s = 0; s < segments; ++s) {
      float ta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      float tb = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
      auto dir = [](float lat, float lon) {
        return Vector3{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
      };
      Vector3 d[4] = {dir(la, ta), dir(la, tb), dir(lb, tb), dir(lb, ta)};
      uint32_t i[4];
      for (int k = 0; k < 4; ++k) i[k] = b.Vertex(centre + d[k] * radius, d[k], MeshPart::Base);
      Vector3 n = (d[0] + d[1] + d[2] + d[3]).normalized();
      if (r > 0 || la > -kPi / 2 + 1e-4f) b.Triangle(i[0], i[1], i[2], n);
      if (r < rings - 1 || lb < kPi / 2 - 1e-4f) b.Triangle(i[0], i[2], i[3], n);
    }
  }
}

// A tube around +Y (cylinders, capsules' middles).
void TubeY(Builder& b, float radius, float y0, float y1, int segments) {
  for (int s = 0; s < segments; ++s) {
    float ta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    float tb = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    Vector3 na{std::cos(ta), 0, std::sin(ta)}, nb{std::cos(tb), 0, std::sin(tb)};
    uint32_t a = b.Vertex(na * radius + Vector3{0, y0, 0}, na, MeshPart::Base);
    uint32_t c = b.Vertex(nb * radius + Vector3{0, y0, 0}, nb, MeshPart::Base);
    uint32_t d = b.Vertex(nb * radius + Vector3{0, y1, 0}, nb, MeshPart::Base);
    uint32_t e = b.Vertex(na * radius + Vector3{0, y1, 0}, na, MeshPart::Base);
    Vector3 n = (na + nb).normalized();
    b.Triangle(a, c, d, n);
    b.Triangle(a, d, e, n);
  }
}

void CylinderMesh(Builder& b, Vector3 size) {
  const int seg = 24;
  float r = size.x / 2, h = size.y / 2;
  TubeY(b, r, -h, h, seg);
  for (float s : {-1.f, 1.f}) {
    std::vector<Vector3> cap;
    for (int i = 0; i < seg; ++i) {
      float t = 2 * kPi * static_cast<float>(i) / seg;
      cap.push_back({r * std::cos(t), s * h, r * std::sin(t)});
    }
    b.Polygon(cap, {0, s, 0}, MeshPart::Base);
  }
}

void CapsuleMesh(Builder& b, Vector3 size) {
  float r = size.x / 2, half = std::max(size.y / 2 - r, 0.f);
  TubeY(b, r, -half, half, 20);
  SphereBand(b, r, {0, half, 0}, 0, kPi / 2, 5, 20);
  SphereBand(b, r, {0, -half, 0}, -kPi / 2, 0, 5, 20);
}

// Tyre: tread and side walls in the base colour; rim: the style's pattern in the rim colour over a dark
// well, set a little into the side so the tyre's wall stands proud of it.
void WheelMesh(Builder& b, const MeshDesc& d) {
  const int seg = 28;
  float w = d.size.x / 2, R = d.size.y / 2;
  float r = R * (1 - std::clamp(d.tyreShare, 0.05f, 0.95f));
  float inset = w * 0.15f;
  b.TubeX(-w, w, R, seg, MeshPart::Base);
  for (float s : {-1.f, 1.f}) {
    b.Ring(s * w, r, R, s, seg, MeshPart::Base);
    b.TubeX(s > 0 ? w - inset : -w, s > 0 ? w : -w + inset, r, seg, MeshPart::Base, true);
    float x = s * (w - inset);
    b.Ring(x, 0, r, s, seg, MeshPart::Dark);
    float lift = s * w * 0.02f;  // the rim's pattern sits just in front of the well
    float xr = x + lift, xs = x + 2 * lift;
    switch (d.rim) {
      case RimStyle::Solid:
        b.Ring(xr, 0, r * 0.92f, s, seg, MeshPart::Rim);
        b.Ring(xs, r * 0.18f, r * 0.24f, s, seg, MeshPart::Dark);
        break;
      case RimStyle::Classic:
        b.Ring(xr, r * 0.55f, r, s, seg, MeshPart::Rim);
        b.Ring(xr, 0, r * 0.35f, s, seg, MeshPart::Rim);
        for (int i = 0; i < 12; ++i) {  // a ring of small dark holes
          float t = 2 * kPi * static_cast<float>(i) / 12;
          Vector3 c{xs, r * 0.77f * std::cos(t), r * 0.77f * std::sin(t)};
          float k = r * 0.07f;
          b.Quad(c + Vector3{0, -k, -k}, c + Vector3{0, k, -k}, c + Vector3{0, k, k}, c + Vector3{0, -k, k},
                 {s, 0, 0}, MeshPart::Dark);
        }
        break;
      case RimStyle::Spokes:
      case RimStyle::Sport: {
        bool sport = d.rim == RimStyle::Sport;
        int spokes = sport ? 5 : 8;
        b.Ring(xr, r * 0.86f, r, s, seg, MeshPart::Rim);
        b.Ring(xr, 0, r * 0.28f, s, 16, MeshPart::Rim);
        for (int i = 0; i < spokes; ++i) {
          float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(spokes);
          float inner = sport ? 0.22f : 0.07f, outer = sport ? 0.12f : 0.05f;  // half-widths, share of r
          Vector3 dir{0, std::cos(t), std::sin(t)}, side{0, -std::sin(t), std::cos(t)};
          Vector3 a = Vector3{xr, 0, 0} + dir * (r * 0.25f), c = Vector3{xr, 0, 0} + dir * (r * 0.88f);
          b.Quad(a - side * (r * inner), c - side * (r * outer), c + side * (r * outer),
                 a + side * (r * inner), {s, 0, 0}, MeshPart::Rim);
        }
        break;
      }
    }
  }
}

// A convex side profile (z, y) extruded across the width; every edge becomes a face of the strip.
void Extrude(Builder& b, const std::vector<Vector2>& profile, float halfWidth, MeshPart part) {
  for (float s : {-1.f, 1.f}) {
    std::vector<Vector3> side;
    for (auto p : profile) side.push_back({s * halfWidth, p.y, p.x});
    b.Polygon(side, {s, 0, 0}, part);
  }
  Vector2 centre;
  for (auto p : profile) centre = centre + p * (1.f / static_cast<float>(profile.size()));
  for (size_t i = 0; i < profile.size(); ++i) {
    Vector2 p0 = profile[i], p1 = profile[(i + 1) % profile.size()];
    Vector2 e = p1 - p0;
    Vector3 n = Vector3{0, e.x, -e.y}.normalized();
    Vector2 mid = (p0 + p1) * 0.5f - centre;
    if (n.y * mid.y + n.z * mid.x < 0) n = -n;
    b.Quad({-halfWidth, p0.y, p0.x}, {halfWidth, p0.y, p0.x}, {halfWidth, p1.y, p1.x},
           {-halfWidth, p1.y, p1.x}, n, part);
  }
}

void CarBodyMesh(Builder& b, const MeshDesc& d) {
  const CarBodyShape& k = d.body;
  float W = d.size.x, H = d.size.y, L = d.size.z;
  float bottom = -H / 2;
  float cabinH = H * std::clamp(k.cabinHeight, 0.05f, 0.9f);
  float waist = H / 2 - cabinH;
  float lowH = waist - bottom;
  float nose = bottom + lowH * std::clamp(k.noseHeight, 0.1f, 1.f);
  float tail = bottom + lowH * std::clamp(k.tailHeight, 0.1f, 1.f);
  // Lower body: bumper faces, the bonnet sloping to the nose and a short boot slope.
  Extrude(b,
          {{-L / 2, bottom},
           {L / 2, bottom},
           {L / 2, nose},
           {L / 2 - 0.14f * L, waist},
           {-L / 2 + 0.06f * L, waist},
           {-L / 2, tail}},
          W / 2, MeshPart::Base);
  // The greenhouse: a tapered block with glass all round and a roof in the body colour.
  float cl = L * std::clamp(k.cabinLength, 0.1f, 0.9f);
  float cz = -k.cabinOffset * L;
  float topL = cl * 0.62f;
  float halfBottom = W * 0.47f, halfTop = W * 0.5f * (1 - std::clamp(k.roofTaper, 0.f, 0.6f));
  Vector3 fb{0, waist, cz + cl / 2}, rb{0, waist, cz - cl / 2};
  Vector3 ft{0, H / 2, cz + topL / 2 - cl * 0.06f}, rt{0, H / 2, cz - topL / 2 - cl * 0.04f};
  auto at = [](Vector3 p, float x) { return Vector3{x, p.y, p.z}; };
  auto faceNormal = [](Vector3 a, Vector3 b2, Vector3 c, Vector3 outward) {
    Vector3 n = Vector3::Cross(b2 - a, c - a).normalized();
    return Vector3::Dot(n, outward) < 0 ? -n : n;
  };
  // Windscreen, rear window, side windows (as one glass face each), roof.
  Vector3 n = faceNormal(at(fb, -halfBottom), at(fb, halfBottom), at(ft, halfTop), {0, 0.3f, 1});
  b.Quad(at(fb, -halfBottom), at(fb, halfBottom), at(ft, halfTop), at(ft, -halfTop), n, MeshPart::Glass);
  n = faceNormal(at(rb, -halfBottom), at(rb, halfBottom), at(rt, halfTop), {0, 0.3f, -1});
  b.Quad(at(rb, -halfBottom), at(rb, halfBottom), at(rt, halfTop), at(rt, -halfTop), n, MeshPart::Glass);
  for (float s : {-1.f, 1.f}) {
    n = faceNormal(at(rb, s * halfBottom), at(fb, s * halfBottom), at(ft, s * halfTop), {s, 0, 0});
    b.Quad(at(rb, s * halfBottom), at(fb, s * halfBottom), at(ft, s * halfTop), at(rt, s * halfTop), n,
           MeshPart::Glass);
  }
  b.Quad(at(rt, -halfTop), at(rt, halfTop), at(ft, halfTop), at(ft, -halfTop), {0, 1, 0}, MeshPart::Base);
  // Lights on the bumper faces, a hair in front of them.
  float lightLow = bottom + (nose - bottom) * 0.55f, lightHigh = bottom + (nose - bottom) * 0.85f;
  float tailLow = bottom + (tail - bottom) * 0.6f, tailHigh = bottom + (tail - bottom) * 0.88f;
  float eps = 0.004f * L;
  for (float s : {-1.f, 1.f}) {
    float x0 = s * W * 0.24f, x1 = s * W * 0.44f;
    b.Quad({x0, lightLow, L / 2 + eps}, {x1, lightLow, L / 2 + eps}, {x1, lightHigh, L / 2 + eps},
           {x0, lightHigh, L / 2 + eps}, {0, 0, 1}, MeshPart::HeadLight);
    b.Quad({x0, tailLow, -L / 2 - eps}, {x1, tailLow, -L / 2 - eps}, {x1, tailHigh, -L / 2 - eps},
           {x0, tailHigh, -L / 2 - eps}, {0, 0, -1}, MeshPart::TailLight);
  }
  // A dark grille between the headlights and a dark sill along the bottom of each side.
  float gx = W * 0.2f;
  b.Quad({-gx, lightLow, L / 2 + eps}, {gx, lightLow, L / 2 + eps}, {gx, lightHigh, L / 2 + eps},
         {-gx, lightHigh, L / 2 + eps}, {0, 0, 1}, MeshPart::Dark);
  for (float s : {-1.f, 1.f}) {
    float x = s * (W / 2 + eps), top = bottom + lowH * 0.12f;
    b.Quad({x, bottom, -L / 2}, {x, bottom, L / 2}, {x, top, L / 2}, {x, top, -L / 2}, {s, 0, 0},
           MeshPart::Dark);
  }
}

}  // namespace

MeshData BuildMesh(const MeshDesc& desc) {
  MeshData out;
  Builder b(out);
  switch (desc.primitive) {
    case PrimitiveMesh::Box:
      BoxMesh(b, desc.size);
      break;
    case PrimitiveMesh::Plane: {
      float hx = desc.size.x / 2, hz = desc.size.z / 2;
      b.Quad({-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}, {0, 1, 0}, MeshPart::Base);
      break;
    }
    case PrimitiveMesh::Cylinder:
      CylinderMesh(b, desc.size);
      break;
    case PrimitiveMesh::Sphere:
      SphereBand(b, desc.size.x / 2, {}, -kPi / 2, kPi / 2, 12, 20);
      break;
    case PrimitiveMesh::Capsule:
      CapsuleMesh(b, desc.size);
      break;
    case PrimitiveMesh::Wheel:
      WheelMesh(b, desc);
      break;
    case PrimitiveMesh::CarBody:
      CarBodyMesh(b, desc);
      break;
  }
  constexpr float big = std::numeric_limits<float>::max();
  out.boundsMin = {big, big, big};
  out.boundsMax = {-big, -big, -big};
  for (auto& v : out.vertices) {
    out.boundsMin = {std::min(out.boundsMin.x, v.position.x), std::min(out.boundsMin.y, v.position.y),
                     std::min(out.boundsMin.z, v.position.z)};
    out.boundsMax = {std::max(out.boundsMax.x, v.position.x), std::max(out.boundsMax.y, v.position.y),
                     std::max(out.boundsMax.z, v.position.z)};
  }
  if (out.vertices.empty()) out.boundsMin = out.boundsMax = {};
  return out;
}

}  // namespace freeride
