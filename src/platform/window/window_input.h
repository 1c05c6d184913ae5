// A window's input as the game receives it, apart from the events it came in: what the window hands the
// game each frame, written into a recording as one line of text and handed to the game again on replay.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/world.h"
#include "platform/render/ui_draw_list.h"

namespace freeride {

struct WindowInput {
  // Screen: the size the game's cameras map screen points on (Screen::SetSize), as the last frame drawn.
  // Leave: the mouse left the window. Tilt: the device's acceleration turned to the screen (x, y, z).
  enum class Kind { Pointer, Key, PadButton, PadAxis, Focus, Screen, Leave, Tilt };
  Kind kind = Kind::Key;
  // Pointer: window pixels from the top left, its id (kMousePointerId or a finger's), the window's size
  // (Screen: the size alone).
  UiPointerEvent pointer = UiPointerEvent::Move;
  float x = 0, y = 0;
  int id = 0;
  int width = 0, height = 0;
  std::string name;   // Key and PadButton: the SDL name; PadAxis: the axis
  bool down = false;  // Key, PadButton; Focus: true when the window has it
  float value = 0;    // PadAxis; Tilt: z
  static WindowInput Tilt(Vector3 a) {
    WindowInput in;
    in.kind = Kind::Tilt;
    in.x = a.x;
    in.y = a.y;
    in.value = a.z;
    return in;
  }
};

// Exact text (floats as their shortest round-trip digits), and back; nothing for text that is no input.
std::string EncodeWindowInput(const WindowInput& input);
std::optional<WindowInput> DecodeWindowInput(std::string_view text);

// Hands inputs to the game: pointers through the UI, keys, the pad, and the focus as the phone's home
// button (see WindowEvents).
class WindowInputs {
 public:
  void Apply(World& world, const WindowInput& input);

 private:
  // The game went to the background because the window lost the focus (not because an ad covers it).
  bool away_ = false;
};

}  // namespace freeride
