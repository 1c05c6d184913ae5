// The host's side of drawing: `run --render` draws every frame a session advances into an offscreen
// window and gives the script `screenshot FILE`; both it and `play` add the game's own drawables.
#pragma once

#include <memory>
#include <string>

#include "app/session.h"
#include "platform/render/frame_times.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"

namespace freeride {

// The game's renderers beyond the platform's MeshRenderer (the character's skinned meshes).
void AddGameDrawables(Renderer& renderer);

// The steady clock in seconds, as FrameTimes and firstFrameAt count.
double SteadySeconds();

class SessionRenderer {
 public:
  // Opens the offscreen window and renderer and hooks them to `session`; null with the reason when it
  // cannot (no OpenGL). The session's options give the size.
  static std::unique_ptr<SessionRenderer> Attach(Session& session, std::string* error);
  const FrameTimes& frameTimes() const { return times_; }
  // When the first frame was finished, on the steady clock in seconds; negative before it.
  double firstFrameAt() const { return firstFrameAt_; }

 private:
  SessionRenderer() = default;
  void Draw(World& world);

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  FrameTimes times_;
  int width_ = 0, height_ = 0;
  bool drawn_ = false;
  double firstFrameAt_ = -1;
};

}  // namespace freeride
