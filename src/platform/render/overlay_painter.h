// What the ad SDKs draw with over the game and its UI, as real ones draw their own views: boxes, discs
// and labels in canvas units (the 1920x1080 reference, origin bottom left).
#pragma once

#include <string_view>

#include "platform/engine/math.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace freeride {

class OverlayPainter {
 public:
  virtual ~OverlayPainter() = default;
  // The whole window in canvas units: wider or taller than the reference canvas when the window's aspect
  // differs from 16:9, so a full-screen ad covers the letterbox bars too.
  virtual Rect screen() const = 0;
  virtual void Box(const Rect& r, Color c, float cornerRadius = 0) = 0;
  virtual void Disc(Vector2 centre, float radius, Color c) = 0;
  virtual void Label(const Rect& r, std::string_view text, float size, Color c,
                     TextAnchor anchor = TextAnchor::MiddleCenter, bool bold = false) = 0;
};

}  // namespace freeride
