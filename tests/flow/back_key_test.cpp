// The back key (Escape) on the game's own screens: it closes what is open, else takes the screen's back
// step, as the scenes author it.
#include "flow/back_key.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/script.h"
#include "app/session.h"
#include "platform/input/input.h"

namespace freeride {
namespace {

class BackKeyTest : public ::testing::Test {
 protected:
  BackKeyTest() {
    dir = std::filesystem::temp_directory_path() / ("freeride-back-key-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SessionOptions o;
    o.dataDir = dir;
    session = std::make_unique<Session>(o);
    session->Boot();
    Run("fill mediation interstitial off\nfill admob interstitial off\nwait 5");
  }
  ~BackKeyTest() override {
    session.reset();
    std::filesystem::remove_all(dir);
  }
  void Run(const std::string& script) {
    for (auto& line : ParseScript(script)) session->Execute(line);
  }
  // One press and release, a frame each, as the window delivers a key.
  void Escape() {
    Input::SetKey("Escape", true);
    session->AdvanceFrames(1);
    Input::SetKey("Escape", false);
    session->AdvanceFrames(1);
  }
  bool Active(const char* name) { return session->world().Find(name, true)->activeInHierarchy(); }

  std::filesystem::path dir;
  std::unique_ptr<Session> session;
};

TEST_F(BackKeyTest, OnTheMenuItOpensTheExitConfirmAndClosesWhatIsOpen) {
  Escape();
  EXPECT_TRUE(Active("ExitPanel"));
  EXPECT_FALSE(Active("MenuPanel"));
  Escape();  // No
  EXPECT_FALSE(Active("ExitPanel"));
  EXPECT_TRUE(Active("MenuPanel"));

  Run("tap SettingsButton");
  Escape();  // the settings panel closes as its Save button closes it
  EXPECT_FALSE(Active("SettingPanel"));
  EXPECT_TRUE(Active("MenuPanel"));
  EXPECT_FALSE(Active("ExitPanel"));

  // A held key acts once; while the loading panel shows, the key does nothing.
  Input::SetKey("Escape", true);
  session->AdvanceFrames(3);
  Input::SetKey("Escape", false);
  EXPECT_TRUE(Active("ExitPanel"));
  Escape();
  Run("tap PlayButton");
  Escape();
  EXPECT_FALSE(Active("ExitPanel"));
  EXPECT_TRUE(Active("LoadingPanel"));
}

TEST_F(BackKeyTest, InGameplayItPausesResumesAndClosesTheGarageScreens) {
  Run("tap PlayButton\nwait 3\nframes 1");
  ASSERT_EQ(session->world().activeSceneName(), "GamePlay");
  Escape();
  EXPECT_TRUE(Active("PausePanel"));
  EXPECT_EQ(session->world().time().timeScale, 0);
  Escape();
  EXPECT_FALSE(Active("PausePanel"));
  EXPECT_EQ(session->world().time().timeScale, 1);

  Run("tap GarageButton\ntap ModesButton");
  Escape();
  EXPECT_FALSE(Active("ModeCanvas"));
  EXPECT_TRUE(Active("Hud"));
  Run("tap GarageButton");
  Escape();
  EXPECT_FALSE(Active("CarCanvas"));
  Run("tap OutfitButton");
  Escape();
  EXPECT_FALSE(Active("CharacterCanvas"));
  EXPECT_FALSE(Active("PausePanel"));  // one press, one step

  // The no-internet popup of the persistent managers closes first.
  session->world().Find("NoInternetPanel", true)->SetActive(true);
  Escape();
  EXPECT_FALSE(Active("NoInternetPanel"));
  EXPECT_FALSE(Active("PausePanel"));
}

}  // namespace
}  // namespace freeride
