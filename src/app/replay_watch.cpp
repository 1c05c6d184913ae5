/*
 * Shows a recording being played back in a window, with a panel to pause, step, change speed and
 * scrub. Each frame handles input, moves a playhead through game time by the real time that
 * passed, steps the player until it catches up, then places the camera and draws the world under
 * the panel. Seeking turns a time into a frame number through the list of frame end times, and
 * afterwards the playhead takes the player's time again. The window has to be opened before the
 * first frame is asked for, as the renderer is made along with it.
 */
#include "app/replay_watch.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "app/render_host.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/packages/character/camera_clearance.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_font.h"
#include "platform/scene/camera.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/window.h"

namespace freeride {
namespace {

// speed_ indexes this table and starts at 2, so a new entry below 1x has to move that default too.
constexpr std::array<double, 5> kSpeeds = {0.25, 0.5, 1, 2, 4};
// The panel's sizes in the window's points (a high-density screen draws them larger): the status line, the
// scrub bar above it and a row of buttons big enough for a finger on top.
constexpr float kBarHeight = 10, kBarBottom = 40, kButtonsBottom = 60, kButtonHeight = 40, kPanelHeight = 108,
                kMargin = 16, kButtonWidth = 88, kButtonGap = 8;
// The order is shared with kCameraNames, and the Camera action wraps the number at 3, so a new
// mode needs a change in both places.
enum class CameraMode { Chase, Orbit, Free };
// What a key or a button asks of the watcher.
enum class Action {
  Quit,
  PlayPause,
  Step,
  Back,
  BackMinute,
  OnMinute,
  Start,
  Faster,
  Slower,
  Camera,
  Fullscreen,
  Screenshot
};
struct Button {
  Action action;
  const char* label;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // in pixels, y from the bottom
};
// Shown from left to right in this order. The corners stay zero here; Buttons() fills them in for
// the window's present size.
constexpr Button kButtons[] = {{Action::Back, "-5 s"},     {Action::PlayPause, "Pause"},
                               {Action::Step, "Step"},     {Action::Slower, "Slower"},
                               {Action::Faster, "Faster"}, {Action::Camera, "Camera"}};
constexpr std::pair<SDL_Keycode, Action> kKeys[] = {
    {SDLK_ESCAPE, Action::Quit}, {SDLK_SPACE, Action::PlayPause},     {SDLK_RIGHT, Action::Step},
    {SDLK_LEFT, Action::Back},   {SDLK_PAGEDOWN, Action::BackMinute}, {SDLK_PAGEUP, Action::OnMinute},
    {SDLK_HOME, Action::Start},  {SDLK_UP, Action::Faster},           {SDLK_EQUALS, Action::Faster},
    {SDLK_PLUS, Action::Faster}, {SDLK_DOWN, Action::Slower},         {SDLK_MINUS, Action::Slower},
    {SDLK_c, Action::Camera},    {SDLK_F11, Action::Fullscreen},      {SDLK_F12, Action::Screenshot}};
constexpr const char* kCameraNames[] = {"chase", "orbit", "free"};
constexpr float kDegrees = 57.29578f;

// The watcher's panel: quads in plain white (texture 0) and text from the UI font (texture 1).
class Panel {
 public:
  explicit Panel(UiDrawList& out) : out_(out) { out_.Clear(); }
  // Closes the last run of quads, so the draw list is complete only once the Panel has gone out of
  // scope.
  ~Panel() { Flush(); }

