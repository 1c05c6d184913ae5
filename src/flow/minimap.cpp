/*
 * Draws a corner map that turns with the player and a full map with north up, both from the same
 * flat footprints. Start takes the footprints and their bounds once; LateUpdate then finds the
 * player or the car being driven, handles the map key and calls Draw for each view that shows.
 * Draw puts points through MapToView, so the two maps differ only in the centre, heading and scale
 * they pass. The last usable heading is kept between frames in heading_.
 */
#include "flow/minimap.h"

#include <algorithm>
#include <cmath>

#include "flow/hud_cover.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/input/input.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/ui/canvas.h"

namespace freeride {
namespace {

// Markers keep a readable size on the screen, whatever the map's scale: a car is a few metres long,
// a pixel or two on the corner map.
constexpr float kArrowLength = 34;  // canvas units
constexpr float kCarWidth = 16, kCarLength = 28;
const Color kOutline{0.05f, 0.06f, 0.1f, 0.9f};

Vector3 Levelled(Vector3 v) {
  return Vector3{v.x, 0, v.z};
}

// The same shape drawn again in the outline colour, a little larger, under the marker.
void Marker(ShapeLayer& layer, const std::vector<Vector2>& points, Vector2 at, Vector2 up, Color c) {
  // The marker's right is its up turned a quarter clockwise: up (0, 1) gives right (1, 0).
  const Vector2 right{up.y, -up.x};
  for (float grow : {1.25f, 1.f}) {
    auto& out = layer.Add(grow > 1 ? kOutline : c);
    for (Vector2 p : points) out.push_back(at + right * (p.x * grow) + up * (p.y * grow));
  }
}

}  // namespace

// Rotates the offset from the centre so that the heading points up the map, then scales it to
// canvas units. Facing east (1, 0, 0), a point 10 m to the east lands at (0, 10) and one 10 m to
// the north at (-10, 0), both times the scale. Height plays no part.
Vector2 MapToView(Vector3 world, Vector3 centre, Vector3 forward, float scale) {
  Vector3 f = Levelled(forward).normalized();
  // A vertical or zero heading levels to nothing, and the map is then drawn with north up.
  if (f.sqrMagnitude() == 0) f = Vector3::forward();
  const Vector3 d = world - centre;
  // Right of a levelled heading (fx, fz) is (fz, -fx).
  return Vector2{d.x * f.z - d.z * f.x, d.x * f.x + d.z * f.z} * scale;
}

void Minimap::Describe(TypeTable<Minimap>& t) {
  t.Field("roads", &Minimap::roads)
      .Field("buildings", &Minimap::buildings)
      .Field("garage", &Minimap::garage)
      .Field("ramps", &Minimap::ramps)
      .Field("character", &Minimap::character)
      .Field("miniView", &Minimap::miniView)
      .Field("miniButton", &Minimap::miniButton)
      .Field("northTag", &Minimap::northTag)
      .Field("fullMap", &Minimap::fullMap)
      .Field("fullView", &Minimap::fullView)
      .Field("fullButton", &Minimap::fullButton)
      .Field("cover", &Minimap::cover)
      .Field("range", &Minimap::range)
      .Field("fullMargin", &Minimap::fullMargin)
      .Field("key", &Minimap::key)
      .Field("roadColor", &Minimap::roadColor)
      .Field("buildingColor", &Minimap::buildingColor)
      .Field("garageColor", &Minimap::garageColor)
      .Field("rampColor", &Minimap::rampColor)
      .Field("carColor", &Minimap::carColor)
      .Field("playerColor", &Minimap::playerColor)
      .Op("ToggleFullMap", &Minimap::ToggleFullMap);
}

// The map's pieces do not move: their footprints are taken once.
void Minimap::Start() {
  pieces_.clear();
  // The bounds start inside out, so the first corner gathered replaces both ends.
  min_ = Vector3{1e9f, 0, 1e9f};
  max_ = Vector3{-1e9f, 0, -1e9f};
  // The order of these calls is the drawing order: pieces gathered later lie over earlier ones, so
  // roads come first.
  Gather(roads, roadColor);
  Gather(buildings, buildingColor);
  Gather(garage, garageColor);
  Gather(ramps, rampColor);
  // With nothing gathered the inside-out bounds would give the full map a huge negative span; zero
  // leaves just the margins.
  if (pieces_.empty()) min_ = max_ = Vector3{};
}

void Minimap::Gather(const std::vector<Ref<MeshRenderer>>& list, Color color) {
  for (const auto& ref : list) {
    const MeshRenderer* r = ref.get();
    if (!r) continue;
    const Vector3 half = r->mesh.size * 0.5f;
    Piece piece{{}, color};
    // Counter-clockwise seen from above with +X right and +Z up, as the map draws it.
    for (Vector2 c : {Vector2{-1, -1}, Vector2{1, -1}, Vector2{1, 1}, Vector2{-1, 1}}) {
      // Going through the transform gives the footprint the object's rotation and scale, so a
      // turned building is drawn turned.
      Vector3 p = r->transform()->TransformPoint({c.x * half.x, 0, c.y * half.z});
      p.y = 0;
      min_ = Vector3{std::min(min_.x, p.x), 0, std::min(min_.z, p.z)};
      max_ = Vector3{std::max(max_.x, p.x), 0, std::max(max_.z, p.z)};
      piece.corners.push_back(p);
    }
    // A mirrored or turned-over transform winds them the other way.
    const auto& k = piece.corners;
    // Twice the signed area of the first three corners, negative when they run clockwise. Corners
    // (-1, -1), (1, -1), (1, 1) give 2 * 2 - 0 * 2 = 4 and keep their order.
    if ((k[1].x - k[0].x) * (k[2].z - k[0].z) - (k[1].z - k[0].z) * (k[2].x - k[0].x) < 0)
      std::reverse(piece.corners.begin(), piece.corners.end());
    pieces_.push_back(std::move(piece));
  }
}

bool Minimap::fullMapOpen() const {
  const GameObject* g = fullMap.get();
  return g && g->activeSelf();
}

void Minimap::ToggleFullMap() {
  GameObject* g = fullMap.get();
  if (!g) return;
  g->SetActive(!g->activeSelf());
  // Refreshed at once, so if the map is among the cover's screens, the controls switch in this
  // same call and not at its next LateUpdate.
  if (HudCover* c = cover.get()) c->Refresh();
}

// Rebuilds the layer from nothing: the pieces, then the parked car, then the player's arrow on
// top. The player's position is passed apart from the centre because on the full map the two
// differ.
void Minimap::Draw(ShapeLayer& layer, Vector3 centre, Vector3 forward, float scale, Vector3 at,
                   Vector3 facing) {
  layer.Clear();
  for (const Piece& piece : pieces_) {
    auto& out = layer.Add(piece.color);
    for (Vector3 p : piece.corners) out.push_back(MapToView(p, centre, forward, scale));
  }
  auto upOnMap = [&](Vector3 from, Vector3 dir) {
    // Maps a point one metre ahead and takes its direction from the start point, which lands at
    // (0, 0). A direction with no ground component gives a zero vector, and the marker then points
    // up the map.
    Vector2 v = MapToView(from + Levelled(dir).normalized(), from, forward, 1);
    return v.magnitude() > 1e-4f ? v * (1 / v.magnitude()) : Vector2{0, 1};
  };
  // The parked car, while the player walks.
  const PlayerCharacter* who = character.get();
  const Vehicle* car = VehicleSceneManager::Instance()->activePlayerVehicle();
  if (car && who && !who->riding() && car->gameObject()->activeInHierarchy()) {
    const Transform* t = car->transform();
    const float w = kCarWidth / 2, l = kCarLength / 2;
    Marker(layer, {{-w, -l}, {w, -l}, {w, l * 0.6f}, {0, l}, {-w, l * 0.6f}},
           MapToView(t->position(), centre, forward, scale), upOnMap(t->position(), t->forward()), carColor);
  }
  const float a = kArrowLength / 2;
  Marker(layer, {{-a * 0.7f, -a}, {a * 0.7f, -a}, {0, a}}, MapToView(at, centre, forward, scale),
         upOnMap(at, facing), playerColor);
}

void Minimap::LateUpdate() {
  const PlayerCharacter* who = character.get();
  if (!who) return;
  // While riding, the map follows the car, whose position and heading stand for the player's.
  const Vehicle* car = who->riding() ? who->vehicle() : nullptr;
  const Transform* focus = car ? car->transform() : who->transform();
  const Vector3 at = focus->position();
  // Straight up or down the heading has no direction on the ground: the last one holds.
  if (Levelled(focus->forward()).sqrMagnitude() > 1e-4f) heading_ = Levelled(focus->forward()).normalized();

  if (Input::GetKeyDown(key)) {
    // Opening and closing go through different buttons: the full map's own while it is open, the
    // corner map's otherwise.
    Button* b = fullMapOpen() ? fullButton.get() : miniButton.get();
    if (b) b->Click();  // only where a tap could: not under another screen
  }

  ShapeLayer* mini = miniView.get();
  if (mini && mini->isActiveAndEnabled() && CanvasesEnabled(*mini->gameObject())) {
    const RectTransform* rect = mini->gameObject()->GetComponent<RectTransform>();
    // Half the shorter side, so the circle of `range` metres round the player fits the view
    // whatever its shape.
    const float radius = rect ? std::min(rect->screenRect().width, rect->screenRect().height) / 2 : 0;
    // A radius of 100 units and a range of 50 m give 2 units a metre. The player is also the
    // centre and the heading, so the arrow stays in the middle pointing up while the map turns.
    Draw(*mini, at, heading_, range > 0 ? radius / range : 1, at, heading_);
    if (RectTransform* tag = northTag.get(); tag && rect) {
      // One metre north at scale 1 gives a unit vector, which places the tag 22 units inside the
      // edge. Facing east it is (-1, 0), at the left of the map.
      const Vector2 north = MapToView(at + Vector3::forward(), at, heading_, 1);
      const Vector2 c = rect->screenRect().center() + north * (radius - 22);
      tag->SetPosition({c.x, c.y, 0});
    }
  }
  ShapeLayer* full = fullView.get();
  if (full && fullMapOpen() && full->isActiveAndEnabled()) {
    const RectTransform* rect = full->gameObject()->GetComponent<RectTransform>();
    if (!rect) return;
    const Rect r = rect->screenRect();
    const float spanX = max_.x - min_.x + 2 * fullMargin, spanZ = max_.z - min_.z + 2 * fullMargin;
    // The smaller ratio makes both sides fit: a 500 by 250 m area in a 1000 by 1000 view gets
    // min(2, 4) = 2 units a metre. The floor of 1 keeps an empty map without margins from dividing
    // by zero.
    const float scale = std::min(r.width / std::max(spanX, 1.f), r.height / std::max(spanZ, 1.f));
    // Centred on the middle of the bounds with north up, so here the map stands still and the
    // arrow moves and turns.
    Draw(*full, (min_ + max_) * 0.5f, Vector3::forward(), scale, at, heading_);
  }
}

}  // namespace freeride
