// The window's events reaching the game: mouse and fingers through the UI's pointer path, keys by SDL
// name into Input, game controllers (opened as they are plugged in) into Input's pad state, a phone's
// accelerometer into Input's acceleration (turned to the screen's axes). The keys the
// window keeps for itself come back as actions. A window that loses the focus or is minimised sends
// the game to the background, as a phone's home button does, and brings it back with the focus.
#pragma once

#include <map>

#include "platform/engine/world.h"
#include "platform/window/window.h"

namespace freeride {

struct WindowActions {
  bool quit = false;
  bool toggleFullscreen = false;  // F11
  bool screenshot = false;        // F12
  bool toggleFrameTimes = false;  // F3
};

class WindowEvents {
 public:
  WindowEvents();
  ~WindowEvents();
  WindowEvents(const WindowEvents&) = delete;
  WindowEvents& operator=(const WindowEvents&) = delete;

  // Drains the event queue into `world`.
  WindowActions Poll(World& world, const Window& window);

 private:
  int FingerPointer(long long fingerId, bool add);
  void OpenAccelerometer();
  void Focus(World& world, bool focused);

  std::map<int, void*> pads_;  // joystick instance id -> SDL_GameController
  std::map<long long, int> fingers_;
  // The game went to the background because the window lost the focus (not because an ad covers it).
  bool away_ = false;
  bool controllers_ = false;
  bool sensors_ = false;
  void* accelerometer_ = nullptr;  // SDL_Sensor
};

}  // namespace freeride
