// What lies over the game and its UI and is not the game's: the ad SDKs' own views, as real ones draw
// theirs. Each adds itself to its World's Overlays; whoever draws the UI paints them after the canvases,
// bottom first, with boxes, discs and labels in canvas units (the 1920x1080 reference, origin bottom
// left), and gives them the pointer first.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace freeride {

class OverlayPainter {
 public:
  virtual ~OverlayPainter() = default;
  // The whole window in canvas units: wider or taller than the reference canvas when the window's aspect
  // differs from 16:9, so a full-screen ad covers the letterbox bars too.
  virtual Rect screen() const = 0;
  // The part of it clear of the system's insets (a notch, a gesture bar), where views and buttons go.
  virtual Rect safeArea() const = 0;
  virtual void Box(const Rect& r, Color c, float cornerRadius = 0) = 0;
  virtual void Disc(Vector2 centre, float radius, Color c) = 0;
  virtual void Label(const Rect& r, std::string_view text, float size, Color c,
                     TextAnchor anchor = TextAnchor::MiddleCenter, bool bold = false) = 0;
};

class Overlay {
 public:
  virtual ~Overlay() = default;
  // Draws what shows now; `now` is the World's real-time clock. Painting may note that it was drawn,
  // and changes nothing else.
  virtual void Paint(OverlayPainter& painter, double now) = 0;
  // True while it covers the whole screen: it takes every pointer event, and nothing under it gets one.
  virtual bool CoversScreen() const { return false; }
  // A press (down) or release at `position`; `screen` is the safe area (canvas units, see
  // OverlayPainter::safeArea).
  // True when it took it (the pointer was over it).
  virtual bool Pointer(bool down, Vector2 position, const Rect& screen, double now) = 0;
};

// A World's overlays, bottom first. An overlay adds itself once and lives as long as the World.
class Overlays : public WorldSystem {
 public:
  // Overlays of a greater depth lie over those of a smaller one.
  void Add(Overlay& overlay, int depth) {
    auto at = entries_.begin();
    while (at != entries_.end() && at->first <= depth) ++at;
    entries_.insert(at, {depth, &overlay});
  }
  // A copy: an overlay's pointer or paint may make another system, which may add itself.
  std::vector<Overlay*> BottomFirst() const {
    std::vector<Overlay*> out;
    out.reserve(entries_.size());
    for (auto& entry : entries_) out.push_back(entry.second);
    return out;
  }

 private:
  std::vector<std::pair<int, Overlay*>> entries_;
};

}  // namespace freeride