  void Quad(float x0, float y0, float x1, float y1, uint32_t rgba, float u0 = 0, float v0 = 0, float u1 = 0,
            float v1 = 0) {
    // Each quad adds four vertices and two triangles that share the diagonal from (x0, y0) to (x1,
    // y1). The lower corners take v1 and the upper ones v0.
    auto base = static_cast<uint32_t>(out_.vertices.size());
    out_.vertices.push_back({x0, y0, u0, v1, rgba});
    out_.vertices.push_back({x1, y0, u1, v1, rgba});
    out_.vertices.push_back({x1, y1, u1, v0, rgba});
    out_.vertices.push_back({x0, y1, u0, v0, rgba});
    out_.indices.insert(out_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  void Box(float x0, float y0, float x1, float y1, uint32_t rgba) {
    Use(0);
    Quad(x0, y0, x1, y1, rgba);
  }
  // Text on a baseline at (x, y), y from the bottom.
  void Text(const std::string& text, float x, float y, float size, uint32_t rgba) {
    Use(1);
    const FontAtlas& atlas = UiFontAtlas();
    // Without a font atlas the text is left out; the run just opened stays empty and Flush drops
    // it.
    if (atlas.width == 0) return;
    glyphs_.clear();
    for (auto& line : UiLayoutLines(text, size, false, 0)) UiLineQuads(line.text, size, false, x, y, glyphs_);
    for (auto& g : glyphs_) Quad(g.x0, g.y0, g.x1, g.y1, rgba, g.u0, g.v0, g.u1, g.v1);
  }

 private:
  // A draw command has one texture, so a change of texture ends the run. Runs keep the order of
  // the calls, which lets a label lie over its box.
  void Use(int texture) {
    if (texture == texture_) return;
    Flush();
    texture_ = texture;
  }
  void Flush() {
    // Two boxes and then three glyphs give the commands {0, 0, 12} and {1, 12, 18}: six indices a
    // quad.
    auto end = static_cast<uint32_t>(out_.indices.size());
    if (texture_ >= 0 && end > start_) out_.commands.push_back({texture_, start_, end - start_});
    start_ = end;
  }

  UiDrawList& out_;
  std::vector<GlyphQuad> glyphs_;
  int texture_ = -1;
  uint32_t start_ = 0;
};

// What the orbit camera circles: the player's car while they ride it, else the player.
GameObject* Subject(World& world) {
  auto* player = world.FindObjectOfType<PlayerCharacter>(true);  // hidden while it drives
  // Callers have to cope with null: StartOrbit then keeps the heading it had, and MoveCamera
  // circles a default point.
  if (!player) return nullptr;
  if (player->riding())
    if (Vehicle* car = player->vehicle()) return car->gameObject();
  return player->gameObject();
}

class Watch final : public ReplayWatcher {
 public:
  // `replay` is held by reference, here and in the player, and must outlive the watcher. The game
  // is run up to the first frame to watch before a window exists. A camera name other than "orbit"
  // or "free" means chase, and a negative `from` means the recording's own mark.
  Watch(const Replay& replay, const ReplayOptions& options, const WatchOptions& watch)
      : replay_(replay), watch_(watch), ends_(FrameEnds(replay)), player_(replay, options) {
    paused_ = watch.paused;
    camera_ = watch.camera == "orbit"  ? CameraMode::Orbit
              : watch.camera == "free" ? CameraMode::Free
                                       : CameraMode::Chase;
    player_.Seek(watch.from >= 0 ? FrameAtTime(ends_, watch.from) : replay.watchFrom);
    playhead_ = player_.time();
    if (camera_ == CameraMode::Orbit) StartOrbit();
    if (camera_ == CameraMode::Free) StartFreeCamera();
  }

  bool OpenWindow(std::ostream& err) {
    WindowOptions wo;
    // A width or height of zero or less takes the recording's own.
    wo.width = watch_.width > 0 ? watch_.width : replay_.start.width;
    wo.height = watch_.height > 0 ? watch_.height : replay_.start.height;
    wo.fullscreen = watch_.fullscreen;
    wo.title = "Freeride replay";
    std::string error;
    window_ = Window::Open(wo, &error);
    // Made only once there is a window. When the window fails renderer_ stays null, so the one
    // test below covers both failures.
    if (window_) renderer_ = Renderer::Create(player_.session().options().assetsDir, &error);
    if (!renderer_) {
      err << "freeride replay: " << error << "\n"
          << "  Without a display, `freeride replay FILE --check` plays it headless.\n";
      return false;
    }
    AddGameDrawables(*renderer_);
    // Starts the clock after loading, so that the time it took is not played as part of the first
    // frame.
    last_ = std::chrono::steady_clock::now();
    return true;
  }

  bool Frame() override {
    // Read again every frame, as the window may move to a screen of another density.
    scale_ = std::max(1.f, window_->pointScale());
    if (!Events()) return false;
    auto now = std::chrono::steady_clock::now();
    // A long stall, such as a slow seek, counts as a third of a second at most, so at 4x one frame
    // never adds more than about 1.33 s of game time.
    double dt = std::min(std::chrono::duration<double>(now - last_).count(), 1.0 / 3);
    last_ = now;
    if (!paused_) {
      playhead_ += dt * kSpeeds[speed_];
      // Whole recorded steps only: with 1/60 s steps on a 60 Hz screen, 0.25x plays about one step
      // in four drawn frames and 4x about four in each.
      while (player_.time() < playhead_ && player_.NextFrame()) {
      }
      if (player_.frame() >= player_.frames()) paused_ = true;  // the end: held there
    }
    // While paused the playhead follows the player, so single steps and the end of the recording
    // leave no time to catch up on when play resumes.
    if (paused_) playhead_ = player_.time();
    MoveCamera(static_cast<float>(dt));
    Draw();
    // A limit of 3 ends on the third drawn frame. A limit of 0 is never met, since the count is
    // raised before it is compared.
    return ++drawn_ != watch_.frames;
  }

  bool WriteScreenshot(const std::filesystem::path& file, std::string* error) {
    return renderer_->WriteScreenshot(file, error);
  }
  const ReplayPlayer& player() const override { return player_; }
  bool paused() const override { return paused_; }
  double speed() const override { return kSpeeds[speed_]; }
  bool vsync() const { return window_->vsync(); }

 private:
  // Clamped to the recording, so going back 5 s from 0:02 lands at the start. Going backwards
  // replays from the first frame, so it takes longer the later the target lies.
  void SeekTime(double seconds) {
    player_.Seek(FrameAtTime(ends_, std::clamp(seconds, 0.0, ends_.empty() ? 0.0 : ends_.back())));
    playhead_ = player_.time();
  }

  float Px(float points) const { return points * scale_; }
  // The bar's span in window pixels from the left, and its height from the bottom.
  float BarLeft() const { return Px(kMargin); }
  float BarRight() const { return static_cast<float>(window_->width()) - Px(kMargin); }
  float BarBottom() const { return Px(kBarBottom); }

  // The bar is thin, so presses count a little outside it: from 32 to 58 points above the bottom,
  // which still ends below the buttons at 60.
  bool OnBar(float x, float yFromTop) const {
    float y = static_cast<float>(window_->height()) - yFromTop;
    return x >= BarLeft() - Px(4) && x <= BarRight() + Px(4) && y >= BarBottom() - Px(8) &&
           y <= BarBottom() + Px(kBarHeight + 8);
  }
  // The buttons' row, centred, narrower where the window is.
  std::vector<Button> Buttons() const {
    constexpr auto n = static_cast<float>(std::size(kButtons));
    float room = static_cast<float>(window_->width()) - 2 * Px(kMargin);
    // At 1280 pixels and scale 1 there is room for 201 a button, so 88 holds and the row starts at
    // x = 356. At 400 pixels each shrinks to about 54.
    float w = std::min(Px(kButtonWidth), (room - (n - 1) * Px(kButtonGap)) / n);
    float x = (static_cast<float>(window_->width()) - n * w - (n - 1) * Px(kButtonGap)) / 2;
    std::vector<Button> buttons;
    for (Button b : kButtons) {
      buttons.push_back(
          {b.action, b.label, x, Px(kButtonsBottom), x + w, Px(kButtonsBottom + kButtonHeight)});
      x += w + Px(kButtonGap);
    }
    return buttons;
  }
  std::optional<Action> ButtonAt(float x, float yFromTop) const {
    // Mouse positions count from the top, the panel's from the bottom.
    float y = static_cast<float>(window_->height()) - yFromTop;
    for (const Button& b : Buttons())
      if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) return b.action;
    return std::nullopt;
  }
  void ScrubTo(float x) {
    // The divisor is at least 1 for a window narrower than its margins, and the clamp holds the
    // ends when a drag runs past the bar.
    float f = std::clamp((x - BarLeft()) / std::max(1.f, BarRight() - BarLeft()), 0.f, 1.f);
    SeekTime(f * (ends_.empty() ? 0 : ends_.back()));
  }

  bool Events() {
    // Mouse events come in points while the panel is laid out in pixels, so positions are
    // multiplied by this before any hit test.
    float scale = window_->pointScale();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // A press where the hidden controls lie only brings them back.
      const bool shown = PanelShown();
      // `shown` is taken before the timer is reset here; the other way round, the press that wakes
      // the panel would also set off the button under it. Keys act whether the panel shows or not.
      if (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEWHEEL ||
          e.type == SDL_KEYDOWN)
        stirred_ = std::chrono::steady_clock::now();
      switch (e.type) {
        case SDL_QUIT:
          return false;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button != SDL_BUTTON_LEFT) break;
          // Buttons are tried first, then the bar; a press anywhere else, or on hidden controls,
          // starts turning the camera.
          if (auto action =
                  ButtonAt(static_cast<float>(e.button.x) * scale, static_cast<float>(e.button.y) * scale);
              action && shown) {
            Do(*action);
          } else if (OnBar(static_cast<float>(e.button.x) * scale, static_cast<float>(e.button.y) * scale) &&
                     shown) {
            scrubbing_ = true;
            ScrubTo(static_cast<float>(e.button.x) * scale);
          } else {
            looking_ = true;
          }
          break;
        case SDL_MOUSEBUTTONUP:
          // Ends both kinds of drag wherever the button is let go, even off the bar.
          if (e.button.button == SDL_BUTTON_LEFT) scrubbing_ = looking_ = false;
          break;
        case SDL_MOUSEMOTION:
          // Every movement seeks at once, so dragging to the left replays from the start again and
          // again.
          if (scrubbing_) ScrubTo(static_cast<float>(e.motion.x) * scale);
          if (looking_) {
            yaw_ += static_cast<float>(e.motion.xrel) * 0.3f;
            // Stops short of straight up and down, where the heading would lose its meaning.
            pitch_ = std::clamp(pitch_ + static_cast<float>(e.motion.yrel) * 0.3f, -80.f, 80.f);
          }
          break;
        case SDL_MOUSEWHEEL:
          // Scales rather than adds, so the steps get finer close to the subject: one notch in
          // takes 9 to 8.1.
          distance_ = std::clamp(distance_ * (e.wheel.y > 0 ? 0.9f : 1.1f), 2.f, 60.f);
          break;
        // Repeats from a held key are not filtered out, so holding Right runs on frame by frame.
        case SDL_KEYDOWN:
          if (auto action = KeyAction(e.key.keysym.sym)) Do(*action);
          break;
        default:
          break;
      }
    }
    return !quit_;
  }

