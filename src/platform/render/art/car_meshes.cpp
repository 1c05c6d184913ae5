#include "platform/render/art/car_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace freeride {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace

const std::array<TrimLook, 4>& TrimLooks() {
  static constexpr std::array<TrimLook, 4> trims = {{
      {{0.05f, 0.05f, 0.055f}, 0.05f, {0, 0, 0}},             // dark: tyre wells, grille, sills
      {{0.09f, 0.12f, 0.16f}, 1.f, {0, 0, 0}},                // glass
      {{0.95f, 0.93f, 0.85f}, 0.15f, {0.55f, 0.53f, 0.45f}},  // headlights
      {{0.75f, 0.04f, 0.04f}, 0.15f, {0.35f, 0, 0}},          // tail lights
  }};
  return trims;
}

// Tyre: tread and side walls in the base colour; rim: the style's pattern in the rim colour over a dark
// well, set a little into the side so the tyre's wall stands proud of it.
void BuildWheel(MeshBuilder& b, const MeshDesc& d) {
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

void BuildCarBody(MeshBuilder& b, const MeshDesc& d) {
  const CarBodyShape& k = d.body;
  float W = d.size.x, H = d.size.y, L = d.size.z;
  float bottom = -H / 2;
  float cabinH = H * std::clamp(k.cabinHeight, 0.05f, 0.9f);
  float waist = H / 2 - cabinH;
  float lowH = waist - bottom;
  float nose = bottom + lowH * std::clamp(k.noseHeight, 0.1f, 1.f);
  float tail = bottom + lowH * std::clamp(k.tailHeight, 0.1f, 1.f);
  // Lower body: bumper faces, the bonnet sloping to the nose and a short boot slope.
  b.ExtrudeX({{-L / 2, bottom},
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

}  // namespace freeride
