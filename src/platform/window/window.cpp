#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

#include "platform/render/gl.h"

namespace freeride {
namespace {

// Xlib answers a failed request by ending the process (exit 1) from inside SDL: a GL driver that does
// not load makes the server refuse glXCreateContext so. While the window and its context are made, a
// refused request is noted instead and the window fails with the reason. Xlib is found at run time: it
// is SDL's, already loaded when SDL talks to an X server, and absent (nothing to guard) otherwise.
class XErrorGuard {
 public:
  XErrorGuard() {
#if !defined(__EMSCRIPTEN__)  // a page has no X server, and asking its loader for a symbol aborts it
    set_ = reinterpret_cast<Setter>(::dlsym(RTLD_DEFAULT, "XSetErrorHandler"));
    if (set_) previous_ = set_(&Note);
#endif
  }
  ~XErrorGuard() {
    if (set_) set_(previous_);
  }
  XErrorGuard(const XErrorGuard&) = delete;
  XErrorGuard& operator=(const XErrorGuard&) = delete;
  bool refused() const {
    return refused_.load();
  }

 private:
  using Handler = int (*)(void* display, void* event);
  using Setter = Handler (*)(Handler);
  static int Note(void*, void*) {
    refused_ = true;
    return 0;
  }
  static inline std::atomic<bool> refused_{false};
  Setter set_ = nullptr;
  Handler previous_ = nullptr;
};

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  // The offscreen driver is chosen over whatever the environment names: `run --render` must never
  // put a window on someone's desktop.
  // In the browser there is only the page's canvas, which shows what is drawn.
  if (options.offscreen && !gl::kEmbedded)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the host handles its own signals
  // Video and the GL library stay up for the life of the process once opened: a window closing must
  // not unload Mesa (the next window would load it again, and its allocations would vanish from leak
  // reports with the library, beyond naming).
  static bool videoUp = false;
  if (!videoUp) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display");
    videoUp = true;
  }
  // SDL falls back on its offscreen driver when it finds no screen; a player's window must be seen, so
  // that driver serves only when asked for.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  if (!options.offscreen && (driver == "offscreen" || driver == "dummy") && !(wanted && driver == wanted)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp = false;
    if (error) *error = "no display (DISPLAY and WAYLAND_DISPLAY name no screen)";
    return nullptr;
  }

  XErrorGuard xErrors;
  auto refused = [&] {
    if (error) *error = "the X server refused an OpenGL request; is a GL driver installed?";
    return nullptr;
  };
  static bool glLoaded = false;
  if (!glLoaded && SDL_GL_LoadLibrary(nullptr) != 0) return fail("no OpenGL library");
  if (xErrors.refused()) return refused();
  glLoaded = true;
  std::unique_ptr<Window> w(new Window());
  w->offscreen_ = options.offscreen && !gl::kEmbedded;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, gl::kMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl::kMinor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gl::kEmbedded ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own framebuffer
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (!options.offscreen) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->fullscreen_ = options.fullscreen;
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
  if (!w->window_) return fail("cannot open a window");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (xErrors.refused()) return refused();
  if (!w->context_)
    return fail(gl::kEmbedded ? "no OpenGL ES 3.0 (WebGL 2) context" : "no OpenGL 3.3 core context");
  w->vsync_ = !options.offscreen && options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!w->vsync_) SDL_GL_SetSwapInterval(0);
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w > 0 ? w : 1;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h > 0 ? h : 1;
}

float Window::pointScale() const {
  int points = 0, h = 0;
  SDL_GetWindowSize(window_, &points, &h);
  return points > 0 ? static_cast<float>(width()) / static_cast<float>(points) : 1.f;
}

void Window::Present() {
  if (!offscreen_) SDL_GL_SwapWindow(window_);
}

void Window::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace freeride