  std::optional<Action> KeyAction(SDL_Keycode key) const {
    for (auto [k, action] : kKeys)
      if (k == key && (action != Action::Quit || watch_.escapeCloses)) return action;
    return std::nullopt;
  }

  void Do(Action action) {
    switch (action) {
      case Action::Quit:
        quit_ = true;
        break;
      case Action::PlayPause:
        // At the end of the recording this does not last: the next Frame finds no more frames and
        // pauses again.
        paused_ = !paused_;
        break;
      case Action::Step:  // a frame on, paused
        paused_ = true;
        player_.NextFrame();
        break;
      case Action::Back:
        SeekTime(player_.time() - 5);
        break;
      case Action::BackMinute:
        SeekTime(player_.time() - 60);
        break;
      case Action::OnMinute:
        SeekTime(player_.time() + 60);
        break;
      case Action::Start:
        SeekTime(0);
        break;
      case Action::Faster:
        speed_ = std::min(speed_ + 1, kSpeeds.size() - 1);
        break;
      case Action::Slower:
        // speed_ is unsigned, so it is tested before the subtraction; 0 - 1 would wrap to a huge
        // index.
        speed_ = speed_ > 0 ? speed_ - 1 : 0;
        break;
      case Action::Camera:
        // Chase, orbit, free and round again. Orbit and free are set up afresh on each entry, so a
        // place flown to earlier is not kept.
        camera_ = static_cast<CameraMode>((static_cast<int>(camera_) + 1) % 3);
        if (camera_ == CameraMode::Orbit) StartOrbit();
        if (camera_ == CameraMode::Free) StartFreeCamera();
        break;
      case Action::Fullscreen:
        window_->ToggleFullscreen();
        break;
      case Action::Screenshot: {
        std::string error;
        // Named by frame number, so a second shot of the same frame uses the same name.
        auto file = std::filesystem::current_path() / fmt::format("replay-frame-{}.png", player_.frame());
        if (renderer_->WriteScreenshot(file, &error)) {
          Log::Info("Screenshot saved to {}", file.string());
        } else {
          Log::Error("Screenshot: {}", error);
        }
        break;
      }
    }
  }

