/*
 * Turns a MeshDesc into vertices, indices and bounds. BuildMesh picks a shape by its primitive,
 * and the helpers here and the wheel and car-body art append to the same MeshData through one
 * MeshBuilder. Indices count from the start of that shared vertex list, so shapes can follow one
 * another in one mesh. Triangle settles the winding from a facing normal, so shape code need not
 * order its corners. The bounds come last, from all the finished vertices.
 */
#include "platform/render/mesh_builder.h"

#include <cmath>
#include <limits>

#include "platform/render/art/car_meshes.h"

namespace freeride {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Each face gets four vertices of its own, 24 in all, because corners shared between faces could
// not keep flat normals.
void BoxMesh(MeshBuilder& b, Vector3 size) {
  Vector3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-1.f, 1.f}) {
      Vector3 n, u, v;
      if (axis == 0) n = {s, 0, 0}, u = {0, h.y, 0}, v = {0, 0, h.z};
      if (axis == 1) n = {0, s, 0}, u = {h.x, 0, 0}, v = {0, 0, h.z};
      if (axis == 2) n = {0, 0, s}, u = {h.x, 0, 0}, v = {0, h.y, 0};
      // The face's centre: for size {2, 4, 6}, axis 1 and s = -1, c is {0, -2, 0}, with u = {1, 0,
      // 0} and v = {0, 0, 3} reaching to its edges.
      Vector3 c = Vector3::Scale(n, h);
      b.Quad(c - u - v, c + u - v, c + u + v, c - u + v, n, MeshPart::Base);
    }
}

// A sphere's cap or a capsule's hemisphere: rings from latitude lat0 to lat1 (radians, -pi/2 south pole),
// centred at `centre`, on a grid of shared vertices.
void SphereBand(MeshBuilder& b, float radius, Vector3 centre, float lat0, float lat1, int rings,
                int segments) {
  std::vector<uint32_t> grid;
  for (int r = 0; r <= rings; ++r) {
    float lat = lat0 + (lat1 - lat0) * static_cast<float>(r) / static_cast<float>(rings);
    // The last vertex of a row repeats the first one's place, closing the seam; a row thus holds
    // segments + 1 vertices, the stride `at` uses.
    for (int s = 0; s <= segments; ++s) {
      float lon = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vector3 d{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
      grid.push_back(b.Vertex(centre + d * radius, d, MeshPart::Base));
    }
  }
  auto at = [&](int r, int s) { return grid[static_cast<size_t>(r * (segments + 1) + s)]; };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t i0 = at(r, s), i1 = at(r, s + 1), i2 = at(r + 1, s + 1), i3 = at(r + 1, s);
      // The sum is not normalised: Triangle uses only the sign of its dot product.
      Vector3 n = b.Normal(i0) + b.Normal(i1) + b.Normal(i2) + b.Normal(i3);
      // At a pole a whole row falls on one point, so one triangle of each cell there has no area.
      // A full sphere of 12 rings by 20 segments keeps 480 - 40 = 440 triangles; a band ending at
      // the equator keeps both triangles there.
      if (r > 0 || lat0 > -kPi / 2 + 1e-4f) b.Triangle(i0, i1, i2, n);  // no slivers at the poles
      if (r < rings - 1 || lat1 < kPi / 2 - 1e-4f) b.Triangle(i0, i2, i3, n);
    }
}

// A tube around +Y (cylinders, capsules' middles).
void TubeY(MeshBuilder& b, float radius, float y0, float y1, int segments) {
  std::vector<uint32_t> ring;
  for (int s = 0; s <= segments; ++s) {
    float t = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    Vector3 n{std::cos(t), 0, std::sin(t)};
    // Vertices go in as pairs, bottom then top. `ring` keeps the bottom index only, and the top is
    // that index + 1.
    ring.push_back(b.Vertex(n * radius + Vector3{0, y0, 0}, n, MeshPart::Base));
    b.Vertex(n * radius + Vector3{0, y1, 0}, n, MeshPart::Base);
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t a = ring[s], c = ring[s + 1];
    Vector3 n = b.Normal(a) + b.Normal(c);
    b.Triangle(a, c, c + 1, n);
    b.Triangle(a, c + 1, a + 1, n);
  }
}

// The caps do not share the tube's vertices, since their normals point along Y and the side's
// point outwards; this keeps the rim a hard edge.
void CylinderMesh(MeshBuilder& b, Vector3 size) {
  const int seg = 24;
  float r = size.x / 2, h = size.y / 2;
  TubeY(b, r, -h, h, seg);
  for (float s : {-1.f, 1.f}) {
    std::vector<Vector3> cap;
    // Stops short of the full turn: Polygon closes the outline itself.
    for (int i = 0; i < seg; ++i) {
      float t = 2 * kPi * static_cast<float>(i) / seg;
      cap.push_back({r * std::cos(t), s * h, r * std::sin(t)});
    }
    b.Polygon(cap, {0, s, 0}, MeshPart::Base);
  }
}

void CapsuleMesh(MeshBuilder& b, Vector3 size) {
  // `half` is half the straight part's length: diameter 1 and height 2 give r = 0.5 and half =
  // 0.5. A height below the diameter gives 0, and the shape becomes a sphere of that diameter.
  float r = size.x / 2, half = std::max(size.y / 2 - r, 0.f);
  // All three parts use 20 segments so that their edges meet point for point.
  TubeY(b, r, -half, half, 20);
  SphereBand(b, r, {0, half, 0}, 0, kPi / 2, 5, 20);
  SphereBand(b, r, {0, -half, 0}, -kPi / 2, 0, 5, 20);
}

}  // namespace

