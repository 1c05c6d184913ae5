/*
 * Turns the process arguments into one piece of work and its exit status. HostMain binds the
 * options of all subcommands to local variables, parses once, then lets the simulate and report
 * dispatchers look first before it tries its own branches in turn. A branch checks its arguments
 * and opens its output files before any session starts, and closes those that need an end record
 * or a final check afterwards, where a failure raises the status to at least 2. Branches that
 * catch signals end with Interrupt::EndIfNoted, which may not return, so what they must tidy up
 * has to be done before it.
 */
#include "app/host.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/audio_out.h"
#include "app/boot.h"
#include "app/console.h"
#include "app/interrupt.h"
#include "app/monkey.h"
#include "app/player_report.h"
#include "app/render_host.h"
#include "app/replay.h"
#include "app/replay_watch.h"
#include "app/session.h"
#include "app/simulate.h"
#include "app/simulate_shard.h"
#include "app/window_play.h"
#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the result is
// /data/freeride; without it, HOME=/home/me gives /home/me/.local/share/freeride. The path is only
// composed here, not created.
std::filesystem::path UserDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "freeride";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "freeride";
  return std::filesystem::current_path() / "freeride-data";
}

// Drives a World directly, without a Session, script or trail. An empty dataDir reaches BootWorld
// as an empty path, which then opens no preference file.
int RunScene(const std::string& scene, int frames, const std::string& dataDir) {
  Log::EnableConsole(true);
  Device::UseSimulatedPhone();  // as a scripted run: the same on every machine and build
  BootOptions options;
  options.dataDir = dataDir;
  options.firstScene = scene;
  try {
    auto world = BootWorld(options);
    // A quit requested by the scene ends the loop early, so the log line below reports the frames
    // the World counted, not the number asked for.
    for (int i = 0; i < frames && !world->quitRequested(); ++i) world->Step();
    Log::Info("Ran {} frames of scene '{}' ({:.2f} s of game time)", world->time().frameCount,
              world->activeSceneName(), world->time().time);
  } catch (const LoadError& e) {
    Log::Error("{}", e.what());
    return 2;
  }
  return 0;
}

// Compares device and inode numbers instead of the text of the paths, so "out.txt", "./out.txt"
// and a link to either all match. A path that is empty or does not exist matches nothing.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {
  }, sb{};
  // Devices and pipes (/dev/null for both, say) are no file to be cut short.
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && S_ISREG(sa.st_mode) &&
         ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// An empty name means no recording was asked for: that is a success and leaves `out` closed, so
// callers test is_open() to learn whether to record. Otherwise an existing file is emptied at
// once, which is why clashes with input files must be ruled out before the call.
bool OpenRecording(const std::string& file, std::ofstream& out) {
  if (file.empty()) return true;
  out.open(file, std::ios::binary | std::ios::trunc);
  if (!out) std::cerr << "--record: cannot write " << file << "\n";
  return static_cast<bool>(out);
}

// Ends the recording (its end record written) and says whether every byte reached the file.
bool CloseRecording(const std::string& file, std::unique_ptr<ReplayRecorder>& recorder, std::ofstream& out) {
  if (file.empty()) return true;
  // The recorder writes its end record into `out` as it is destroyed, so it has to go before the
  // stream is closed.
  recorder.reset();
  // Closing flushes what is still buffered, and a full disk may show up only then; the stream is
  // therefore tested after the close, not before.
  out.close();
  if (out) return true;
  std::cerr << "--record: " << file << " could not be written in full\n";
  return false;
}

}  // namespace

// Works on copies and assigns both sides only after the whole text has matched, so a rejected text
// leaves width and height as they were. "1280x720" reads 1280, steps over the 'x', reads 720 and
// must then be at the end; "1280x720p" fails on the leftover letter and "8x600" on the lower
// limit.
bool ParseSize(const std::string& text, int& width, int& height) {
  if (text.empty()) return true;
  // Digits only, each side in range: no sign, and nothing that wraps around on the way to an int.
  auto number = [](const char*& at, const char* end, int& out) {
    // std::from_chars accepts a minus sign for an int, so the first character is tested for a
    // digit beforehand.
    if (at == end || *at < '0' || *at > '9') return false;
    // A number too large for an int comes back as an error code rather than a wrapped value, and
    // the return below checks that along with the range.
    auto [next, ec] = std::from_chars(at, end, out);
    at = next;
    return ec == std::errc() && out >= 16 && out <= 8192;
  };
  const char* at = text.data();
  const char* end = at + text.size();
  int w = 0, h = 0;
  // The order of the tests matters: `at == end` guards the read of the separator, and `*at++`
  // moves past it so that the second number starts on its first digit.
  if (!number(at, end, w) || at == end || *at++ != 'x' || !number(at, end, h) || at != end) return false;
  width = w;
  height = h;
  return true;
}