  // The reverse of the Euler angles in MoveCamera, for a direction of length 1: +z is yaw 0, +x is
  // 90, and a y of -0.5 is pitch 30, looking down. The clamp keeps a rounding error just past 1
  // from making asin return NaN.
  void LookAlong(Vector3 f) {
    yaw_ = std::atan2(f.x, f.z) * kDegrees;
    pitch_ = -std::asin(std::clamp(f.y, -1.f, 1.f)) * kDegrees;
  }
  // The orbit starts behind the subject's shoulder, looking down on it a little.
  void StartOrbit() {
    if (GameObject* subject = Subject(player_.session().world())) LookAlong(subject->transform()->forward());
    // Only the heading comes from the subject; the pitch LookAlong worked out is replaced.
    yaw_ += 30;
    pitch_ = 20;
  }
  // The free camera starts where the game's camera is.
  void StartFreeCamera() {
    // Without a main camera the position and the angles stay as they were.
    if (Camera* cam = Camera::main()) {
      freePos_ = cam->transform()->position();
      LookAlong(cam->transform()->forward());
    }
  }

  void MoveCamera(float dt) {
    World& world = player_.session().world();
    if (camera_ == CameraMode::Chase) {
      // Passing no pose drops the one the orbit or free camera last set, which would otherwise
      // stay after switching.
      renderer_->SetViewPose(std::nullopt);
      return;
    }
    Quaternion look = Quaternion::Euler(pitch_, yaw_, 0);
    if (camera_ == CameraMode::Orbit) {
      GameObject* subject = Subject(world);
      Vector3 centre = subject ? subject->transform()->position() + Vector3::up() * 1.2f : Vector3{};
      // Twelve degrees a second, a full turn in 30 s. `dt` is real time, so it turns while the
      // replay is paused as well.
      if (!looking_) yaw_ += dt * 12;  // a slow turn while nobody steers it
      // Kept out of walls as the game's own cameras are; only the free camera goes anywhere.
      constexpr float kCameraRadius = 0.3f;  // m
      // The wanted place is distance_ behind the centre along the view. Only the position is
      // adjusted; the view direction stays as steered.
      Vector3 at =
          clearance_.Spot(centre, centre - look * Vector3::forward() * distance_, kCameraRadius, subject);
      renderer_->SetViewPose(Renderer::ViewPose{at, look});
      return;
    }
    // Free: W/S along the view, A/D sideways, Q/E down and up; Shift for speed.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    // Scaled by the frame's time, so flying is equally fast at any frame rate.
    float speed = (keys[SDL_SCANCODE_LSHIFT] ? 40.f : 10.f) * dt;
    // Key states are 0 or 1, so each difference is -1, 0 or 1 and opposite keys cancel out.
    Vector3 move =
        look * Vector3::forward() * static_cast<float>(keys[SDL_SCANCODE_W] - keys[SDL_SCANCODE_S]) +
        look * Vector3::right() * static_cast<float>(keys[SDL_SCANCODE_D] - keys[SDL_SCANCODE_A]) +
        Vector3::up() * static_cast<float>(keys[SDL_SCANCODE_E] - keys[SDL_SCANCODE_Q]);
    freePos_ = freePos_ + move * speed;
    renderer_->SetViewPose(Renderer::ViewPose{freePos_, look});
  }

