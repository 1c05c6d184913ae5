// Draws a World as its main camera sees it, then its UI canvas, into a frame of its own (screenshots
// read it back; a window shows it with Present). A view only: it reads the World after the frame's
// Update and LateUpdate and changes nothing but the main camera's screen size, which it sets to the frame
// so that ScreenPointToRay agrees with what is drawn.
//
// Needs a current OpenGL 3.3 core context (see platform/window/window.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/ui_draw_list.h"

namespace freeride {

struct RenderStats {
  int drawCalls = 0;        // every draw call of the frame: shadow, scene, sky and UI
  int objects = 0;          // mesh renderers drawn after culling
  int culled = 0;           // mesh renderers outside the view
  long long triangles = 0;  // in the view (the shadow pass not counted)
  double cpuMs = 0;         // culling, sorting, buffer updates and submission
  std::string glRenderer;   // GL_RENDERER, for reference images
};

// What a renderer outside the platform (the character's skinned meshes) adds to the frame.
struct ExtraDrawable {
  Transform* transform = nullptr;
  MeshDesc mesh;
  std::string material;
};
using DrawableSource = std::function<void(World&, std::vector<ExtraDrawable>&)>;

class Renderer {
 public:
  // Null, with the reason, when the context lacks what the renderer needs. Materials come from
  // `assetsDir`/materials.json; problems with it are logged.
  static std::unique_ptr<Renderer> Create(const std::filesystem::path& assetsDir, std::string* error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void AddDrawableSource(DrawableSource source);

  // The frame: the scene (or a plain colour without a camera), the UI over it and then `overlay` (the
  // window's own, such as frame times). `world` may be null.
  void DrawFrame(World* world, int width, int height, double realtimeNow,
                 const UiDrawList* overlay = nullptr);
  // The finished frame onto the window's framebuffer, scaled to fit when sizes differ.
  void Present(int windowWidth, int windowHeight);
  // Sends the frame to the GPU, as presenting would (offscreen frames are never presented); reading
  // pixels waits for it.
  void Flush();
  // The last frame, RGBA, top row first.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  bool WriteScreenshot(const std::filesystem::path& file, std::string* error);

  const RenderStats& stats() const { return stats_; }
  int frameWidth() const;
  int frameHeight() const;

 private:
  Renderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace freeride
