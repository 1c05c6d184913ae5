#include "app/replay.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/console.h"
#include "app/monkey.h"
#include "app/replay_watch.h"
#include "platform/engine/temp_dir.h"
#include "platform/ui/canvas_mapping.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"
#include "platform/window/window_input.h"

namespace freeride {
namespace {

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the host with `args` (a window drawn offscreen); its exit status, with what it printed in `out`.
int Host(const std::string& args, std::string* out = nullptr, const std::filesystem::path& cwd = ".") {
  TempDir dir("freeride-replay-host");
  std::string cmd = "cd " + cwd.string() + " && SDL_VIDEODRIVER=offscreen " + std::string(FREERIDE_BINARY) +
                    " " + args + " >" + (dir.path() / "out").string() + " 2>&1";
  int status = std::system(cmd.c_str());
  if (out) *out = Slurp(dir.path() / "out");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ten minutes of game time: into the car, then circles with the throttle down, one way and the other.
std::string TenMinutesOfDriving() {
  std::string s =
      "fill mediation interstitial off\nwait 5\ntap PlayButton\nwait 3\nkey D down\nwait 1.2\nkey D up\n"
      "key E down\nframes 1\nkey E up\nkey W down\nwait 2\n";
  for (int lap = 0; lap < 7; ++lap) s += "key A down\nwait 40\nkey A up\nkey D down\nwait 40\nkey D up\n";
  return s + "key W up\nwait 28.8\n";
}

// One recording of the ten minutes for the tests that play it back.
struct Recorded {
  TempDir dir{"freeride-replay-test"};
  std::filesystem::path file = dir.path() / "drive.replay";
  std::filesystem::path trail = dir.path() / "drive.trail";
  Recorded() {
    auto script = dir.Write("drive.frs", TenMinutesOfDriving());
    EXPECT_EQ(
        Host(fmt::format("run {} --record {} --trail {}", script.string(), file.string(), trail.string())),
        0);
  }
};
Recorded& Drive() {
  static Recorded recorded;
  return recorded;
}

TEST(ReplayTest, ATenMinuteDrivingSessionReplaysToTheSameTrailAndCheckpoints) {
  auto& drive = Drive();
  std::string out;
  auto replayTrail = drive.dir.path() / "replayed.trail";
  EXPECT_EQ(
      Host(fmt::format("replay {} --check --trail {}", drive.file.string(), replayTrail.string()), &out), 0)
      << out;
  EXPECT_NE(out.find("(600.0 s of game time)"), std::string::npos) << out;
  EXPECT_NE(out.find("matched the recording"), std::string::npos) << out;
  EXPECT_EQ(Slurp(replayTrail), Slurp(drive.trail));
  EXPECT_NE(Slurp(drive.trail).find("log info Player entered"), std::string::npos) << "the drive was driven";
}

// Watching, drawn offscreen: from a point in the middle, with the orbit camera, to a last frame on file.
TEST(ReplayTest, WatchingDrawsTheRecordingFromAnyPoint) {
  auto& drive = Drive();
  auto shot = drive.dir.path() / "watched.png";
  std::string out;
  EXPECT_EQ(Host(fmt::format("replay {} --from 300 --camera orbit --frames 20 --screenshot {}",
                             drive.file.string(), shot.string()),
                 &out),
            0)
      << out;
  EXPECT_GT(std::filesystem::file_size(shot), 10000u) << out;
  EXPECT_EQ(Host(fmt::format("replay {} --camera sideways", drive.file.string()), &out), 2) << out;
}

// A full-screen ad counts down only while it is drawn: a recording of drawn frames replays the same
// countdown, and the reward at its end, without drawing.
TEST(ReplayTest, AnAdDrawnWhileRecordedCountsDownTheSameInTheReplay) {
  TempDir dir("freeride-replay-drawn");
  auto file = dir.path() / "ads.replay";
  std::string out;
  ASSERT_EQ(Host(fmt::format("run {}/scenarios/render/full_screen_ads.frs --render --record {}",
                             FREERIDE_TESTS_DIR, file.string()),
                 &out, dir.path()),
            0)
      << out;
  EXPECT_EQ(Host("replay " + file.string() + " --check", &out), 0) << out;
}

// A kill leaves a file cut anywhere: every whole frame before the cut replays, and the end is named.
TEST(ReplayTest, ARecordingCutAtAnyByteReplaysItsWholeFrames) {
  std::string bytes = Slurp(Drive().file);
  auto whole = ParseReplay(bytes, nullptr);
  ASSERT_TRUE(whole && whole->ended);
  EXPECT_LT(bytes.size(), 2u << 20) << "an hour of real play is six times this at most";

  // The start is whole somewhere after the data files; before that nothing can be replayed.
  std::string error;
  EXPECT_FALSE(ParseReplay(bytes.substr(0, 12), &error));
  EXPECT_EQ(error, "the recording was cut before its start was whole");
  for (size_t cut : {bytes.size() / 7, bytes.size() / 2 + 1, bytes.size() / 2 + 2, bytes.size() - 1}) {
    auto part = ParseReplay(bytes.substr(0, cut), &error);
    ASSERT_TRUE(part) << cut << ": " << error;
    EXPECT_FALSE(part->ended);
    ASSERT_FALSE(part->records.empty());
    EXPECT_EQ(part->records.back().kind, ReplayRecord::Kind::Frame);
    // Frames end exactly where it says: cut there, the last one is kept; a byte before, it is not.
    EXPECT_EQ(ParseReplay(bytes.substr(0, part->wholeBytes), nullptr)->frames, part->frames) << cut;
    EXPECT_EQ(ParseReplay(bytes.substr(0, part->wholeBytes - 1), nullptr)->frames, part->frames - 1) << cut;
  }
  EXPECT_EQ(ParseReplay(bytes.substr(0, bytes.size() - 1), nullptr)->frames, whole->frames)
      << "only the end record is missing";

  TempDir dir("freeride-replay-cut");
  size_t cut = bytes.size() / 2 + 3;
  auto file = dir.Write("cut.replay", bytes.substr(0, cut));
  std::string out;
  EXPECT_EQ(Host("replay " + file.string() + " --check", &out), 0) << out;
  auto part = ParseReplay(bytes.substr(0, cut), nullptr);
  EXPECT_NE(out.find(fmt::format("{} frames", part->frames)), std::string::npos) << out;
  EXPECT_NE(out.find(fmt::format("cut at byte {} of {}", part->wholeBytes, cut)), std::string::npos) << out;

  EXPECT_EQ(Host("replay " + dir.Write("no.replay", "hello\n").string() + " --check", &out), 2);
  EXPECT_NE(out.find("not a Freeride recording"), std::string::npos) << out;
}

// Every car and character position frame by frame, as the replay plays it.
std::vector<uint64_t> PositionsByFrame(const Replay& replay, const std::filesystem::path& assets) {
  ReplayOptions options;
  options.assetsDir = assets;
  ReplayPlayer player(replay, options);
  std::vector<uint64_t> hashes;
  player.session().AddFrameObserver(
      [&hashes](World& world) { hashes.push_back(PositionsHash(world, TrackedObjects(world))); });
  while (player.NextFrame()) {
  }
  return hashes;
}

// A car one kilogram heavier: the replay stops at the first frame where anything moved otherwise.
TEST(ReplayTest, AChangedPhysicsConstantIsReportedAtTheFirstDivergingFrame) {
  TempDir assets("freeride-replay-assets");
  std::filesystem::copy(FREERIDE_ASSETS_DIR, assets.path(), std::filesystem::copy_options::recursive);
  auto scene = assets.path() / "scenes" / "GamePlay.json";
  std::string text = Slurp(scene);
  size_t at = text.find("\"mass\": 1200");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 12, "\"mass\": 1201");
  std::ofstream(scene) << text;

  std::string out;
  EXPECT_EQ(
      Host(fmt::format("replay {} --check --assets {}", Drive().file.string(), assets.path().string()), &out),
      1);
  auto replay = ReadReplay(Drive().file, nullptr);
  auto same = PositionsByFrame(*replay, FREERIDE_ASSETS_DIR);
  auto heavier = PositionsByFrame(*replay, assets.path());
  size_t first = 0;
  while (first < same.size() && same[first] == heavier[first]) ++first;
  ASSERT_LT(first, same.size());
  EXPECT_NE(out.find(fmt::format("diverged at frame {} (", first + 1)), std::string::npos)
      << out << " (the positions first differ after frame " << first + 1 << ")";
  EXPECT_NE(out.find("positions differ"), std::string::npos) << out;
}

// Watching: stepping on from a jump back lands on the state a straight replay has at that frame.
TEST(ReplayTest, JumpingBackAndSteppingLandsOnTheStraightReplaysState) {
  auto replay = ReadReplay(Drive().file, nullptr);
  ASSERT_TRUE(replay);
  auto state = [](ReplayPlayer& p) {
    World& world = p.session().world();
    return std::pair{PositionsHash(world, TrackedObjects(world)), p.session().trail().size()};
  };
  std::pair<uint64_t, size_t> expected;
  {
    ReplayPlayer straight(*replay, {});  // one game at a time: each session hears the other's log
    straight.Seek(2500);
    expected = state(straight);
  }
  ReplayPlayer scrubbed(*replay, {});
  scrubbed.Seek(4000);
  scrubbed.Seek(2400);  // behind: from the start again
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(scrubbed.NextFrame());
  EXPECT_EQ(scrubbed.frame(), 2500);
  EXPECT_EQ(state(scrubbed), expected);
  EXPECT_EQ(scrubbed.divergence(), "");
}

// A real-time console session, with its uneven frames, plays back to the same trail.
TEST(ReplayTest, ARecordedConsoleSessionReplaysIdentically) {
  TempDir dir("freeride-replay-console");
  auto file = dir.path() / "console.replay";
  std::ostringstream trail;
  {
    SessionOptions options;
    options.dataDir = dir.path() / "data";
    std::filesystem::create_directories(options.dataDir);
    options.startOnline = false;
    options.trailOut = &trail;
    std::ofstream record(file, std::ios::binary);
    static std::istringstream in(
        "fill mediation interstitial off\nwait 5.2\ntap PlayButton\nwait 2\nkey D down\nwait 1.2\nkey D up\n"
        "key E down\nframes 1\nkey E up\nkey W down\nwait 2\nkey \"Left Shift\" down\nkey W up\nwait 0.5\n");
    std::ostringstream out;
    ASSERT_EQ(PlayConsole(options, in, out, &record), 0) << out.str();
  }
  auto replay = ReadReplay(file, nullptr);
  ASSERT_TRUE(replay);
  EXPECT_EQ(replay->start.mode, "console");
  EXPECT_TRUE(replay->ended);
  std::ostringstream replayed, out, err;
  ReplayOptions options;
  options.trailOut = &replayed;
  EXPECT_EQ(CheckReplay(file, options, out, err), 0) << err.str();
  EXPECT_EQ(replayed.str(), trail.str());
  EXPECT_NE(trail.str().find("scene GamePlay"), std::string::npos) << trail.str();
}

// The replay starts from the data directory as the recording found it, not from an empty one.
TEST(ReplayTest, TheStoredChoicesAtTheStartComeBackInTheReplay) {
  TempDir dir("freeride-replay-store");
  {
    SessionOptions options;
    options.dataDir = dir.path();
    Session session(options);
    session.Boot();
    session.world().prefs().SetString("UnlockedCars", "0,3");
    ASSERT_TRUE(session.world().prefs().Save());
  }
  auto script = dir.Write("s.frs", "expect pref UnlockedCars 0,3\nwait 6\ntap PlayButton\nwait 1\n");
  auto file = dir.path() / "s.replay";
  ASSERT_EQ(Host(fmt::format("run {} --data-dir {} --record {}", script.string(), dir.path().string(),
                             file.string())),
            0);
  auto replay = ReadReplay(file, nullptr);
  ASSERT_TRUE(replay);
  {
    ReplayPlayer player(*replay, {});  // one game at a time: each session hears the other's log
    EXPECT_EQ(player.session().world().prefs().GetString("UnlockedCars"), "0,3");
  }
  std::ostringstream out, err;
  EXPECT_EQ(CheckReplay(file, {}, out, err), 0) << err.str();
}

// F9's bug report: the whole recording (a replay starts at the boot), watched from five minutes before
// its end.
TEST(ReplayTest, ABugReportIsWatchedFromItsLastFiveMinutes) {
  TempDir dir("freeride-replay-report");
  SessionOptions options;
  options.dataDir = dir.path();
  Session session(options);
  ReplayRecorder recorder(session, nullptr, true, "script");
  session.Boot();
  session.AdvanceFrames(400 * 60);
  auto report = ParseReplay(recorder.LastSeconds(300), nullptr);
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->ended);
  EXPECT_EQ(report->frames, 400 * 60);
  EXPECT_NEAR(report->watchFrom, 100 * 60, 1);
  EXPECT_EQ(ParseReplay(recorder.LastSeconds(500), nullptr)->watchFrom, 0) << "shorter than asked: all of it";
}

TEST(ReplayTest, TheFrameAtATimeIsTheLastOneEndedByThen) {
  const std::vector<double> ends = {0.5, 1.0, 1.5};
  const std::pair<double, long long> cases[] = {{-1, 0}, {0.4, 0}, {0.5, 1}, {1.2, 2}, {1.5, 3}, {9, 3}};
  for (auto [seconds, frame] : cases) EXPECT_EQ(FrameAtTime(ends, seconds), frame) << seconds;
}

// What the game makes of a window's input is its own: a click on Play that shows the menu's interstitial
// replays with the ad, its lines counted with the click's frame on both sides.
TEST(ReplayTest, AWindowClickThatShowsAnAdReplays) {
  TempDir dir("freeride-replay-click");
  auto file = dir.path() / "click.replay";
  {
    SessionOptions options;
    options.dataDir = dir.path() / "data";
    std::filesystem::create_directories(options.dataDir);
    std::ofstream record(file, std::ios::binary);
    Session session(options);
    ReplayRecorder recorder(session, &record, false, "window");
    session.Boot();
    session.AdvanceFrames(6 * 60);
    ASSERT_EQ(session.world().activeSceneName(), "Menu");
    GameObject* play = session.world().Find("PlayButton", true);
    ASSERT_NE(play, nullptr);
    Vector2 at = CanvasMapping::Fit(1280, 720).CanvasToWindow(
        play->GetComponent<RectTransform>()->screenRect().center());
    WindowInputs inputs;
    for (UiPointerEvent kind : {UiPointerEvent::Down, UiPointerEvent::Up}) {
      WindowInput click;
      click.kind = WindowInput::Kind::Pointer;
      click.pointer = kind;
      click.x = at.x;
      click.y = 720 - at.y;
      click.id = kMousePointerId;
      click.width = 1280;
      click.height = 720;
      recorder.Input(EncodeWindowInput(click));
      inputs.Apply(session.world(), click);
    }
    session.AdvanceFrames(60);
    const auto& trail = session.trail();
    ASSERT_NE(std::find(trail.begin(), trail.end(), "ad mediation interstitial show"), trail.end());
  }
  std::ostringstream out, err;
  EXPECT_EQ(CheckReplay(file, {}, out, err), 0) << err.str();
}

TEST(WindowInputTest, EveryInputReadsBackExactly) {
  WindowInput pointer;
  pointer.kind = WindowInput::Kind::Pointer;
  pointer.pointer = UiPointerEvent::Down;
  pointer.x = 1.0f / 3;
  pointer.y = 719.75f;
  pointer.id = -1;
  pointer.width = 1280;
  pointer.height = 720;
  WindowInput key;
  key.name = "Left Shift";
  key.down = true;
  WindowInput axis;
  axis.kind = WindowInput::Kind::PadAxis;
  axis.name = "leftx";
  axis.value = -0.1f;
  WindowInput focus;
  focus.kind = WindowInput::Kind::Focus;
  WindowInput leave;
  leave.kind = WindowInput::Kind::Leave;
  WindowInput tilt = WindowInput::Tilt({0.1f, -0.7071068f, 0.7f});
  for (const WindowInput& in : {pointer, key, axis, focus, leave, tilt}) {
    std::string text = EncodeWindowInput(in);
    auto back = DecodeWindowInput(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(EncodeWindowInput(*back), text);
    EXPECT_EQ(back->kind, in.kind);
    EXPECT_EQ(back->x, in.x);
    EXPECT_EQ(back->y, in.y);
    EXPECT_EQ(back->value, in.value);
    EXPECT_EQ(back->name, in.name);
  }
  for (const char* bad : {"", "p d 1 2", "k 2 W", "k 1", "a x leftx", "f", "z 1", "l 1", "t 0 1"})
    EXPECT_FALSE(DecodeWindowInput(bad)) << bad;
}

// The monkey's failure comes with the recording of its run, which plays back to the breach.
TEST(ReplayTest, TheMonkeysFailingRunLeavesItsRecording) {
  TempDir dir("freeride-replay-monkey");
  MonkeyOptions options;
  options.dataDir = dir.path();
  options.minutes = 30;
  options.seed = 5;
  options.afterAction = [](Session& s, long long step) {
    if (step == 30) s.world().time().timeScale = 0;
  };
  std::ostringstream out, err;
  ASSERT_EQ(RunMonkey(options, out, err), 1);
  auto file = dir.path() / "monkey.replay";
  EXPECT_NE(err.str().find("watch it: freeride replay " + file.string()), std::string::npos) << err.str();
  std::ostringstream checked, why;
  EXPECT_EQ(CheckReplay(file, {}, checked, why), 0) << why.str();

  options.afterAction = nullptr;
  options.minutes = 0.5;
  EXPECT_EQ(RunMonkey(options, out, err), 0);
  EXPECT_FALSE(std::filesystem::exists(file)) << "a clean run has no use for it";
}

}  // namespace
}  // namespace freeride