  void Draw() {
    int w = window_->width(), h = window_->height();
    // Built first, because DrawWorld takes the finished list.
    BuildPanel(static_cast<float>(w));
    DrawWorld(*renderer_, player_.session().world(), w, h, &overlay_);
    // Has to come before the next step: a game that saw the watcher's size could behave
    // differently from the recorded one.
    player_.RestoreScreen();  // drawing set the watcher's own size
    renderer_->Present(w, h);
    window_->Present();
  }

  // The controls hide a few seconds after the last input while playing, as a video player's do, so the
  // game's own bottom row shows; paused or scrubbing they stay.
  bool PanelShown() const {
    constexpr double kShownFor = 3;  // s
    return paused_ || scrubbing_ ||
           std::chrono::duration<double>(std::chrono::steady_clock::now() - stirred_).count() < kShownFor;
  }

  void BuildPanel(float width) {
    Panel p(overlay_);
    if (!PanelShown()) {
      DivergenceBanner(p, width, 0);
      return;
    }
    // The background goes in first, since later quads are drawn over it.
    p.Box(0, 0, width, Px(kPanelHeight), 0xB0101010u);
    for (const Button& b : Buttons()) {
      p.Box(b.x0, b.y0, b.x1, b.y1, 0xFF404040u);
      std::string label = b.action == Action::PlayPause && paused_ ? "Play" : b.label;
      float size = Px(16);
      // Centred by its measured width, with the baseline about a third of the text size below the
      // button's middle.
      p.Text(label, (b.x0 + b.x1 - TextWidth(label, size)) / 2, (b.y0 + b.y1) / 2 - size * 0.35f, size,
             0xFFFFFFFFu);
    }
    double total = ends_.empty() ? 0 : ends_.back();
    // A recording without frames has a total of 0 and shows an empty bar instead of dividing by
    // it.
    float filled = total > 0 ? static_cast<float>(player_.time() / total) : 0;
    float x0 = BarLeft(), x1 = BarRight(), y0 = BarBottom(), y1 = y0 + Px(kBarHeight);
    p.Box(x0, y0, x1, y1, 0xFF505050u);
    if (replay_.watchFrom > 0 && !ends_.empty()) {
      // ends_[n - 1] is the time after n frames, so a mark at frame 600 reads entry 599.
      // ParseReplay keeps the mark within the frame count, and the test above rules out 0.
      float from = x0 + (x1 - x0) * static_cast<float>(ends_[replay_.watchFrom - 1] / total);
      // Where the bug report's minutes begin.
      p.Box(from - Px(1), y0 - Px(4), from + Px(1), y1 + Px(4), 0xFF30C0F0u);
    }
    // Painted over the mark, whose ends still stick out above and below the bar.
    p.Box(x0, y0, x0 + (x1 - x0) * filled, y1, 0xFF3090F0u);
    float knob = x0 + (x1 - x0) * filled;
    p.Box(knob - Px(4), y0 - Px(5), knob + Px(4), y1 + Px(5), 0xFFFFFFFFu);
    std::string state = paused_ ? "paused" : fmt::format("playing {}x", kSpeeds[speed_]);
    std::string status =
        fmt::format("{}   {} / {}   frame {} / {}   camera: {}", state, Clock(player_.time()), Clock(total),
                    player_.frame(), player_.frames(), kCameraNames[static_cast<int>(camera_)]);
    p.Text(status, x0, Px(14), Px(16), 0xFFFFFFFFu);
    // The keys, on the right where there is room beside the status.
    const std::string help = "Space pause   Right frame   Left -5 s   PgDn -1 min   Up/Down speed   C camera";
    float helpWidth = TextWidth(help, Px(13)), helpX = width - Px(kMargin) - helpWidth;
    // Left out when it would come within 24 points of the status line.
    if (helpX > x0 + TextWidth(status, Px(16)) + Px(24)) p.Text(help, helpX, Px(14), Px(13), 0xFFB0B0B0u);
    DivergenceBanner(p, width, Px(kPanelHeight));
  }

