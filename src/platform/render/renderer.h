// Draws a World as its main camera sees it, then its UI canvas, into a frame of its own (screenshots
// read it back; a window shows it with Present). It reads the World after the frame's Update and
// LateUpdate and changes no game state; the host sets the Screen's size to the frame it draws, so that
// ScreenPointToRay agrees with what is drawn.
//
// Main thread only; needs a current OpenGL 3.3 core context (see platform/window/window.h). GL errors
// are not checked: a failing call draws nothing and the frame goes on.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/render/graphics_quality.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/ui_draw_list.h"

namespace freeride {

struct RenderStats {
  int drawCalls = 0;        // every draw call of the frame: shadow, scene, sky and UI
  bool shadows = false;     // the sun's shadows drawn this frame
  int shadowDrawCalls = 0;  // of the draw calls, the shadow map's: 0 when its casters and sun had not moved
  int sceneWidth = 0, sceneHeight = 0;  // the pixels the scene was drawn at; 0 without a camera
  int objects = 0;                      // mesh renderers drawn after culling
  int culled = 0;                       // mesh renderers outside the view
  long long triangles = 0;              // in the view (the shadow pass not counted)
  double cpuMs = 0;                     // culling, sorting, buffer updates and submission
  std::string glRenderer;               // GL_RENDERER, for reference images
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
  // Compiles and links five shader programs: once per context. Null, with the reason, when the context
  // is older than 3.3 or a shader fails to build. Materials come from `assetsDir`/materials.json;
  // problems with it are logged and the rest load.
  static std::unique_ptr<Renderer> Create(const std::filesystem::path& assetsDir, std::string* error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // How the next frames' scenes are drawn (High's by default); a scale is kept within 0.25 to 1. Cheap:
  // both shadings are linked at creation, and a smaller target is made once on the next frame.
  void SetQuality(const RenderQuality& quality);
  const RenderQuality& quality() const;

  // Called every frame, after the World's mesh renderers are collected.
  void AddDrawableSource(DrawableSource source);

  // Draws from this place instead of the main camera's (its lens stays the main camera's): a replay's
  // orbit and free cameras, which must not move anything of the World they look at. Nothing: the camera's.
  struct ViewPose {
    Vector3 position;
    Quaternion rotation;
  };
  void SetViewPose(std::optional<ViewPose> pose);

  // The frame: the scene (or a plain colour without a camera), the UI over it and then `overlay` (the
  // window's own, such as frame times). `world` may be null. Costs about one draw call per distinct
  // mesh and texture in view, plus the shadow map's and the UI's; a mesh or texture seen for the first
  // time is built then and kept. Once warm it allocates nothing itself (building the UI list may).
  // Never fails: a missing material or texture draws the renderer's own colour, warned of once.
  void DrawFrame(World* world, int width, int height, double realtimeNow,
                 const UiDrawList* overlay = nullptr);
  // The finished frame onto the window's framebuffer (one blit), scaled to fit when sizes differ.
  void Present(int windowWidth, int windowHeight);
  // Waits until the frame is drawn, as presenting does (offscreen frames are never presented). On
  // llvmpipe, letting the next frame's CPU work run beside the last one's rasterising (a flush) cost a
  // fifth of the median and made the frame times bunch (p99) on two cores.
  void Finish();
  // The last frame, RGBA, top row first; waits for the GPU to finish it. False before the first frame.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  // The last frame as a PNG; false with the reason before the first frame or when the file cannot be
  // written.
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
