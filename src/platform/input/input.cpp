/*
 * Keeps what the mouse, keys, controller, touches and accelerometer last reported, in state that
 * belongs to the current World: the setters write it and the getters read it back. Held flags last
 * until a release, while down and up flags and touch phases describe one frame and gather until
 * LateFrame resets them. Events therefore have to be fed before the game reads them, and LateFrame
 * has to run after those reads.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"

namespace freeride {

void InputState::LateFrame() {
  for (auto& b : buttons) b.down = b.up = false;
  for (auto& [name, b] : keys) b.down = b.up = false;
  for (auto& [name, b] : padButtons) b.down = b.up = false;
  // Lifted touches go before the phases are reset; the other way round they would turn Stationary
  // and never leave the list.
  std::erase_if(touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2::zero();
  }
}

namespace {
// Guards each index into the fixed array of buttons, so it has to be tested before the array is
// touched.
bool ValidButton(int button) {
  return button >= 0 && button < InputState::kMouseButtons;
}

// A lifted finger counts as not down although it stays listed until LateFrame. The pointer goes
// into the vector, so adding or erasing touches invalidates it.
Touch* FindTouch(InputState& s, int fingerId) {
  for (auto& t : s.touches)
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

using ButtonMap = std::map<std::string, InputState::Button, std::less<>>;

const InputState::Button* FindButton(const ButtonMap& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// Flags are set only when the held state changes. A press and release within one frame leave held
// false with both down and up true, so a quick tap is still seen.
void SetButton(ButtonMap& map, std::string_view name, bool down) {
  auto it = map.find(name);
  if (it == map.end()) it = map.emplace(std::string(name), InputState::Button{}).first;
  auto& b = it->second;
  if (down == b.held) return;
  b.held = down;
  (down ? b.down : b.up) = true;
}
}  // namespace

bool Input::GetKey(std::string_view name) {
  auto* b = FindButton(State().keys, name);
  return b && b->held;
}
bool Input::GetKeyDown(std::string_view name) {
  auto* b = FindButton(State().keys, name);
  return b && b->down;
}
bool Input::GetKeyUp(std::string_view name) {
  auto* b = FindButton(State().keys, name);
  return b && b->up;
}
bool Input::GetPadButton(std::string_view name) {
  auto* b = FindButton(State().padButtons, name);
  return b && b->held;
}
bool Input::GetPadButtonDown(std::string_view name) {
  auto* b = FindButton(State().padButtons, name);
  return b && b->down;
}
float Input::GetPadAxis(std::string_view name) {
  auto& axes = State().padAxes;
  // Looked up with find, so reading an unknown axis adds no entry.
  auto it = axes.find(name);
  return it == axes.end() ? 0.f : it->second;
}
void Input::SetKey(std::string_view name, bool down) {
  SetButton(State().keys, name, down);
}
void Input::SetPadButton(std::string_view name, bool down) {
  SetButton(State().padButtons, name, down);
}
void Input::SetPadAxis(std::string_view name, float value) {
  auto& axes = State().padAxes;
  auto it = axes.find(name);
  if (it == axes.end()) it = axes.emplace(std::string(name), 0.f).first;
  it->second = std::clamp(value, -1.f, 1.f);
}
Vector3 Input::acceleration() {
  return State().acceleration;
}
Vector3 Input::DeviceToScreen(Vector3 d, int quarterTurns) {
  // The double remainder brings negative turns into 0..3: -1 becomes 3. With one turn, a device
  // reading of (1, 0, 0) becomes (0, 1, 0), an upright screen.
  switch ((quarterTurns % 4 + 4) % 4) {
    case 1:
      return {-d.y, d.x, d.z};
    case 2:
      return {-d.x, -d.y, d.z};
    case 3:
      return {d.y, -d.x, d.z};
    default:
      return d;
  }
}
void Input::SetAcceleration(Vector3 g) {
  // One bad component discards the whole reading.
  bool finite = std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z);
  State().acceleration = finite ? g : Vector3::zero();
}

Vector3 Input::mousePosition() {
  Vector2 p = State().mousePosition;
  return {p.x, p.y, 0};
}

bool Input::GetMouseButtonDown(int button) {
  return ValidButton(button) && State().buttons[button].down;
}
bool Input::GetMouseButton(int button) {
  return ValidButton(button) && State().buttons[button].held;
}
bool Input::GetMouseButtonUp(int button) {
  return ValidButton(button) && State().buttons[button].up;
}

int Input::touchCount() {
  return static_cast<int>(State().touches.size());
}

Touch Input::GetTouch(int index) {
  auto& touches = State().touches;
  if (index < 0 || index >= static_cast<int>(touches.size())) {
    Log::Error("Input.GetTouch: index {} is out of range ({} touches)", index, touches.size());
    return {};
  }
  return touches[index];
}

void Input::SetMousePosition(Vector2 position) {
  State().mousePosition = position;
}

void Input::PressMouse(int button) {
  if (!ValidButton(button)) {
    Log::Error("Input: there is no mouse button {}", button);
    return;
  }
  auto& b = State().buttons[button];
  // A repeated press must not raise down again while the button is held.
  if (b.held) return;
  b.held = true;
  b.down = true;
}

void Input::ReleaseMouse(int button) {
  if (!ValidButton(button)) {
    Log::Error("Input: there is no mouse button {}", button);
    return;
  }
  auto& b = State().buttons[button];
  // A release without a press raises no up flag.
  if (!b.held) return;
  b.held = false;
  b.up = true;
}

void Input::BeginTouch(int fingerId, Vector2 position) {
  auto& s = State();
  if (FindTouch(s, fingerId)) {
    Log::Warning("Input: finger {} is already down; moving it instead", fingerId);
    MoveTouch(fingerId, position);
    return;
  }
  // A finger lifted earlier in this frame may still be listed as ended; a new touch replaces it.
  std::erase_if(s.touches, [fingerId](const Touch& t) { return t.fingerId == fingerId; });
  s.touches.push_back(Touch{fingerId, position, Vector2::zero(), TouchPhase::Began});
}

void Input::MoveTouch(int fingerId, Vector2 position) {
  Touch* t = FindTouch(State(), fingerId);
  if (!t) {
    Log::Warning("Input: finger {} is not down", fingerId);
    return;
  }
  // Adds up over the frame, before the old position is overwritten: moves from 10 to 13 to 18 give
  // 3 + 5 = 8.
  t->deltaPosition = t->deltaPosition + (position - t->position);
  t->position = position;
  // A touch that moves in its first frame stays Began, or the game would miss its start.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::EndTouch(int fingerId) {
  Touch* t = FindTouch(State(), fingerId);
  if (!t) {
    Log::Warning("Input: finger {} is not down", fingerId);
    return;
  }
  // Stays listed so the game can see the lift; LateFrame removes it.
  t->phase = TouchPhase::Ended;
}

void Input::CancelTouch(int fingerId) {
  Touch* t = FindTouch(State(), fingerId);
  if (!t) {
    Log::Warning("Input: finger {} is not down", fingerId);
    return;
  }
  t->phase = TouchPhase::Canceled;
}

}  // namespace freeride
