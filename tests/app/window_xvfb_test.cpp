// The game in a real window: Xvfb for the screen, xdotool for the player's mouse. Play on the menu
// leads to the gameplay scene, which the window draws (a screenshot taken with F12 shows its sky).
#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/boot.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas_mapping.h"
#include "platform/ui/rect_transform.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out, const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid == 0) {
    for (auto& e : env) putenv(const_cast<char*>(e.c_str()));
    FILE* f = std::fopen(out.c_str(), "w");
    if (f) {
      dup2(fileno(f), 1);
      dup2(fileno(f), 2);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits up to `seconds` for `done`, checking every tenth of a second.
template <class F>
bool WaitFor(double seconds, F done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  if (!WaitFor(5, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

// Xvfb picks a free display itself and writes its number to stdout (-displayfd), so parallel runs
// never share a server. `name` stays empty when it did not start within 10 s.
pid_t StartXvfb(const fs::path& dir, std::string& name) {
  pid_t xvfb = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x720x24", "-nolisten", "tcp"},
                     dir / "xvfb.txt", {});
  WaitFor(10, [&] {
    std::istringstream out(Read(dir / "xvfb.txt"));  // its warnings share the file; the number is a line
    for (std::string line; std::getline(out, line);)
      if (!line.empty() &&
          std::all_of(line.begin(), line.end(), [](char c) { return std::isdigit(c & 0xff); })) {
        name = ":" + line;
        return true;
      }
    return false;
  });
  return xvfb;
}

// Xlib's own handler used to end the process with exit 1 ("X Error ... X_GLXCreateContext").
TEST(WindowXvfbTest, WithoutAGlDriverPlaySaysSoAndExits2) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "needs Xvfb (scripts/deps)";
  fs::path dir = fs::temp_directory_path() / ("freeride-nogl-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  std::string name;
  pid_t xvfb = StartXvfb(dir, name);
  ASSERT_FALSE(name.empty()) << Read(dir / "xvfb.txt");
  pid_t game = Spawn({FREERIDE_BINARY, "play", "--frames", "3", "--data-dir", (dir / "data").string()},
                     dir / "out.txt",
                     {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                      "LIBGL_DRIVERS_PATH=" + (dir / "no-drivers").string(), "LIBGL_ALWAYS_SOFTWARE=1"});
  int status = 0;
  bool ended = WaitFor(30, [&] { return waitpid(game, &status, WNOHANG) == game; });
  if (!ended) Stop(game);
  Stop(xvfb);
  std::string out = Read(dir / "out.txt");
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << "\n" << out;
  EXPECT_NE(out.find("the X server refused an OpenGL request"), std::string::npos) << out;
  fs::remove_all(dir);
}

// Also recorded, with F9's bug report on the way: both play back headless to what the window did, the
// recording cut where the game was stopped.
TEST(WindowXvfbTest, ClickingPlayOnTheMenuShowsTheGameplayScene) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps)";
  // Where the menu's Play button is, from the scene itself, in the window's pixels.
  Vector2 play;
  {
    BootOptions boot;
    boot.firstScene = "Menu";
    auto world = BootWorld(boot);
    GameObject* button = world->Find("PlayButton", true);
    ASSERT_NE(button, nullptr);
    Vector2 c = button->GetComponent<RectTransform>()->screenRect().center();
    CanvasMapping mapping = CanvasMapping::Fit(1280, 720);
    Vector2 w = mapping.CanvasToWindow(c);
    play = {w.x, 720 - w.y};
    world->Abandon();
  }

  fs::path dir = fs::temp_directory_path() / ("freeride-xvfb-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  // No ads: this is about the window and the mouse, not about closing an interstitial.
  fs::copy(FREERIDE_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
  std::string remote = Read(dir / "assets" / "remote-config.json");
  size_t at = remote.find("\"HideAllAds\": false");
  ASSERT_NE(at, std::string::npos);
  remote.replace(at, 19, "\"HideAllAds\": true");
  std::ofstream(dir / "assets" / "remote-config.json") << remote;
  std::string name;
  pid_t xvfb = StartXvfb(dir, name);
  ASSERT_FALSE(name.empty()) << Read(dir / "xvfb.txt");
  std::vector<std::string> env = {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
  pid_t game =
      Spawn({FREERIDE_BINARY, "play", "--data-dir", (dir / "data").string(), "--assets",
             (dir / "assets").string(), "--size", "1280x720", "--record", (dir / "play.replay").string()},
            dir / "trail.txt", env);

  auto trailHas = [&](const std::string& line) {
    return Read(dir / "trail.txt").find(line) != std::string::npos;
  };
  bool menu = WaitFor(30, [&] { return trailHas("scene Menu"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the menu's first frames are drawn
  std::string display_ = "DISPLAY=" + name + " ";
  std::string click = display_ + "xdotool mousemove " + std::to_string(static_cast<int>(play.x)) + " " +
                      std::to_string(static_cast<int>(play.y)) + " click 1";
  int clicked = menu ? std::system(click.c_str()) : -1;
  bool gameplay = menu && WaitFor(30, [&] { return trailHas("scene GamePlay"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int keyed = gameplay ? std::system((display_ + "xdotool key F12").c_str()) : -1;
  fs::path shot;
  bool saved = gameplay && WaitFor(10, [&] {
                 if (!fs::exists(dir / "data" / "screenshots")) return false;
                 for (auto& e : fs::directory_iterator(dir / "data" / "screenshots"))
                   if (e.path().extension() == ".png") shot = e.path();  // not the one being written
                 return !shot.empty() && fs::file_size(shot) > 0;
               });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the PNG is complete
  int reported =
      gameplay ? std::system((display_ + "xdotool keydown w sleep 0.5 keyup w key F9").c_str()) : -1;
  bool bugReport = gameplay && WaitFor(10, [&] { return trailHas("Bug report saved to"); });
  Stop(game);
  Stop(xvfb);

  EXPECT_TRUE(menu) << Read(dir / "trail.txt");
  EXPECT_EQ(clicked, 0);
  EXPECT_TRUE(gameplay) << "clicked at " << play.x << "," << play.y << "\n" << Read(dir / "trail.txt");
  EXPECT_EQ(keyed, 0);
  ASSERT_TRUE(saved) << Read(dir / "trail.txt");
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // The gameplay camera's view: sky at the top (more blue than red), unlike the menu's plain UI.
  const unsigned char* top = px + (2 * w + w / 2) * 4;
  EXPECT_GT(top[2], top[0] + 20) << int(top[0]) << "," << int(top[1]) << "," << int(top[2]);
  stbi_image_free(px);

  EXPECT_EQ(reported, 0);
  ASSERT_TRUE(bugReport) << Read(dir / "trail.txt");
  fs::path report;
  for (auto& e : fs::directory_iterator(dir / "data" / "bugreports"))
    if (e.path().extension() == ".replay") report = e.path();
  EXPECT_TRUE(fs::exists(fs::path(report).replace_extension(".log")));
  for (const fs::path& file : {dir / "play.replay", report}) {
    std::string check = std::string(FREERIDE_BINARY) + " replay " + file.string() + " --check --assets " +
                        (dir / "assets").string() + " >" + (dir / "check.txt").string() + " 2>&1";
    int status = std::system(check.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file << "\n" << Read(dir / "check.txt");
    EXPECT_NE(Read(dir / "check.txt").find("matched the recording"), std::string::npos)
        << Read(dir / "check.txt");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace freeride
