#include "platform/render/mesh_builder.h"

#include <gtest/gtest.h>

namespace freeride {
namespace {

MeshDesc Desc(PrimitiveMesh p, Vector3 size) {
  MeshDesc d;
  d.primitive = p;
  d.size = size;
  return d;
}

// Every primitive spans its size, centred on its object (a plane is flat), and every triangle faces
// away from the centre as its normals say, so back-face culling never eats a visible side.
TEST(MeshBuilderTest, PrimitivesSpanTheirSizeAndFaceOutwards) {
  struct Case {
    PrimitiveMesh primitive;
    Vector3 size, extent;
  };
  const Case cases[] = {
      {PrimitiveMesh::Box, {2, 0.5f, 4}, {2, 0.5f, 4}},
      {PrimitiveMesh::Plane, {10, 3, 6}, {10, 0, 6}},
      {PrimitiveMesh::Cylinder, {1, 3, 1}, {1, 3, 1}},
      {PrimitiveMesh::Sphere, {2, 2, 2}, {2, 2, 2}},
      {PrimitiveMesh::Capsule, {0.6f, 1.8f, 0.6f}, {0.6f, 1.8f, 0.6f}},
      {PrimitiveMesh::Wheel, {0.25f, 0.7f, 0.7f}, {0.25f, 0.7f, 0.7f}},
      {PrimitiveMesh::CarBody, {1.8f, 1.4f, 4.2f}, {1.8f, 1.4f, 4.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.primitive));
    MeshData m = BuildMesh(Desc(c.primitive, c.size));
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    Vector3 extent = m.boundsMax - m.boundsMin, centre = (m.boundsMax + m.boundsMin) * 0.5f;
    EXPECT_NEAR(extent.x, c.extent.x, 0.03f * c.extent.x + 1e-4f);
    EXPECT_NEAR(extent.y, c.extent.y, 0.03f * c.extent.y + 1e-4f);
    EXPECT_NEAR(extent.z, c.extent.z, 0.03f * c.extent.z + 1e-4f);
    EXPECT_NEAR(centre.x, 0, 0.02f);
    EXPECT_NEAR(centre.y, 0, 0.02f);
    EXPECT_NEAR(centre.z, 0, 0.02f);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                       &d = m.vertices[m.indices[i + 2]];
      Vector3 cross = Vector3::Cross(b.position - a.position, d.position - a.position);
      ASSERT_GE(Vector3::Dot(cross, a.normal + b.normal + d.normal), 0) << "triangle " << i / 3;
    }
    if (c.primitive == PrimitiveMesh::Box || c.primitive == PrimitiveMesh::Sphere ||
        c.primitive == PrimitiveMesh::Cylinder || c.primitive == PrimitiveMesh::Capsule) {
      for (auto& v : m.vertices) EXPECT_GE(Vector3::Dot(v.normal, v.position), 0);
    }
  }
}

// What the player chooses must show: each rim style, the rubber's share and a car's profile change the
// geometry; the rim is drawn in the rim colour and the car has glass and lights.
TEST(MeshBuilderTest, RimStylesTyreShareAndCarShapesDiffer) {
  auto parts = [](const MeshData& m, MeshPart p) {
    return std::count_if(m.vertices.begin(), m.vertices.end(),
                         [&](const MeshVertex& v) { return v.part == static_cast<float>(p); });
  };
  std::vector<size_t> sizes;
  for (RimStyle rim : {RimStyle::Spokes, RimStyle::Solid, RimStyle::Sport, RimStyle::Classic}) {
    MeshDesc d = Desc(PrimitiveMesh::Wheel, {0.25f, 0.7f, 0.7f});
    d.rim = rim;
    MeshData m = BuildMesh(d);
    EXPECT_GT(parts(m, MeshPart::Rim), 0);
    sizes.push_back(m.vertices.size());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(std::unique(sizes.begin(), sizes.end()), sizes.end()) << "four different rims";

  // The rim's outer edge: a thinner tyre leaves a bigger rim.
  auto rimRadius = [](float share) {
    MeshDesc d = Desc(PrimitiveMesh::Wheel, {0.25f, 0.7f, 0.7f});
    d.tyreShare = share;
    float r = 0;
    for (auto& v : BuildMesh(d).vertices)
      if (v.part == static_cast<float>(MeshPart::Rim))
        r = std::max(r, std::sqrt(v.position.y * v.position.y + v.position.z * v.position.z));
    return r;
  };
  EXPECT_GT(rimRadius(0.2f), rimRadius(0.5f) + 0.05f);

  MeshDesc sedan = Desc(PrimitiveMesh::CarBody, {1.8f, 1.4f, 4.2f}), pickup = sedan;
  pickup.body.cabinLength = 0.3f;
  pickup.body.cabinOffset = -0.2f;
  MeshData a = BuildMesh(sedan), b = BuildMesh(pickup);
  EXPECT_GT(parts(a, MeshPart::Glass), 0);
  EXPECT_GT(parts(a, MeshPart::HeadLight), 0);
  EXPECT_GT(parts(a, MeshPart::TailLight), 0);
  float roofA = 0, roofB = 0;  // the roof's centre moves forward with the cabin
  int na = 0, nb = 0;
  for (auto& v : a.vertices)
    if (v.position.y > 0.69f) roofA += v.position.z, ++na;
  for (auto& v : b.vertices)
    if (v.position.y > 0.69f) roofB += v.position.z, ++nb;
  ASSERT_GT(na, 0);
  ASSERT_GT(nb, 0);
  EXPECT_GT(roofB / nb, roofA / na + 0.5f);
}

}  // namespace
}  // namespace freeride
