#include "app/render_host.h"

#include <chrono>

#include "character/skinned_mesh_renderer.h"
#include "platform/engine/log.h"

namespace freeride {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void AddGameDrawables(Renderer& renderer) {
  renderer.AddDrawableSource([](World& world, std::vector<ExtraDrawable>& out) {
    for (auto* skinned : world.FindObjectsOfType<SkinnedMeshRenderer>())
      if (skinned->enabled()) out.push_back({skinned->transform(), skinned->mesh, skinned->material});
  });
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
  SessionRenderer* self = r.get();
  session.AddFrameObserver([self](World& world) { self->Draw(world); });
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
  renderer_->DrawFrame(&world, width_, height_, world.time().realtime);
  renderer_->Finish();
  times_.FrameStarted(start, renderer_->stats().drawCalls);
  if (!drawn_) firstFrameAt_ = SteadySeconds();
  drawn_ = true;
}

}  // namespace freeride
