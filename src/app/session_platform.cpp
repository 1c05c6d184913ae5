// Script commands that reach the platform's input, UI, device and simulated services.
#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "app/session.h"
#include "platform/device/device.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/sdk/remoteconfig/remote_config_host.h"
#include "platform/sdk/review/review_service.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_mapping.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/window/pointer_input.h"

namespace freeride {
namespace {

// Fills the session's two tables, commands_ and expectations_, with handlers that turn one parsed
// script line into a call on the UI, input, screen, device or simulated ad, review and
// configuration services. The small helpers convert tokens and find components, and throw
// ScriptError with the line number, so a handler body can go on with valid values. An expectation
// reads state and throws ExpectationFailed when a well-formed line finds a different value, which
// keeps a failed check apart from a mistyped script. The `tap`, `slide`, `drag` and `mouse`
// commands first ask InFront whether the game can be touched, while `click` and `pointer` send
// window pointer events without asking.
float Float(const ScriptLine& line, const std::string& token) {
  float v = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  // from_chars stops at the first character it cannot use, so the end check is what refuses
  // "1.5x". It also accepts "inf" and "nan", which isfinite turns away; callers that cast to int
  // rely on that.
  if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v))
    throw ScriptError(line.number, "'" + Excerpt(token) + "' is not a number");
  return v;
}

// Bounds count arguments without the command's own name: `drag` with 5 to 6 means a line of 6 or 7
// tokens. The line must hold at least its name, which the message also prints.
void Arity(const ScriptLine& line, size_t min, size_t max) {
  size_t n = line.tokens.size() - 1;
  if (n < min || n > max)
    throw ScriptError(line.number, fmt::format("'{}' takes {} to {} arguments", line.tokens[0], min, max));
}

// Returns a reference to the component the object holds, so changes through it reach the live
// widget. A missing component becomes a script error here, and callers need no null check; `what`
// only words the message.
template <class T>
T& Widget(GameObject& obj, const ScriptLine& line, const char* what) {
  auto* w = obj.GetComponent<T>();
  if (!w) throw ScriptError(line.number, fmt::format("'{}' is not a {}", obj.name(), what));
  return *w;
}

// Matches the two lowercase words exactly; "True", "1" and an empty token are refused.
bool Bool(const ScriptLine& line, const std::string& token) {
  if (token == "true") return true;
  if (token == "false") return false;
  throw ScriptError(line.number, "expected true or false, got '" + token + "'");
}

// A covered or backgrounded game takes no touches: an open ad or the home screen is in front of it. The
// ad's own close button is reached with `click` or `ad close`.
void InFront(World& world, const ScriptLine& line) {
  // The ad is tested before the background, so with both in the way the message names the ad.
  if (world.screenCovered())
    throw ScriptError(line.number, fmt::format("cannot {}: a full-screen ad covers the game (close it first)",
                                               line.tokens[0]));
  if (world.background())
    throw ScriptError(line.number, fmt::format("cannot {}: the game is in the background", line.tokens[0]));
}

}  // namespace

