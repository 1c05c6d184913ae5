/*
 * Turns SDL's event queue into WindowInput records and plays them on the world, once per Poll.
 * Poll first drains the queue into polled_, converting coordinates, ids and names on the way, and
 * sets flags in WindowActions for the window's own keys; then each record goes to the observer and
 * to inputs_.Apply, in the order the events came. Controllers, fingers and the accelerometer are
 * kept between polls, because later events name them only by id. The constructor starts the SDL
 * subsystems and the destructor closes the devices and stops them.
 */
#include "platform/window/window_events.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>

#include "platform/engine/log.h"
#include "platform/input/input.h"
#include "platform/ui/pointer_events.h"
#include "platform/window/pointer_input.h"

namespace freeride {

// Neither subsystem is required: each flag records whether its start succeeded, so the destructor
// stops only what was started and the rest of the input works without it.
WindowEvents::WindowEvents() {
  controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!controllers_) Log::Warning("Window: no game controller support: {}", SDL_GetError());
  OpenAccelerometer();
}

// A computer has none, and says nothing: tilt steering then reads a level phone.
void WindowEvents::OpenAccelerometer() {
  sensors_ = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
  if (!sensors_) return;
  // The search ends at the first accelerometer that opens; one that fails to open leaves the
  // pointer null and the loop tries the next.
  for (int i = 0, n = SDL_NumSensors(); i < n && !accelerometer_; ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_ = SDL_SensorOpen(i);
  if (accelerometer_)
    Log::Info("Window: accelerometer '{}'", SDL_SensorGetName(static_cast<SDL_Sensor*>(accelerometer_)));
}

namespace {

// SDL reads the accelerometer along the device's own axes in m/s^2; the game wants g along the screen's.
Vector3 ScreenAcceleration(const float* data) {
  // Quarter turns between the device's own axes and the screen's; portrait and an unknown
  // orientation keep 0.
  int turns = 0;
  switch (SDL_GetDisplayOrientation(0)) {
    case SDL_ORIENTATION_LANDSCAPE:  // the device's right side up
      turns = 1;
      break;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
      turns = 2;
      break;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
      turns = 3;
      break;
    default:
      break;
  }
  // The division turns m/s^2 into g: a reading of 9.80665 along one axis becomes 1.
  return Input::DeviceToScreen(Vector3{data[0], data[1], data[2]} / SDL_STANDARD_GRAVITY, turns);
}

}  // namespace

// Devices are closed before the subsystem they belong to is stopped, since their handles mean
// nothing after it.
WindowEvents::~WindowEvents() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (accelerometer_) SDL_SensorClose(static_cast<SDL_Sensor*>(accelerometer_));
  if (sensors_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// Fingers get small pointer ids of their own (0, 1, ...), apart from the mouse's.
int WindowEvents::FingerPointer(long long fingerId, bool add) {
  // A known finger keeps its id whatever `add` says. A new one gets the smallest id not in use:
  // with fingers 0 and 1 down and 0 lifted, the next finger is 0 again. With `add` false an
  // unknown finger gives -2, which Poll tests as negative.
  auto it = fingers_.find(fingerId);
  if (it != fingers_.end()) return it->second;
  if (!add) return -2;
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == id; })) ++id;
  fingers_[fingerId] = id;
  return id;
}

