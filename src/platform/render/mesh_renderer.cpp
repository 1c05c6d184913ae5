/*
 * Reads a mesh description from scene JSON and lists the fields a MeshRenderer can be given. Load
 * hands each key to the loader for its type, or to Share for proportions, and a bad value ends the
 * load with a LoadError.
 */
#include "platform/render/mesh_renderer.h"

#include <string>

namespace freeride {
namespace {

float Share(const Json& j, const char* key) {
  if (!j.is_number()) throw LoadError(std::string(key) + ": expected a number");
  float v = j.get<float>();
  // Written as a negated range so that NaN fails too. Negative shares pass for every key, though
  // only some, such as cabinOffset, are described as signed.
  if (!(v >= -1 && v <= 1)) throw LoadError(std::string(key) + ": expected a share between -1 and 1");
  return v;
}

}  // namespace

void FieldTraits<MeshDesc>::Load(MeshDesc& out, const Json& j, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("primitive")) throw LoadError("expected {\"primitive\": NAME, ...}");
  // Filled apart from `out`, which stays untouched if a key throws; keys left out keep MeshDesc's
  // defaults.
  MeshDesc d;
  for (auto& [key, value] : j.items()) {
    if (key == "primitive") {
      FieldTraits<PrimitiveMesh>::Load(d.primitive, value, ctx);
    } else if (key == "size") {
      FieldTraits<Vector3>::Load(d.size, value, ctx);
      // Zero is accepted, so a flat shape can be described.
      if (d.size.x < 0 || d.size.y < 0 || d.size.z < 0) throw LoadError("size: must not be negative");
    } else if (key == "rim") {
      FieldTraits<RimStyle>::Load(d.rim, value, ctx);
    } else if (key == "tyreShare") {
      d.tyreShare = Share(value, "tyreShare");
    } else if (key == "cabinLength") {
      d.body.cabinLength = Share(value, "cabinLength");
    } else if (key == "cabinHeight") {
      d.body.cabinHeight = Share(value, "cabinHeight");
    } else if (key == "cabinOffset") {
      d.body.cabinOffset = Share(value, "cabinOffset");
    } else if (key == "noseHeight") {
      d.body.noseHeight = Share(value, "noseHeight");
    } else if (key == "tailHeight") {
      d.body.tailHeight = Share(value, "tailHeight");
    } else if (key == "roofTaper") {
      d.body.roofTaper = Share(value, "roofTaper");
    } else {
      // Keys are checked by name only, not against the primitive: "rim" on a box loads.
      throw LoadError("unknown mesh key '" + key + "'");
    }
  }
  out = d;
}

void MeshRenderer::Describe(TypeTable<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh)
      .Field("material", &MeshRenderer::material)
      .Field("color", &MeshRenderer::color)
      .Field("texture", &MeshRenderer::texture)
      .Field("textureScale", &MeshRenderer::textureScale)
      .Field("emission", &MeshRenderer::emission)
      .Field("rimColor", &MeshRenderer::rimColor)
      .Field("castShadows", &MeshRenderer::castShadows);
}

}  // namespace freeride
