/*
 * Writes a WindowInput as one line of text, reads it back, and applies one to the world. A leading
 * letter names the kind, and the encoder and decoder must agree on the letters and on the order of
 * the fields after them. Decoding eats the text from the left, field by field, and refuses the
 * whole line if a part does not fit. Apply sends each kind to its receiver and keeps one piece of
 * state between calls: whether the lost focus put the game in the background.
 */
#include "platform/window/window_input.h"

#include <fmt/format.h>

#include <charconv>
#include <utility>

#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/ui/canvas_mapping.h"
#include "platform/ui/event_system.h"
#include "platform/window/pointer_input.h"

namespace freeride {
namespace {

// Reads the next blank-separated field of `text`; the last field of a key's line is the rest (names
// like "Left Shift" have blanks).
std::string_view Field(std::string_view& text, bool rest = false) {
  // Cuts the field off the front of the caller's `text`: "d 10 20" returns "d" and leaves "10 20".
  // Without a blank the field is everything and `text` ends empty. Two blanks in a row give an
  // empty field, which Number and Flag refuse.
  size_t end = rest ? text.size() : text.find(' ');
  std::string_view field = text.substr(0, end);
  text = end == std::string_view::npos || end >= text.size() ? std::string_view{} : text.substr(end + 1);
  return field;
}

// The whole field must be the number: "12x" parses 12 but stops before the end, so it fails, as
// does a value too large for T.
template <class T>
bool Number(std::string_view field, T& out) {
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
  return ec == std::errc() && end == field.data() + field.size();
}

bool Flag(std::string_view field, bool& out) {
  if (field != "0" && field != "1") return false;
  out = field == "1";
  return true;
}

}  // namespace

// Names go last in their lines because they may hold blanks, which the decoder allows only in a
// final field.
std::string EncodeWindowInput(const WindowInput& in) {
  switch (in.kind) {
    case WindowInput::Kind::Pointer: {
      char kind = in.pointer == UiPointerEvent::Down ? 'd' : in.pointer == UiPointerEvent::Up ? 'u' : 'm';
      return fmt::format("p {} {} {} {} {} {}", kind, in.x, in.y, in.id, in.width, in.height);
    }
    case WindowInput::Kind::Key:
      return fmt::format("k {} {}", in.down ? 1 : 0, in.name);
    case WindowInput::Kind::PadButton:
      return fmt::format("b {} {}", in.down ? 1 : 0, in.name);
    case WindowInput::Kind::PadAxis:
      return fmt::format("a {} {}", in.value, in.name);
    case WindowInput::Kind::Focus:
      return fmt::format("f {}", in.down ? 1 : 0);
    case WindowInput::Kind::Screen:
      return fmt::format("s {} {}", in.width, in.height);
    case WindowInput::Kind::Leave:
      return "l";
    case WindowInput::Kind::Tilt:
      return fmt::format("t {} {} {}", in.x, in.y, in.value);
  }
  return {};
}

// `ok` starts false, so an unknown tag is refused like a bad field, and a half-filled input is not
// returned.
std::optional<WindowInput> DecodeWindowInput(std::string_view text) {
  WindowInput in;
  std::string_view tag = Field(text);
  bool ok = false;
  if (tag == "p") {
    in.kind = WindowInput::Kind::Pointer;
    std::string_view kind = Field(text);
    in.pointer = kind == "d" ? UiPointerEvent::Down : kind == "u" ? UiPointerEvent::Up : UiPointerEvent::Move;
    // Each Field call moves `text` on, so the checks must stand in the order the encoder writes;
    // && runs them left to right and stops at the first failure. "p m 10 20 0 1280 720" passes,
    // while a field more or less fails.
    ok = (kind == "d" || kind == "u" || kind == "m") && Number(Field(text), in.x) &&
         Number(Field(text), in.y) && Number(Field(text), in.id) && Number(Field(text), in.width) &&
         Number(Field(text), in.height) && text.empty();
  } else if (tag == "k" || tag == "b") {
    in.kind = tag == "k" ? WindowInput::Kind::Key : WindowInput::Kind::PadButton;
    // "k 1 Left Shift" gives down true and the name "Left Shift"; a line without a name is
    // refused.
    ok = Flag(Field(text), in.down) && !(in.name = Field(text, true)).empty();
  } else if (tag == "a") {
    in.kind = WindowInput::Kind::PadAxis;
    ok = Number(Field(text), in.value) && !(in.name = Field(text, true)).empty();
  } else if (tag == "s") {
    in.kind = WindowInput::Kind::Screen;
    ok = Number(Field(text), in.width) && Number(Field(text), in.height) && text.empty();
  } else if (tag == "f") {
    in.kind = WindowInput::Kind::Focus;
    ok = Flag(Field(text), in.down) && text.empty();
  } else if (tag == "l") {
    in.kind = WindowInput::Kind::Leave;
    ok = text.empty();
  } else if (tag == "t") {
    in.kind = WindowInput::Kind::Tilt;
    ok = Number(Field(text), in.x) && Number(Field(text), in.y) && Number(Field(text), in.value) &&
         text.empty();
  }
  if (!ok) return std::nullopt;
  return in;
}

void WindowInputs::Apply(World& world, const WindowInput& in) {
  switch (in.kind) {
    case WindowInput::Kind::Pointer:
      // The mapping is fitted to the size stored in the input, not to a window's present size, so
      // a replayed pointer lands where it did when recorded.
      FeedPointer(world, CanvasMapping::Fit(in.width, in.height, Screen::safeInsetsAt(in.width, in.height)),
                  in.pointer, in.x, in.y, in.id);
      break;
    case WindowInput::Kind::Key:
      FeedKey(world, in.name, in.down);
      break;
    case WindowInput::Kind::PadButton:
      FeedPadButton(world, in.name, in.down);
      break;
    case WindowInput::Kind::PadAxis:
      FeedPadAxis(world, in.name, in.value);
      break;
    case WindowInput::Kind::Focus:
      if (!in.down) {
        // Already in the background behind an ad: the ad's end brings the game back, not the focus.
        if (away_ || world.background()) return;
        away_ = true;
        // Sets away_ first, marking this background as the focus's own, which the matching gain
        // may end.
        world.SetBackground(true);
      } else if (std::exchange(away_, false)) {
        // Runs only if a focus loss had set away_; the exchange clears it, so a second gain in a
        // row does nothing.
        world.SetBackground(false);  // the return, with its app-open ad
      }
      break;
    case WindowInput::Kind::Screen:
      Screen::SetSize(in.width, in.height);
      break;
    case WindowInput::Kind::Leave:
      if (!world.System<EventSystem>().IsPressed(kMousePointerId))  // a drag held outside goes on
        world.System<EventSystem>().PointerLeave(kMousePointerId);
      break;
    case WindowInput::Kind::Tilt:
      Input::SetAcceleration({in.x, in.y, in.value});
      break;
  }
}

}  // namespace freeride