// Handlers that capture `this` read world_ and options_ when the script line runs, not at
// registration, so the session must outlive its tables. Registering a name again replaces the
// earlier handler.
void Session::AddPlatformCommands() {
  commands_["tap"] = [this](const ScriptLine& l) {
    Arity(l, 1, 1);
    InFront(*world_, l);
    std::string why;
    // Click reports a refusal by returning false with the reason in `why`, which becomes a script
    // error, so a tap that did nothing cannot pass unnoticed.
    if (!Widget<Button>(Object(l, l.tokens[1]), l, "button").Click(&why))
      throw ScriptError(l.number, fmt::format("cannot tap '{}': {}", l.tokens[1], why));
  };
  commands_["slide"] = [this](const ScriptLine& l) {
    Arity(l, 2, 2);
    InFront(*world_, l);
    std::string why;
    if (!Widget<Slider>(Object(l, l.tokens[1]), l, "slider").Slide(Float(l, l.tokens[2]), &why))
      throw ScriptError(l.number, fmt::format("cannot slide '{}': {}", l.tokens[1], why));
  };
  commands_["drag"] = [this](const ScriptLine& l) {
    Arity(l, 5, 6);
    InFront(*world_, l);
    GameObject& obj = Object(l, l.tokens[1]);
    Vector2 from{Float(l, l.tokens[2]), Float(l, l.tokens[3])},
        to{Float(l, l.tokens[4]), Float(l, l.tokens[5])};
    int steps = 10;
    // Seven tokens means the optional STEPS was given; otherwise the drag takes ten steps.
    if (l.tokens.size() == 7) {
      float s = Float(l, l.tokens[6]);
      // The range is checked before the cast, since converting a float too large for int is
      // undefined. 2.5 fails the floor comparison, and 0 fails the lower bound.
      if (s < 1 || s != std::floor(s) || s > 10000)
        throw ScriptError(l.number, "STEPS must be a whole number from 1");
      steps = static_cast<int>(s);
    }
    std::string why;
    if (!EventSystem::Instance()->DragOn(obj, from, to, steps, &why))
      throw ScriptError(l.number, fmt::format("cannot drag on '{}': {}", l.tokens[1], why));
  };
  commands_["mouse"] = [this](const ScriptLine& l) {
    Arity(l, 3, 3);
    InFront(*world_, l);
    const std::string& what = l.tokens[1];
    // Checked before the position is set, so a misspelt word leaves the mouse where it was.
    if (what != "down" && what != "up") throw ScriptError(l.number, "mouse down|up X Y");
    // The position goes in before the button changes, so the press or release happens at the new
    // point.
    Input::SetMousePosition(Vector2{Float(l, l.tokens[2]), Float(l, l.tokens[3])});
    if (what == "down") {
      Input::PressMouse(0);
    } else {
      Input::ReleaseMouse(0);
    }
  };
  // Canvas units to the window's pixels and in again through the same mapping the window uses, so a
  // pointer lands where a player's would: on an open ad's overlay first, else on the UI.
  auto canvasPointer = [this](Vector2 canvas, std::initializer_list<UiPointerEvent> kinds) {
    // Fitted anew on each call rather than once at registration, so it uses the insets the screen
    // reports at that moment.
    CanvasMapping mapping =
        CanvasMapping::Fit(options_.windowWidth, options_.windowHeight,
                           Screen::safeInsetsAt(options_.windowWidth, options_.windowHeight));
    Vector2 w = mapping.CanvasToWindow(canvas);
    // Flips the y axis between the mapping's result and the pointer feed: in a window 720 pixels
    // high, a w.y of 100 is fed as 620.
    float y = static_cast<float>(mapping.windowHeight) - w.y;
    for (UiPointerEvent kind : kinds) FeedPointer(*world_, mapping, kind, w.x, y, kMousePointerId);
  };
  commands_["click"] = [canvasPointer](const ScriptLine& l) {
    Arity(l, 2, 2);
    // Down and Up are fed in list order at the same point with the same pointer id, which makes
    // one complete click.
    canvasPointer({Float(l, l.tokens[1]), Float(l, l.tokens[2])}, {UiPointerEvent::Down, UiPointerEvent::Up});
  };
  // The mouse one step at a time: moved there (hovering what lies under it), pressed, released. X Y are
  // canvas units, or with NAME units from that element's centre where it lies now, so a script follows an
  // element its anchor moves on another screen shape.
  commands_["pointer"] = [this, canvasPointer](const ScriptLine& l) {
    Arity(l, 3, 4);
    const std::string& what = l.tokens[1];
    if (what != "move" && what != "down" && what != "up")
      throw ScriptError(l.number, "pointer move|down|up [NAME] X Y");
    // Read from the end of the line so that one expression serves both forms: `pointer move 10 20`
    // takes tokens 2 and 3, and with a NAME in between tokens 3 and 4.
    Vector2 at{Float(l, l.tokens[l.tokens.size() - 2]), Float(l, l.tokens[l.tokens.size() - 1])};
    if (l.tokens.size() == 5) {
      auto* rect = Object(l, l.tokens[2]).GetComponent<RectTransform>();
      if (!rect) throw ScriptError(l.number, fmt::format("'{}' is not a UI element", l.tokens[2]));
      // X Y become an offset from the centre: with the centre at (100, 50), `10 -5` points at
      // (110, 45).
      at = at + rect->screenRect().center();
    }
    canvasPointer(at, {what == "move"   ? UiPointerEvent::Move
                       : what == "down" ? UiPointerEvent::Down
                                        : UiPointerEvent::Up});
  };
  // The simulated phone's safe insets, window pixels from each side (a notch, a gesture bar).
  commands_["safe-area"] = [](const ScriptLine& l) {
    Arity(l, 4, 4);
    // The script gives left, top, right, bottom, but the struct is filled left, right, top,
    // bottom, hence tokens 1, 3, 2, 4. `safe-area 0 80 0 40` sets top 80 and bottom 40.
    SafeInsets in{Float(l, l.tokens[1]), Float(l, l.tokens[3]), Float(l, l.tokens[2]), Float(l, l.tokens[4])};
    if (in.left < 0 || in.right < 0 || in.top < 0 || in.bottom < 0)
      throw ScriptError(l.number, "safe-area LEFT TOP RIGHT BOTTOM (pixels, not negative)");
    Screen::SetSafeInsets(in);
  };
  commands_["screenshot"] = [](const ScriptLine& l) {
    throw ScriptError(l.number, "screenshot needs --render");
  };
  // The phone held upright like a steering wheel, turned DEGREES clockwise (negative: anticlockwise), as
  // its accelerometer reads it; "flat" lays it face up on a table.
  commands_["tilt"] = [](const ScriptLine& l) {
    Arity(l, 1, 1);
    // Tested before Float, which would refuse the word as not a number.
    if (l.tokens[1] == "flat") {
      Input::SetAcceleration({0, 0, 1});
      return;
    }
    float degrees = Float(l, l.tokens[1]);
    if (std::abs(degrees) > 180) throw ScriptError(l.number, "tilt DEGREES (-180..180) | tilt flat");
    // Degrees to radians, for a vector of length 1: 0 gives about (0, 1, 0), 90 about (-1, 0, 0)
    // and -90 about (1, 0, 0).
    const float a = degrees * 3.14159265f / 180;
    Input::SetAcceleration({-std::sin(a), std::cos(a), 0});
  };
  commands_["network"] = [](const ScriptLine& l) {
    Arity(l, 1, 1);
    const std::string& s = l.tokens[1];
    if (s == "offline") {
      Device::SetReachability(NetworkReachability::NotReachable);
    } else if (s == "carrier") {
      Device::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    } else if (s == "online" || s == "wifi") {
      // `online` and `wifi` are two words for the same state.
      Device::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    } else {
      throw ScriptError(l.number, "network online|offline|carrier|wifi");
    }
  };
  commands_["memory"] = [](const ScriptLine& l) {
    Arity(l, 2, 3);
    const std::string& what = l.tokens[1];
    // Whole MB; a figure no phone has (a petabyte) is out of range rather than an overflowed conversion.
    auto mb = [&l](const std::string& token) {
      float v = Float(l, token);
      if (!(v >= 0 && v <= 1e9f)) throw ScriptError(l.number, "memory figures out of range");
      // The cast drops a fraction, so 512.7 becomes 512.
      return static_cast<int64_t>(v);
    };
    bool ok = false;
    // Arity lets through two or three arguments for either word, so the exact count is tested with
    // the word; `memory avail 1 2` ends in the usage error.
    if (what == "avail" && l.tokens.size() == 3) {
      ok = Device::SetAvailableMemoryMB(mb(l.tokens[2]));
    } else if (what == "heap" && l.tokens.size() == 4) {
      ok = Device::SetHeap(mb(l.tokens[2]), mb(l.tokens[3]));
    } else {
      throw ScriptError(l.number, "memory avail MB | memory heap USED_MB MAX_MB");
    }
    // Reached when the figures were readable but the device refused them.
    if (!ok) throw ScriptError(l.number, "memory figures out of range");
  };
  commands_["sdk"] = [](const ScriptLine& l) {
    Arity(l, 1, 1);
    float level = Float(l, l.tokens[1]);
    if (level < 1 || level != std::floor(level) || level > 1000)
      throw ScriptError(l.number, "sdk LEVEL: a whole number");
    Device::SetSdkLevel(static_cast<int>(level));
  };

  expectations_["interactable"] = [this](const ScriptLine& l) {
    // Expectation lines keep `expect` and the kind as tokens 0 and 1, so the arguments start at
    // token 2.
    if (l.tokens.size() != 4) throw ScriptError(l.number, "expect interactable NAME true|false");
    GameObject& obj = Object(l, l.tokens[2]);
    bool want = Bool(l, l.tokens[3]);
    bool is;
    // An object with both components is judged by its button.
    if (auto* b = obj.GetComponent<Button>()) {
      is = b->interactable;
    } else if (auto* s = obj.GetComponent<Slider>()) {
      is = s->interactable;
    } else {
      throw ScriptError(l.number, "'" + obj.name() + "' is neither a button nor a slider");
    }
    if (is != want)
      throw ExpectationFailed(
          l.number, fmt::format("expected {} {}interactable, found {}", obj.name(), want ? "" : "not ",
                                is ? "interactable" : "not interactable"));
  };
  expectations_["slider"] = [this](const ScriptLine& l) {
    if (l.tokens.size() != 4) throw ScriptError(l.number, "expect slider NAME VALUE");
    auto& s = Widget<Slider>(Object(l, l.tokens[2]), l, "slider");
    float want = Float(l, l.tokens[3]);
    // The tolerance absorbs float rounding between the script's decimal and the stored value.
    if (std::abs(s.value() - want) > 1e-4)
      throw ExpectationFailed(l.number,
                              fmt::format("expected {} at {}, found {}", l.tokens[2], want, s.value()));
  };
  expectations_["text"] = [this](const ScriptLine& l) {
    if (l.tokens.size() != 4) throw ScriptError(l.number, "expect text NAME VALUE");
    // The whole strings are compared; Excerpt is applied only to what the message shows.
    const std::string& is = Widget<Text>(Object(l, l.tokens[2]), l, "text").text;
    if (is != l.tokens[3])
      throw ExpectationFailed(l.number, fmt::format("expected {} to read \"{}\", found \"{}\"", l.tokens[2],
                                                    Excerpt(l.tokens[3]), Excerpt(is)));
  };
  expectations_["tint"] = [this](const ScriptLine& l) {
    if (l.tokens.size() != 4) throw ScriptError(l.number, "expect tint NAME R,G,B,A");
    GameObject& obj = Object(l, l.tokens[2]);
    float c[4];
    std::string_view rest = l.tokens[3];
    for (int i = 0; i < 4; ++i) {
      size_t comma = rest.find(',');
      // A comma must follow the first three parts and not the fourth. "1,0,0" fails at i = 2 and
      // "1,0,0,1,1" at i = 3, so comma + 1 below is never computed from npos.
      if ((comma == std::string_view::npos) != (i == 3)) throw ScriptError(l.number, "a tint is R,G,B,A");
      // With no comma left, substr runs to the end and yields the last part. An empty part, as in
      // "1,,0,1", is refused by Float.
      c[i] = Float(l, std::string(rest.substr(0, comma)));
      rest = i == 3 ? std::string_view{} : rest.substr(comma + 1);
    }
    // A button's tint is the normal colour of its colour block (what the garage highlights); an image's
    // is its own colour.
    Color is;
    if (auto* b = obj.GetComponent<Button>()) {
      is = b->colors().normalColor;
    } else if (auto* img = obj.GetComponent<Image>()) {
      is = img->color;
    } else {
      throw ScriptError(l.number, "'" + obj.name() + "' has no tint");
    }
    Color want{c[0], c[1], c[2], c[3]};
    // Lets a script write rounded channels: 0.502 matches 128/255 (about 0.50196), while 0.5 does
    // not.
    auto near = [](float a, float b) { return std::abs(a - b) <= 1e-4; };
    if (!near(is.r, want.r) || !near(is.g, want.g) || !near(is.b, want.b) || !near(is.a, want.a))
      throw ExpectationFailed(l.number, fmt::format("expected tint {},{},{},{}, found {},{},{},{}", want.r,
                                                    want.g, want.b, want.a, is.r, is.g, is.b, is.a));
  };

  // Commands of subsystems this build does not have yet are known, so scripts get a clear message.
  commands_["remote"] = [](const ScriptLine& l) {
    std::string error;
    // Passes on everything after the command's name and leaves checking the arguments to the host,
    // whose error text becomes the script error.
    if (!RemoteConfigHost::RunScriptCommand({l.tokens.begin() + 1, l.tokens.end()}, &error))
      throw ScriptError(l.number, error);
  };

  commands_["review"] = [](const ScriptLine& l) {
    Arity(l, 1, 1);
    ReviewOutcome outcome;
    // `outcome` has no value until parsing succeeds, so it is used only after this check.
    if (!ReviewManager::ParseOutcome(l.tokens[1], outcome))
      throw ScriptError(l.number, "review ok|fail-request|fail-launch|silent");
    ReviewManager::SetOutcome(outcome);
  };

  commands_["fill"] = [](const ScriptLine& l) {
    Arity(l, 3, 3);
    const std::string &network = l.tokens[1], &format = l.tokens[2], &state = l.tokens[3];
    // All three words are checked before Set, so a bad line changes no fill state.
    if ((network != "mediation" && network != "admob") || !AdFill::KnownFormat(format) ||
        (state != "on" && state != "off"))
      throw ScriptError(
          l.number,
          "fill mediation|admob interstitial|rewarded|rewarded-interstitial|app-open|banner|mrec on|off");
    AdFill::Set(network, format, state == "on");
  };
  commands_["ad"] = [](const ScriptLine& l) {
    Arity(l, 1, 1);
    const std::string& what = l.tokens[1];
    AdOutcome outcome;
    if (what == "watch") {
      outcome = AdOutcome::Watched;
    } else if (what == "close") {
      outcome = AdOutcome::Closed;
    } else if (what == "fail") {
      outcome = AdOutcome::Failed;
    } else {
      throw ScriptError(l.number, "ad watch|close|fail");
    }
    // Finish returns false when there is no ad to end. InFront is not asked here, because the
    // covering ad is the very thing this command acts on.
    if (!AdDisplay::Instance()->Finish(outcome)) throw ScriptError(l.number, "no full-screen ad is open");
  };
  expectations_["ad"] = [](const ScriptLine& l) {
    auto& display = *AdDisplay::Instance();
    // Handled first because this form has three tokens and the check below demands four.
    if (l.tokens.size() == 3 && l.tokens[2] == "none") {
      if (display.IsOpen())
        throw ExpectationFailed(
            l.number, fmt::format("expected no ad open, found {} {}", display.network(), display.format()));
      return;
    }
    if (l.tokens.size() != 4 || l.tokens[2] != "open")
      throw ScriptError(l.number, "expect ad open FORMAT | expect ad none");
    // Only the format is compared; the network appears just in the failure message.
    if (!display.IsOpen() || display.format() != l.tokens[3])
      throw ExpectationFailed(
          l.number, fmt::format("expected an open {} ad, found {}", l.tokens[3],
                                display.IsOpen() ? display.network() + " " + display.format() : "none"));
  };
}

}  // namespace freeride
