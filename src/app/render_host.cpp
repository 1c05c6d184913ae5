/*
 * Draws a session's world into an offscreen window, measures each frame and writes screenshots, on
 * request or whenever the visible screen changes. Attach opens the window and renderer and hooks
 * itself to the session; from then on an advanced frame goes through Draw and then CheckScreen,
 * while ScreenshotEveryScreen adds a check on the session's commands. Frames reach the renderer
 * through DrawWorld, which sets the shared Screen size first.
 */
#include "app/render_host.h"

#include <chrono>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "character/skinned_mesh_renderer.h"
#include "platform/device/screen.h"
#include "platform/engine/log.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/ui/canvas.h"

namespace freeride {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Skinned meshes are looked up anew each time the renderer asks for drawables, so ones spawned or
// disabled since the last frame need no bookkeeping.
void AddGameDrawables(Renderer& renderer) {
  renderer.AddDrawableSource([](World& world, std::vector<ExtraDrawable>& out) {
    for (auto* skinned : world.FindObjectsOfType<SkinnedMeshRenderer>())
      if (skinned->enabled()) out.push_back({skinned->transform(), skinned->mesh, skinned->material});
  });
}

void DrawWorld(Renderer& renderer, World& world, int width, int height, const UiDrawList* overlay) {
  Screen::SetSize(width, height);
  renderer.DrawFrame(&world, width, height, world.time().realtime, overlay);
}

std::unique_ptr<SessionRenderer> SessionRenderer::Attach(Session& session, std::string* error) {
  std::unique_ptr<SessionRenderer> r(new SessionRenderer());
  r->width_ = session.options().windowWidth;
  r->height_ = session.options().windowHeight;
  WindowOptions wo;
  wo.width = r->width_;
  wo.height = r->height_;
  wo.offscreen = true;
  std::string why;
  r->window_ = Window::Open(wo, &why);
  if (!r->window_) {
    if (error) *error = "--render: " + why;
    return nullptr;
  }
  r->renderer_ = Renderer::Create(session.options().assetsDir, &why);
  if (!r->renderer_) {
    if (error) *error = "--render: " + why;
    return nullptr;
  }
  AddGameDrawables(*r->renderer_);
  // The session's observer and command hold this raw pointer, so the returned object must stay
  // alive as long as the session can run frames or commands.
  SessionRenderer* self = r.get();
  session.AddFrameObserver([self](World& world) {
    self->Draw(world);
    self->CheckScreen(world, true);
  });
  session.SetCommand("screenshot", [self, &session](const ScriptLine& l) {
    if (l.tokens.size() != 2) throw ScriptError(l.number, "screenshot FILE");
    std::filesystem::path file = l.tokens[1];
    if (file.extension() != ".png") throw ScriptError(l.number, "screenshot: FILE must end in .png");
    if (!self->drawn_) self->Draw(session.world());  // nothing advanced yet: draw the boot frame
    std::string problem;
    if (!self->renderer_->WriteScreenshot(file, &problem))
      throw ScriptError(l.number, "screenshot: " + problem);
  });
  return r;
}

void SessionRenderer::Draw(World& world) {
  double start = SteadySeconds();
  renderer_->SetQuality(quality_.Current(world).render);
  DrawWorld(*renderer_, world, width_, height_);
  if (window_->shown()) {  // in the page, where a drawn run shows its frames as it goes
    renderer_->Present(width_, height_);
    window_->Present();
  }
  renderer_->Finish();
  times_.FrameStarted(start, renderer_->stats().drawCalls);
  sceneTimes_.FrameStarted(world.activeSceneName(), start, renderer_->stats().drawCalls);
  cpuMs_.push_back(renderer_->stats().cpuMs);
  triangles_ = renderer_->stats().triangles;
  if (!drawn_) firstFrameAt_ = SteadySeconds();
  drawn_ = true;
}

}  // namespace freeride

namespace freeride {
namespace {

// What makes one screen differ from another: the scene, the shown children of every shown canvas, and
// a full-screen ad over them.
std::vector<std::string> ScreenOf(World& world) {
  // The scene name is always the first element: CheckScreen builds file names from it and looks
  // for new parts from index 1 on.
  std::vector<std::string> parts{world.activeSceneName()};
  for (auto* canvas : world.FindObjectsOfType<Canvas>()) {
    if (!canvas->enabled()) continue;
    for (auto* child : canvas->transform()->children())
      if (child->gameObject()->activeInHierarchy()) parts.push_back(child->gameObject()->name());
  }
  if (auto* ads = world.FindSystem<AdDisplay>(); ads && ads->IsOpen()) parts.push_back("ad-" + ads->format());
  return parts;
}

}  // namespace

void SessionRenderer::ScreenshotEveryScreen(Session& session, const std::filesystem::path& dir) {
  screensDir_ = dir;
  session.AddCommandObserver([this](World& world) { CheckScreen(world, false); });
}

void SessionRenderer::CheckScreen(World& world, bool drawnNow) {
  if (screensDir_.empty()) return;
  std::vector<std::string> now = ScreenOf(world);
  // screen_ starts empty while ScreenOf gives at least the scene's name, so the first check always
  // takes a screenshot.
  if (now == screen_) return;
  // Named after what appeared; a screen that only lost something is named after its scene.
  std::string what;
  // With Menu, Main before and Menu, Main, SettingPanel now, only SettingPanel is new, and the
  // name becomes Menu-SettingPanel behind its number. The first new part wins.
  for (size_t i = 1; i < now.size() && what.empty(); ++i)
    if (std::find(screen_.begin(), screen_.end(), now[i]) == screen_.end()) what = "-" + now[i];
  // Remembered before the write, so a failed screenshot is not tried again on each frame.
  screen_ = now;
  // Goes round Draw, so this extra picture does not count in the frame times.
  if (!drawnNow) DrawWorld(*renderer_, world, width_, height_);
  std::string name = fmt::format("{:02}-{}{}", ++screens_, now[0], what);
  // Object names may hold slashes or spaces; Garage/Shop becomes Garage_Shop, which keeps the file
  // directly inside the directory.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  std::filesystem::path file = screensDir_ / (name + ".png");
  std::string error;
  if (renderer_->WriteScreenshot(file, &error)) return;
  Log::Error("Screenshot: {}", error);
  if (failedScreenshots_++ == 0) firstScreenshotFailure_ = error;
}

}  // namespace freeride
