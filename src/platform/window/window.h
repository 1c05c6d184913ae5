// The game's window: an SDL2 window with an OpenGL 3.3 core context. Offscreen (SDL's offscreen
// driver, no display needed) for `run --render` and tests, a real resizable window for `play`.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace freeride {

struct WindowOptions {
  int width = 1280, height = 720;
  bool offscreen = false;  // SDL's offscreen video driver: nothing is shown, no display is needed
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Freeride";
};

class Window {
 public:
  // Null, with the reason in `error`, when there is no display or no OpenGL 3.3 context.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Drawable size in pixels (a window on a high-density screen has more pixels than points).
  int width() const;
  int height() const;
  // Window coordinates (as mouse events report them) per drawable pixel.
  float pointScale() const;
  bool vsync() const { return vsync_; }
  // Whether what is presented is seen: not with the offscreen driver (the page's canvas always is).
  bool shown() const { return !offscreen_; }
  void Present();
  void ToggleFullscreen();
  bool fullscreen() const { return fullscreen_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  bool fullscreen_ = false;
  bool offscreen_ = false;
};

}  // namespace freeride
