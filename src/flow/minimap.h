// The map in the corner: top down round the player, turning so that the way the car (or the character
// on foot) faces points up, with the roads, the buildings, the garage, the ramps, the parked car while on
// foot and an arrow for the player. A tap on it or M opens the full map (the whole ground, north up);
// a tap, M or the back key closes it. Both are flat polygons built from the scene's own road and prop
// objects each frame they show (a ShapeLayer each), so they cost a few hundred vertices and only the
// pixels they cover.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/type_table.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shape_layer.h"

namespace freeride {

class HudCover;
class PlayerCharacter;

// Where a point of the ground lands on a map centred on `centre` with `forward` (levelled) pointing up
// and `scale` canvas units per metre: canvas units from the map's centre, x right, y up. The world's
// +X lies to the right of +Z, as a driver heading north sees east on the right.
Vector2 MapToView(Vector3 world, Vector3 centre, Vector3 forward, float scale);

class Minimap : public Component {
 public:
  // Authored.
  std::vector<Ref<MeshRenderer>> roads;      // flat road surfaces
  std::vector<Ref<MeshRenderer>> buildings;  // boxes, drawn by their footprint
  std::vector<Ref<MeshRenderer>> garage;
  std::vector<Ref<MeshRenderer>> ramps;
  Ref<PlayerCharacter> character;
  Ref<ShapeLayer> miniView;     // the corner map
  Ref<Button> miniButton;       // a tap on the corner map; M clicks it
  Ref<RectTransform> northTag;  // optional: an "N" kept on the corner map's rim towards north
  Ref<GameObject> fullMap;      // the full map's panel
  Ref<ShapeLayer> fullView;     // its map
  Ref<Button> fullButton;       // a tap on the full map closes it; M and the back key click it
  Ref<HudCover> cover;          // told when the full map opens or closes
  float range = 80;             // metres from the corner map's centre to its rim
  float fullMargin = 8;         // metres of ground round everything on the full map
  std::string key = "M";
  Color roadColor{0.36f, 0.37f, 0.4f, 1};
  Color buildingColor{0.62f, 0.55f, 0.48f, 1};
  Color garageColor{0.2f, 0.55f, 0.95f, 1};
  Color rampColor{1, 0.62f, 0.16f, 1};
  Color carColor{0.95f, 0.2f, 0.2f, 1};
  Color playerColor = Color::white();

  // Bound to the two buttons: opens the full map over the game, or closes it.
  void ToggleFullMap();
  bool fullMapOpen() const;

  static void Describe(TypeTable<Minimap>& t);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  struct Piece {
    std::vector<Vector3> corners;  // the footprint, on the ground
    Color color;
  };
  void Gather(const std::vector<Ref<MeshRenderer>>& list, Color color);
  // Every piece, the parked car and the player's arrow, seen from `centre` with `forward` up.
  void Draw(ShapeLayer& layer, Vector3 centre, Vector3 forward, float scale, Vector3 at, Vector3 facing);

  std::vector<Piece> pieces_;
  Vector3 min_, max_;  // the ground the pieces cover
  Vector3 heading_ = Vector3::forward();
};

}  // namespace freeride