// CLI11 takes an empty string from a validator as acceptance and any other string as the error to
// show. The text itself is left unchanged, and the option's own conversion runs on it separately.
CLI::Validator SeedValidator() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // As written: "-1" or a number past 64 bits must not wrap or saturate into another seed.
        unsigned long long value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Comparing `end` with the end of the text refuses trailing characters: "12x" parses as 12
        // but stops at the 'x'. 18446744073709551616, one past the largest seed, fails through the
        // error code.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
          return "expected a whole number from 0 to 18446744073709551615";
        return "";
      },
      "SEED");
}

int HostMain(int argc, char** argv) {
  // Taken before anything else, so that the time to the first drawn frame also covers argument
  // parsing and the boot.
  const double startedAt = SteadySeconds();
  // A reader that went away (`| head`, a server that reset its connection) makes a failed write, which
  // each command reports, instead of a death by SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  CLI::App app{"freeride: the Freeride game host"};
  // Exactly one subcommand must be given, so at most one of the branches further down applies.
  app.require_subcommand(1);

  // CLI11 keeps references to these variables and writes to them during parse(), so they must live
  // in this scope until then. An option that is not given leaves its variable at the initial
  // value, and the branches read an empty string as "not given".
  std::string script, dataDir, trailFile, remoteConfig, assetsDir;
  unsigned long long seed = 1;
  auto* run = app.add_subcommand("run", "run a session script on the virtual clock");
  run->add_option("SCRIPT", script, "session script (.frs)")->required();
  run->add_option("--data-dir", dataDir,
                  "data directory (default: a fresh temporary one, removed afterwards)");
  run->add_option("--trail", trailFile, "write the trail to FILE instead of standard output");
  run->add_option("--seed", seed, "seed for the simulated world")->check(SeedValidator());
  run->add_option("--remote-config", remoteConfig,
                  "fetch remote values from FILE or URL instead of the simulator");
  run->add_option("--assets", assetsDir, "assets directory (default: the build's)");
  bool render = false, frameTimes = false;
  std::string size;
  run->add_flag("--render", render, "draw every frame offscreen, for screenshots");
  run->add_option("--size", size, "frame size WxH (default 1280x720)");
  run->add_flag("--frame-times", frameTimes, "print frame times and draw calls last (with --render)");
  std::string screensDir;
  run->add_option("--screenshots", screensDir,
                  "write a PNG of every screen the session passes into DIR (with --render)");
  std::string runAudioOut, playAudioOut;
  AddAudioOutOption(*run, runAudioOut, true);
  std::string runRecord, playRecord;
  run->add_option("--record", runRecord, "record the session into FILE (see `freeride replay`)");

  std::string playDir, playSize;
  bool console = false;
  PlayWindowOptions playWindow;
  auto* play = app.add_subcommand("play", "play the game in a window on the real clock");
  play->add_option("--data-dir", playDir, "data directory (default: $XDG_DATA_HOME/freeride)");
  AddAudioOutOption(*play, playAudioOut, false);
  std::string playAssets;
  play->add_flag("--console", console, "the text session instead of the window");
  play->add_option("--assets", playAssets, "assets directory (default: the build's)");
  play->add_option("--size", playSize, "window size WxH (default 1280x720)");
  play->add_flag("--fullscreen", playWindow.fullscreen, "start full screen (F11 toggles)");
  play->add_option("--frames", playWindow.frames, "quit after N drawn frames")->check(CLI::NonNegativeNumber);
  play->add_flag("--frame-times", playWindow.frameTimes, "print frame times and draw calls last");
  play->add_option("--record", playRecord, "record the session into FILE as it is played");

  std::string replayFile, replayTrail, replayAssets, replaySize;
  bool replayCheck = false;
  auto* replayCmd = app.add_subcommand("replay", "play a recording back: watch it, or check it headless");
  replayCmd->add_option("FILE", replayFile, "the recording (from --record, F9 or the monkey)")->required();
  replayCmd->add_flag("--check", replayCheck,
                      "play it on the virtual clock as fast as it goes; exit 1 where it diverges");
  replayCmd->add_option("--trail", replayTrail, "write the replay's trail to FILE");
  replayCmd->add_option("--assets", replayAssets, "assets directory (default: the build's)");
  // Several options write straight into this struct, so its own defaults apply when they are
  // absent. The size and the screenshot path go through strings first and are copied over in the
  // replay branch.
  WatchOptions watch;
  std::string watchShot;
  replayCmd->add_option("--size", replaySize, "window size WxH (default: the recording's)");
  replayCmd->add_flag("--fullscreen", watch.fullscreen, "start full screen (F11 toggles)");
  replayCmd->add_option("--from", watch.from, "start at this many seconds of game time")
      ->check(CLI::NonNegativeNumber);
  replayCmd->add_flag("--paused", watch.paused, "start paused");
  replayCmd->add_option("--camera", watch.camera, "chase, orbit or free (C cycles them)")
      ->check(CLI::IsMember({"chase", "orbit", "free"}));
  replayCmd->add_option("--frames", watch.frames, "close the window after N drawn frames")
      ->check(CLI::NonNegativeNumber);
  replayCmd->add_option("--screenshot", watchShot, "write the last frame drawn to FILE.png");

  std::string scene;
  int frames = 60;
  std::string sceneDir;
  auto* sceneCmd = app.add_subcommand("scene", "load one scene and run it for a number of frames");
  sceneCmd->add_option("NAME", scene, "scene name, as in assets/scenes/NAME.json")->required();
  sceneCmd->add_option("--frames", frames, "frames of 1/60 s to run")->check(CLI::NonNegativeNumber);
  sceneCmd->add_option("--data-dir", sceneDir, "data directory (default: preferences in memory)");

  MonkeyOptions monkey;
  std::string monkeyDir, monkeyTrail;
  auto* monkeyCmd = app.add_subcommand("monkey", "a random player on the virtual clock, checking invariants");
  monkeyCmd->add_option("--minutes", monkey.minutes, "simulated minutes to play");
  monkeyCmd->add_option("--seed", monkey.seed, "seed of the player's choices (a breach names it)")
      ->check(SeedValidator());
  monkeyCmd->add_option("--data-dir", monkeyDir, "data directory (default: a fresh temporary one)");
  monkeyCmd->add_option("--trail", monkeyTrail, "write the trail to FILE");

  SimulateCommands simulate;
  AddSimulateCommands(app, simulate);
  ReportCommand report;
  AddReportCommand(app, report);
  SimulateMergeCommand merge;
  AddSimulateMergeCommand(app, merge);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Asking for help also arrives here as an exception. exit() prints the help or the error and
    // returns 0 for help; CLI11's various error codes are all folded into 2, the status for bad
    // arguments.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  // A dispatcher that returns a status has done the work of its subcommand, and HostMain ends with
  // it; an empty optional passes control on.
  if (auto status = DispatchSimulate(simulate)) return *status;
  if (auto status = DispatchReport(report)) return *status;
  if (auto status = DispatchSimulateMerge(merge)) return *status;
  if (*run) {
    Interrupt::Catch();  // a signal stops the run at its next frame, so the temporary directory goes too
    // Stays null when --data-dir is given, so a directory the user named is never removed by the
    // reset at the end of this branch.
    std::unique_ptr<TempDir> temp;
    SessionOptions options;
    try {
      if (dataDir.empty()) {
        temp = std::make_unique<TempDir>();
        options.dataDir = temp->path();
      } else {
        options.dataDir = dataDir;
      }
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
    // Opening an output truncates it: one that is also an input would be read empty (or half written).
    for (auto& [option, output] : {std::pair{"--trail", &trailFile}, std::pair{"--audio-out", &runAudioOut},
                                   std::pair{"--record", &runRecord}})
      for (const std::string* input : {&script, &remoteConfig, &trailFile, &runAudioOut})
        if (input != output && SameFile(*output, *input)) {
          std::cerr << option << ": " << *output << " is also "
                    << (input == &trailFile ? "the trail" : "an input") << "; name another file\n";
          return 2;
        }
    // The session options hold only a pointer to this stream, so it is declared out here, where it
    // outlives the run.
    std::ofstream trailOut;
    if (!trailFile.empty()) {
      trailOut.open(trailFile);
      if (!trailOut) {
        std::cerr << trailFile << ": cannot write the trail\n";
        return 2;
      }
      options.trailOut = &trailOut;
    } else {
      options.trailOut = &std::cout;
    }
    options.seed = seed;
    options.remoteConfig = remoteConfig;
    if (!assetsDir.empty()) options.assetsDir = assetsDir;
    // Without --size the text is empty, and the window size already in SessionOptions stands.
    if (!ParseSize(size, options.windowWidth, options.windowHeight)) {
      std::cerr << "--size: expected WxH, e.g. 1280x720, got '" << size << "'\n";
      return 2;
    }
    // These options mean nothing without drawing, so they are refused rather than ignored. The
    // message names the first one that applies: with both --size and --screenshots given, it is
    // --size.
    if ((frameTimes || !size.empty() || !screensDir.empty()) && !render) {
      std::cerr << (frameTimes      ? "--frame-times"
                    : !size.empty() ? "--size"
                                    : "--screenshots")
                << " needs --render\n";
      return 2;
    }
    if (!screensDir.empty()) {
      std::error_code ec;
      // A directory that already exists is no error for this call. The is_directory test confirms
      // that the path can really serve as one before the session starts.
      std::filesystem::create_directories(screensDir, ec);
      if (ec || !std::filesystem::is_directory(screensDir)) {
        std::cerr << "--screenshots: cannot make the directory " << screensDir << "\n";
        return 2;
      }
    }
    // Without --render nothing of the window or GL is touched: the run costs what it always did.
    std::unique_ptr<SessionRenderer> rendering;
    SessionAudioFile audio;
    if (!audio.Open(runAudioOut, std::cerr)) return 2;
    std::ofstream recordOut;
    if (!OpenRecording(runRecord, recordOut)) return 2;
    std::unique_ptr<ReplayRecorder> recorder;  // outlives the session it hooks
    // The hook captures the outputs above by reference, so they must all stay alive until
    // RunScriptFile returns. It puts the audio observer, the recorder and the renderer on the
    // session, in that order. Returning false, with the reason in `error`, means that drawing was
    // asked for but could not be set up; without --render, `rendering` stays null, which the
    // checks after the run rely on.
    options.attach = [&](Session& session, std::string& error) {
      audio.Observe(session);
      if (recordOut.is_open())
        recorder = std::make_unique<ReplayRecorder>(session, &recordOut, false, "script", render);
      if (!render) return true;
      rendering = SessionRenderer::Attach(session, &error);
      if (rendering && !screensDir.empty()) rendering->ScreenshotEveryScreen(session, screensDir);
      return rendering != nullptr;
    };
    int status = RunScriptFile(script, std::move(options), std::cerr);
    // From here on a lost output counts even if the script passed: max() lifts a 0 or a failed
    // expectation's 1 to 2, and never lowers a status that is already higher.
    if (!audio.Close(std::cerr)) status = std::max(status, 2);
    if (!CloseRecording(runRecord, recorder, recordOut)) status = std::max(status, 2);
    if (rendering && rendering->failedScreenshots() > 0) {
      std::cerr << "--screenshots: " << rendering->failedScreenshots() << " could not be written ("
                << rendering->firstScreenshotFailure() << ")\n";
      status = std::max(status, 2);
    }
    if (rendering && frameTimes) {
      // Both times are in seconds, so their difference is scaled by 1000: a start at 10.00 and a
      // first frame at 10.25 print as 250 ms. These figures go to the error stream, apart from the
      // frame time summary on standard output.
      std::cerr << fmt::format(
          "first frame drawn {:.0f} ms after start; CPU side of drawing median {:.3f} ms, p99 {:.3f} ms; {} "
          "triangles in the last frame\n",
          (rendering->firstFrameAt() - startedAt) * 1000, NearestRank(rendering->cpuMs(), 0.5),
          NearestRank(rendering->cpuMs(), 0.99), rendering->lastTriangles());
      std::cerr << rendering->sceneFrameTimes().Summary();
      // The flush matters here, because a noted signal can end the process a few lines below
      // without flushing standard output.
      std::cout << rendering->frameTimes().Summary() << std::endl;
    }
    // Both are released by hand: when a signal was noted, EndIfNoted ends the process by raising
    // it again, and the destructors of this scope would not run. The temporary directory would
    // then be left behind.
    rendering.reset();
    temp.reset();
    Interrupt::EndIfNoted();
    return status;
  }
  if (*play) {
    SessionOptions options;
    // Unlike a scripted run, play keeps its data between sessions, so the default is the user's
    // own directory and not a temporary one.
    options.dataDir = playDir.empty() ? UserDataDir() : std::filesystem::path(playDir);
    options.trailOut = &std::cout;
    options.startOnline = false;
    options.realDevice = true;  // the player's own machine, with its real memory figures
    if (!playAssets.empty()) options.assetsDir = playAssets;
    if (!ParseSize(playSize, options.windowWidth, options.windowHeight)) {
      std::cerr << "--size: expected WxH, e.g. 1280x720, got '" << playSize << "'\n";
      return 2;
    }
    if (console && !playSize.empty()) {
      std::cerr << "--size is the window's; the --console session has none\n";
      return 2;
    }
    // A null result means that sound could not be set up as asked, and play stops before the
    // recording file is opened and emptied.
    auto sound = StartPlayAudio(playAudioOut);
    if (!sound) return 2;
    std::ofstream recordOut;
    if (!OpenRecording(playRecord, recordOut)) return 2;
    playWindow.startedAt = startedAt;
    // The pointer doubles as the switch for recording: PlayConsole creates a recorder only when it
    // is not null. The stream stays owned here and is closed after play has returned.
    playWindow.record = recordOut.is_open() ? &recordOut : nullptr;
    int status = console ? PlayConsole(std::move(options), std::cin, std::cout, playWindow.record)
                         : PlayWindow(std::move(options), playWindow, std::cout, std::cerr);
    if (!sound->Finish()) status = std::max(status, 2);
    // PlayConsole's recorder is local to it and has been destroyed by the time it returns, so
    // there is none to hand over. An empty pointer leaves CloseRecording with just the close and
    // the check of the stream.
    std::unique_ptr<ReplayRecorder> none;
    if (!CloseRecording(playRecord, none, recordOut)) status = std::max(status, 2);
    return status;
  }
  if (*replayCmd) {
    ReplayOptions options;
    if (!replayAssets.empty()) options.assetsDir = replayAssets;
    std::ofstream trailOut;
    if (!replayTrail.empty()) {
      // Tested before the open below, which would empty the recording before it could be played.
      if (SameFile(replayTrail, replayFile)) {
        std::cerr << "--trail: " << replayTrail << " is also the recording; name another file\n";
        return 2;
      }
      trailOut.open(replayTrail);
      if (!trailOut) {
        std::cerr << replayTrail << ": cannot write the trail\n";
        return 2;
      }
      options.trailOut = &trailOut;
    }
    // Without --check the recording is watched: WatchReplay's status becomes the exit status, and
    // an empty --size leaves the width and height of WatchOptions alone.
    if (!replayCheck) {
      if (!ParseSize(replaySize, watch.width, watch.height)) {
        std::cerr << "--size: expected WxH, e.g. 1280x720, got '" << replaySize << "'\n";
        return 2;
      }
      watch.screenshot = watchShot;
      return WatchReplay(replayFile, options, watch, std::cerr);
    }
    // The signal is raised again only after CheckReplay has returned, so whatever it holds locally
    // is released first.
    Interrupt::Catch();
    int status = CheckReplay(replayFile, options, std::cout, std::cerr);
    Interrupt::EndIfNoted();
    return status;
  }
  // No signals are caught for a scene: it makes no temporary directory to remove, so the default
  // action may end it at any point, and the watch in BootWorld stays idle.
  if (*sceneCmd) return RunScene(scene, frames, sceneDir);
  if (*monkeyCmd) {
    std::ofstream trailOut;
    if (!monkeyTrail.empty()) {
      trailOut.open(monkeyTrail);
      if (!trailOut) {
        std::cerr << monkeyTrail << ": cannot write the trail\n";
        return 2;
      }
      monkey.trail = &trailOut;
    }
    // An empty path is passed on as it is; unlike the run branch, this one creates no temporary
    // directory itself.
    monkey.dataDir = monkeyDir;
    // Tells RunMonkey whether standard output is a terminal or has been redirected to a file or
    // pipe.
    monkey.terminal = isatty(STDOUT_FILENO);
    Interrupt::Catch();
    int status = RunMonkey(monkey, std::cout, std::cerr);
    Interrupt::EndIfNoted();
    return status;
  }
  // Reached only when no dispatcher or branch took the parsed subcommand, and reported like a bad
  // argument.
  return 2;
}

}  // namespace freeride
