// What a scene object looks like: a mesh (a built-in primitive or a generated car body) and a material.
// Rendering only reads these; game code may change them (the outfit swaps material names).
//
// Scene data:
//   {"type": "MeshRenderer", "mesh": {"primitive": "box", "size": [2, 0.5, 4]},
//    "material": "CarPaintRed"}                      a named material from assets/materials.json
//   {"type": "MeshRenderer", "mesh": {"primitive": "wheel", "size": [0.25, 0.7, 0.7], "rim": "Sport"},
//    "color": [0.1, 0.1, 0.1], "rimColor": [0.8, 0.8, 0.8]}   inline material values
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"

namespace freeride {

// Every primitive is centred on its object and spans `size` (metres, before the object's scale):
// box; plane (x by z, facing +Y, y ignored); cylinder and capsule (axis +Y, diameter x, height y);
// sphere (diameter x); wheel (axis +X: width x, diameter y); carBody (width x, height y, length z,
// nose towards +Z).
enum class PrimitiveMesh { Box, Plane, Cylinder, Sphere, Capsule, Wheel, CarBody };
template <>
struct EnumNames<PrimitiveMesh> {
  static constexpr std::array values = {
      std::pair{"box", PrimitiveMesh::Box},           std::pair{"plane", PrimitiveMesh::Plane},
      std::pair{"cylinder", PrimitiveMesh::Cylinder}, std::pair{"sphere", PrimitiveMesh::Sphere},
      std::pair{"capsule", PrimitiveMesh::Capsule},   std::pair{"wheel", PrimitiveMesh::Wheel},
      std::pair{"carBody", PrimitiveMesh::CarBody}};
};

// How a wheel's rim is built.
enum class RimStyle { Spokes, Solid, Sport, Classic };
template <>
struct EnumNames<RimStyle> {
  static constexpr std::array values = {
      std::pair{"Spokes", RimStyle::Spokes}, std::pair{"Solid", RimStyle::Solid},
      std::pair{"Sport", RimStyle::Sport}, std::pair{"Classic", RimStyle::Classic}};
};

// A car body's profile, in shares of its size, so five cars can differ in shape from a few numbers.
struct CarBodyShape {
  float cabinLength = 0.45f;  // the greenhouse's length, share of the car's length
  float cabinHeight = 0.4f;   // share of the car's height above the waist line
  float cabinOffset = 0;      // the greenhouse's centre, share of the length towards the tail (+) or nose (-)
  float noseHeight = 0.7f;    // the bonnet's front edge, share of the lower body's height
  float tailHeight = 0.85f;   // the boot's rear edge, share of the lower body's height
  float roofTaper = 0.15f;    // how much narrower the roof is than the body, share of the width
  bool operator==(const CarBodyShape&) const = default;
};

// Authored as {"primitive": NAME, "size": [x, y, z], "rim": STYLE, "tyreShare": S, "cabinLength": ...}; only
// "primitive" is required, and the wheel and car-body keys apply to those primitives.
struct MeshDesc {
  PrimitiveMesh primitive = PrimitiveMesh::Box;
  Vector3 size{1, 1, 1};
  RimStyle rim = RimStyle::Spokes;  // wheel
  float tyreShare = 0.3f;           // wheel: share of the radius that is rubber
  CarBodyShape body;                // carBody
  bool operator==(const MeshDesc&) const = default;
};

template <>
struct FieldTraits<MeshDesc> {
  static void Load(MeshDesc& out, const Json& j, LoadContext& ctx);
  static void Copy(MeshDesc& dst, const MeshDesc& src, const RefRemap&) { dst = src; }
};

class MeshRenderer : public Component {
 public:
  // Authored.
  MeshDesc mesh;
  std::string material;                    // a material of assets/materials.json; empty: the values below
  Color color = Color::white();            // base colour
  std::string texture;                     // a generated texture by name (see the renderer); empty for none
  float textureScale = 1;                  // texture repeats per metre
  Color emission{0, 0, 0, 1};              // light of its own, added to the lit colour
  Color rimColor{0.75f, 0.75f, 0.78f, 1};  // wheel: the rim's colour
  bool castShadows = true;

  static void Describe(TypeTable<MeshRenderer>& t);
};

}  // namespace freeride
