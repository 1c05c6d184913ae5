// The host's side of drawing: `run --render` draws every frame a session advances into an offscreen
// window and gives the script `screenshot FILE`; both it and `play` add the game's own drawables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "platform/render/frame_times.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"

namespace freeride {

// The game's renderers beyond the platform's MeshRenderer (the character's skinned meshes).
void AddGameDrawables(Renderer& renderer);

// Draws `world` into a frame of `width` x `height` pixels, with `overlay` (the window's own) on top. The
// World's Screen takes the frame's size first, so its cameras map the pointers on what is drawn.
void DrawWorld(Renderer& renderer, World& world, int width, int height, const UiDrawList* overlay = nullptr);

// The steady clock in seconds, as FrameTimes and firstFrameAt count.
double SteadySeconds();

class SessionRenderer {
 public:
  // Opens the offscreen window and renderer and hooks them to `session`; null with the reason when it
  // cannot (no OpenGL). The session's options give the size.
  static std::unique_ptr<SessionRenderer> Attach(Session& session, std::string* error);
  // Writes a PNG into `dir` whenever the screen changes (another scene, a panel shown or hidden, an ad
  // covering the game), named by its order, scene and what appeared: 03-Menu-SettingPanel.png.
  void ScreenshotEveryScreen(Session& session, const std::filesystem::path& dir);
  // How many of those could not be written (each logged), and the first one's reason; such a run fails.
  int failedScreenshots() const { return failedScreenshots_; }
  const std::string& firstScreenshotFailure() const { return firstScreenshotFailure_; }
  const FrameTimes& frameTimes() const { return times_; }
  const SceneFrameTimes& sceneFrameTimes() const { return sceneTimes_; }
  // Milliseconds of every frame's CPU side of drawing (culling, sorting, buffers, submission).
  const std::vector<double>& cpuMs() const { return cpuMs_; }
  // The last drawn frame's figures.
  const RenderStats& renderStats() const { return renderer_->stats(); }
  long long lastTriangles() const { return triangles_; }
  // When the first frame was finished, on the steady clock in seconds; negative before it.
  double firstFrameAt() const { return firstFrameAt_; }

 private:
  SessionRenderer() = default;
  void Draw(World& world);
  void CheckScreen(World& world, bool drawnNow);

  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  FrameTimes times_;
  SceneFrameTimes sceneTimes_;
  GraphicsQualityFollower quality_{false};
  std::vector<double> cpuMs_;
  long long triangles_ = 0;
  int width_ = 0, height_ = 0;
  bool drawn_ = false;
  double firstFrameAt_ = -1;
  std::filesystem::path screensDir_;
  std::vector<std::string> screen_;  // what the last screenshot showed
  int screens_ = 0;
  int failedScreenshots_ = 0;
  std::string firstScreenshotFailure_;
};

}  // namespace freeride