  // Always shown, above the panel where it is.
  void DivergenceBanner(Panel& p, float width, float bottom) {
    if (player_.divergence().empty()) return;
    p.Box(0, bottom, width, bottom + Px(28), 0xE00020A0u);
    p.Text("diverged at " + player_.divergence(), Px(kMargin), bottom + Px(9), Px(15), 0xFFFFFFFFu);
  }

  // Measures the first line only, so it suits text without line breaks.
  static float TextWidth(const std::string& text, float size) {
    auto lines = UiLayoutLines(text, size, false, 0);
    return lines.empty() ? 0 : lines[0].width;
  }

  // Cuts off instead of rounding: 75.39 s reads 1:15.3.
  static std::string Clock(double seconds) {
    int whole = static_cast<int>(seconds);
    return fmt::format("{}:{:02}.{}", whole / 60, whole % 60, static_cast<int>((seconds - whole) * 10));
  }

  const Replay& replay_;
  WatchOptions watch_;
  // Game time at the end of each frame, in ascending order.
  std::vector<double> ends_;
  ReplayPlayer player_;
  // Declared before the renderer, so the renderer is destroyed while the window still exists.
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  UiDrawList overlay_;
  std::chrono::steady_clock::time_point last_;
  std::chrono::steady_clock::time_point stirred_ = std::chrono::steady_clock::now();  // the last input
  // The game time playback should have reached; player_.time() is what it has reached.
  double playhead_ = 0;
  size_t speed_ = 2;  // 1x
  bool paused_ = false, quit_ = false, scrubbing_ = false, looking_ = false;
  CameraMode camera_ = CameraMode::Chase;
  float yaw_ = 0, pitch_ = 20, distance_ = 9;
  CameraClearance clearance_;
  float scale_ = 1;  // pixels per point
  Vector3 freePos_;
  long long drawn_ = 0;
};

}  // namespace