WindowActions WindowEvents::Poll(World& world, const Window& window) {
  WindowActions actions;
  // SDL reports the mouse in window points, while the game works in drawable pixels: a window 1280
  // points and 2560 pixels wide has scale 2, so x 100 becomes 200.
  float scale = window.pointScale();
  polled_.clear();
  // The window's size travels with each pointer record, so that Apply can map it to the canvas
  // without a window, as on replay.
  auto pointer = [&](UiPointerEvent kind, float x, float y, int id) {
    WindowInput in;
    in.kind = WindowInput::Kind::Pointer;
    in.pointer = kind;
    in.x = x;
    in.y = y;
    in.id = id;
    in.width = window.width();
    in.height = window.height();
    polled_.push_back(std::move(in));
  };
  auto named = [&](WindowInput::Kind kind, std::string name, bool down, float value = 0) {
    WindowInput in;
    in.kind = kind;
    in.name = std::move(name);
    in.down = down;
    in.value = value;
    polled_.push_back(std::move(in));
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        actions.quit = true;
        break;
      case SDL_WINDOWEVENT:
        // One minimise can bring both events; the second Focus record changes nothing, as Apply
        // ignores a loss while the game is already in the background.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          named(WindowInput::Kind::Focus, "", false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) named(WindowInput::Kind::Focus, "", true);
        // The mouse left the window: nothing stays hovered (a drag held outside goes on).
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) named(WindowInput::Kind::Leave, "", false);
        break;
      case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches. They are skipped here and for the buttons,
        // or one finger would act twice, as itself and as the mouse.
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          pointer(UiPointerEvent::Move, static_cast<float>(e.motion.x) * scale,
                  static_cast<float>(e.motion.y) * scale, kMousePointerId);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointer(e.type == SDL_MOUSEBUTTONDOWN ? UiPointerEvent::Down : UiPointerEvent::Up,
                  static_cast<float>(e.button.x) * scale, static_cast<float>(e.button.y) * scale,
                  kMousePointerId);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        bool down = e.type == SDL_FINGERDOWN;
        int id = FingerPointer(static_cast<long long>(e.tfinger.fingerId), down);
        if (id < 0) break;  // a finger that went down before we looked
        UiPointerEvent kind = down                         ? UiPointerEvent::Down
                              : e.type == SDL_FINGERMOTION ? UiPointerEvent::Move
                                                           : UiPointerEvent::Up;
        // Finger positions run from 0 to 1 across the window, so they are multiplied by the
        // drawable size and not by `scale`: 0.5 in a window 2560 pixels wide is 1280.
        pointer(kind, e.tfinger.x * static_cast<float>(window.width()),
                e.tfinger.y * static_cast<float>(window.height()), id);
        // Forgotten only after the Up is queued with its id; from here the id is free for the next
        // finger.
        if (e.type == SDL_FINGERUP) fingers_.erase(static_cast<long long>(e.tfinger.fingerId));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Keycode key = e.key.keysym.sym;
        // Presses and releases of these keys both stop here, so the game sees neither. Repeats are
        // ignored, so holding F11 asks for one toggle.
        if (key == SDLK_F11 || key == SDLK_F12 || key == SDLK_F3 || key == SDLK_F9) {
          if (down && !e.key.repeat) {
            if (key == SDLK_F11) actions.toggleFullscreen = true;
            if (key == SDLK_F12) actions.screenshot = true;
            if (key == SDLK_F3) actions.toggleFrameTimes = true;
            if (key == SDLK_F9) actions.bugReport = true;
          }
          break;
        }
        // A held key reaches the game as one press and one release.
        if (e.key.repeat) break;
        const char* name = SDL_GetKeyName(key);
        // SDL gives an empty name for a key it cannot name; such a record could not be read back
        // by DecodeWindowInput.
        if (name && *name) named(WindowInput::Kind::Key, name, down);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // Here `which` is a device index, but in the removal event it is the instance id, so the
        // map is keyed by the instance id.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          if (pads_.count(id)) {
            // Opening an open controller returns the same handle with its count raised; this close
            // takes back only that extra count.
            SDL_GameControllerClose(pad);  // already open: SDL reports controllers present at start twice
          } else {
            pads_[id] = pad;
            Log::Info("Window: controller '{}' connected", SDL_GameControllerName(pad));
          }
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
          pads_.erase(it);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (const char* name =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
          named(WindowInput::Kind::PadButton, name, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (const char* name =
                SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis)))
          named(WindowInput::Kind::PadAxis, name, false, static_cast<float>(e.caxis.value) / 32767.f);
        break;
      case SDL_SENSORUPDATE:
        if (accelerometer_ &&
            e.sensor.which == SDL_SensorGetInstanceID(static_cast<SDL_Sensor*>(accelerometer_)))
          polled_.push_back(WindowInput::Tilt(ScreenAcceleration(e.sensor.data)));
        break;
      default:
        break;
    }
  }
  // Applied after the queue is drained, so what the window itself logs (a controller plugged in) comes
  // before the game's response to the frame's input.
  for (auto& in : polled_) {
    if (observer_) observer_(in);
    inputs_.Apply(world, in);
  }
  return actions;
}

}  // namespace freeride
