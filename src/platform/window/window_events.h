// The window's events reaching the game: mouse and fingers through the UI's pointer path, keys by SDL
// name into Input, game controllers (opened as they are plugged in) into Input's pad state, a phone's
// accelerometer into Input's acceleration (turned to the screen's axes). The keys the
// window keeps for itself come back as actions. A window that loses the focus or is minimised sends
// the game to the background, as a phone's home button does, and brings it back with the focus.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/engine/world.h"
#include "platform/window/window.h"
#include "platform/window/window_input.h"

namespace freeride {

struct WindowActions {
  bool quit = false;
  bool toggleFullscreen = false;  // F11
  bool screenshot = false;        // F12
  bool toggleFrameTimes = false;  // F3
  bool bugReport = false;         // F9
};

class WindowEvents {
 public:
  WindowEvents();
  ~WindowEvents();
  WindowEvents(const WindowEvents&) = delete;
  WindowEvents& operator=(const WindowEvents&) = delete;

  // Drains the event queue into `world`.
  WindowActions Poll(World& world, const Window& window);
  // Hears each input just before the game gets it (a recorder).
  void SetInputObserver(std::function<void(const WindowInput&)> observer) { observer_ = std::move(observer); }

 private:
  int FingerPointer(long long fingerId, bool add);
  void OpenAccelerometer();

  std::map<int, void*> pads_;  // joystick instance id -> SDL_GameController
  std::map<long long, int> fingers_;
  WindowInputs inputs_;
  std::vector<WindowInput> polled_;
  std::function<void(const WindowInput&)> observer_;
  bool controllers_ = false;
  bool sensors_ = false;
  void* accelerometer_ = nullptr;  // SDL_Sensor
};

}  // namespace freeride
