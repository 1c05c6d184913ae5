// The pointer devices as the game reads them: mouse position and buttons, touches. The host (or the
// window) feeds them with the setters; "down" and "up" hold for the one frame in which they happened.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"

namespace freeride {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  Vector2 position;
  Vector2 deltaPosition;  // moved since the previous frame
  TouchPhase phase = TouchPhase::Canceled;
};

// Per-World device state; LateFrame ends the frame's down/up flags and lifted touches.
class InputState : public WorldSystem {
 public:
  static constexpr int kMouseButtons = 3;

  Vector2 mousePosition;
  struct Button {
    bool held = false;
    bool down = false;  // pressed since the last frame ended
    bool up = false;    // released since the last frame ended
  };
  std::array<Button, kMouseButtons> buttons;
  std::vector<Touch> touches;
  // Keys by SDL name ("W", "Up", "Space", "Escape"), game-controller buttons by SDL name ("a", "start")
  // and controller axes by SDL name ("leftx", "triggerright") in -1..1.
  std::map<std::string, Button, std::less<>> keys;
  std::map<std::string, Button, std::less<>> padButtons;
  std::map<std::string, float, std::less<>> padAxes;
  // The accelerometer, in g along the screen's axes (x right, y up, z out of the screen). At rest it
  // points away from the earth: an upright screen reads (0, 1, 0), one lying face up (0, 0, 1). A device
  // without one reads zero.
  Vector3 acceleration;

  void LateFrame() override;
};

class Input {
 public:
  // Screen pixels, origin bottom-left; z is 0.
  static Vector3 mousePosition();
  // Button 0 is the primary button; any other index than 0..2 reads false.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);

  static int touchCount();
  // Out of range gives a cancelled touch with fingerId -1 and an error line.
  static Touch GetTouch(int index);

  // Keys by SDL name; an unknown or never pressed key reads false.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  // Game controller (the first one connected): buttons and axes by SDL name; absent ones read 0/false.
  static bool GetPadButton(std::string_view name);
  static bool GetPadButtonDown(std::string_view name);
  static float GetPadAxis(std::string_view name);
  // The accelerometer as InputState keeps it; zero without one.
  static Vector3 acceleration();

  // ---- the host's side
  static void SetMousePosition(Vector2 position);
  static void PressMouse(int button);
  static void ReleaseMouse(int button);
  static void BeginTouch(int fingerId, Vector2 position);
  static void MoveTouch(int fingerId, Vector2 position);
  static void EndTouch(int fingerId);
  static void CancelTouch(int fingerId);
  // Key and controller state as events report it (a repeated press of a held key is no new press).
  static void SetKey(std::string_view name, bool down);
  static void SetPadButton(std::string_view name, bool down);
  static void SetPadAxis(std::string_view name, float value);  // clamped to -1..1
  static void SetAcceleration(Vector3 g);  // a reading that is not finite reads as none (zero)
  // An accelerometer's reading along the device's own axes (held in portrait: x right, y up, z out of the
  // screen) in the screen's axes, with the display turned `quarterTurns` anticlockwise from portrait (a
  // landscape phone with its right side up: 1).
  static Vector3 DeviceToScreen(Vector3 device, int quarterTurns);

 private:
  static InputState& State() { return World::Get().System<InputState>(); }
};

}  // namespace freeride