uint32_t MeshBuilder::Vertex(Vector3 p, Vector3 n, MeshPart part) {
  out_.vertices.push_back({p, n, static_cast<float>(part)});
  return static_cast<uint32_t>(out_.vertices.size() - 1);
}
void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c, Vector3 n) {
  Vector3 pa = out_.vertices[a].position, pb = out_.vertices[b].position, pc = out_.vertices[c].position;
  // For corners {0,0,0}, {1,0,0}, {0,0,1} and n = {0,1,0} the cross product is {0,-1,0}, so b and
  // c swap. `n` need not be of unit length.
  if (Vector3::Dot(Vector3::Cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
  out_.indices.insert(out_.indices.end(), {a, b, c});
}
void MeshBuilder::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, MeshPart part) {
  uint32_t ia = Vertex(a, n, part), ib = Vertex(b, n, part), ic = Vertex(c, n, part), id = Vertex(d, n, part);
  Triangle(ia, ib, ic, n);
  Triangle(ia, ic, id, n);
}
void MeshBuilder::Polygon(const std::vector<Vector3>& points, Vector3 n, MeshPart part) {
  // Needs at least two points, as both are read unchecked; N points give N - 2 triangles, so a
  // cylinder's 24-point cap gives 22.
  uint32_t first = Vertex(points[0], n, part);
  uint32_t prev = Vertex(points[1], n, part);
  for (size_t i = 2; i < points.size(); ++i) {
    uint32_t cur = Vertex(points[i], n, part);
    Triangle(first, prev, cur, n);
    prev = cur;
  }
}
void MeshBuilder::Ring(float x, float inner, float outer, float side, int segments, MeshPart part) {
  Vector3 n{side, 0, 0};
  // With a hole there is no centre vertex, and the 0 is never used.
  uint32_t centre = inner <= 0 ? Vertex({x, 0, 0}, n, part) : 0;
  for (int i = 0; i <= segments; ++i) {
    float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    uint32_t o = Vertex({x, outer * std::cos(t), outer * std::sin(t)}, n, part);
    if (inner > 0) Vertex({x, inner * std::cos(t), inner * std::sin(t)}, n, part);
    if (i == 0) continue;
    // A ring adds an outer and an inner vertex per step, a disc only an outer one, so the previous
    // outer vertex is 2 or 1 back; in a ring, the inner one follows it.
    uint32_t prev = o - (inner > 0 ? 2 : 1);
    if (inner <= 0) {
      Triangle(centre, prev, o, n);
    } else {
      Triangle(prev + 1, prev, o, n);
      Triangle(prev + 1, o, o + 1, n);
    }
  }
}
void MeshBuilder::TubeX(float x0, float x1, float radius, int segments, MeshPart part, bool inward) {
  // The mesh may already hold other shapes, so the pairs below are counted from here.
  uint32_t base = static_cast<uint32_t>(out_.vertices.size());
  for (int i = 0; i <= segments; ++i) {
    float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    Vector3 dir{0, std::cos(t), std::sin(t)};
    Vector3 n = inward ? -dir : dir;
    Vertex({x0, dir.y * radius, dir.z * radius}, n, part);
    Vertex({x1, dir.y * radius, dir.z * radius}, n, part);
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = base + 2 * i, c = a + 2;
    Vector3 n = out_.vertices[a].normal + out_.vertices[c].normal;
    Triangle(a, a + 1, c + 1, n);
    Triangle(a, c + 1, c, n);
  }
}

void MeshBuilder::ExtrudeX(const std::vector<Vector2>& profile, float halfWidth, MeshPart part) {
  for (float s : {-1.f, 1.f}) {
    std::vector<Vector3> side;
    // A profile point's x is the car's z, hence the swapped order.
    for (auto p : profile) side.push_back({s * halfWidth, p.y, p.x});
    Polygon(side, {s, 0, 0}, part);
  }
  Vector2 centre;
  // The mean of the points lies inside a convex profile, which lets each edge tell outwards from
  // inwards.
  for (auto p : profile) centre = centre + p * (1.f / static_cast<float>(profile.size()));
  for (size_t i = 0; i < profile.size(); ++i) {
    Vector2 p0 = profile[i], p1 = profile[(i + 1) % profile.size()];
    Vector2 e = p1 - p0;
    Vector3 n = Vector3{0, e.x, -e.y}.normalized();
    Vector2 mid = (p0 + p1) * 0.5f - centre;
    // The edge (0,0) to (2,0) of a square centred on (1,1) first gets a normal pointing up, but
    // its middle lies below the centre, so it is flipped down. The profile may therefore run
    // either way round.
    if (n.y * mid.y + n.z * mid.x < 0) n = -n;
    Quad({-halfWidth, p0.y, p0.x}, {halfWidth, p0.y, p0.x}, {halfWidth, p1.y, p1.x}, {-halfWidth, p1.y, p1.x},
         n, part);
  }
}

MeshData BuildMesh(const MeshDesc& desc) {
  MeshData out;
  MeshBuilder b(out);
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
      BuildWheel(b, desc);
      break;
    case PrimitiveMesh::CarBody:
      BuildCarBody(b, desc);
      break;
  }
  // The box starts inside out, so the first vertex sets both corners; a mesh without vertices
  // would keep these extremes, hence the reset below.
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