// A running sum of the recorded steps: two steps of 20000 microseconds give 0.02 and 0.04.
std::vector<double> FrameEnds(const Replay& replay) {
  std::vector<double> ends;
  ends.reserve(static_cast<size_t>(replay.frames));
  double t = 0;
  for (auto& r : replay.records)
    if (r.kind == ReplayRecord::Kind::Frame) ends.push_back(t += StepSeconds(r.dtCode));
  return ends;
}

long long FrameAtTime(const std::vector<double>& ends, double seconds) {
  return std::upper_bound(ends.begin(), ends.end(), seconds + 1e-9) - ends.begin();
}

// Null, with the reason on `err`, when no window opens. `replay` must outlive the watcher, and
// exceptions from the game pass through to the caller.
std::unique_ptr<ReplayWatcher> ReplayWatcher::Open(const Replay& replay, const ReplayOptions& options,
                                                   const WatchOptions& watch, std::ostream& err) {
  auto watcher = std::make_unique<Watch>(replay, options, watch);
  if (!watcher->OpenWindow(err)) return nullptr;
  return watcher;
}

// Returns 0 when what was played matched, 1 when it diverged, and 2 when the file, the window, the
// game or the screenshot failed.
int WatchReplay(const std::filesystem::path& file, const ReplayOptions& options, const WatchOptions& watch,
                std::ostream& err) {
  auto replay = ReadReplayFor(file, err);
  if (!replay) return 2;
  std::string error;
  // Covers the constructor too, which already runs the game up to the first frame to watch.
  try {
    Watch w(*replay, options, watch);
    if (!w.OpenWindow(err)) return 2;
    FramePacer pacer(w.vsync());
    while (w.Frame()) pacer.FramePresented();
    // Taken before divergence is looked at, so a recording that diverged still gets its picture; a
    // failed screenshot returns 2 even then.
    if (!watch.screenshot.empty() && !w.WriteScreenshot(watch.screenshot, &error)) {
      err << "--screenshot: " << error << "\n";
      return 2;
    }
    if (!w.player().divergence().empty()) {
      err << "replay: " << file.string() << " diverged at " << w.player().divergence() << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    err << "replay: the game could not play the recording: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace freeride
