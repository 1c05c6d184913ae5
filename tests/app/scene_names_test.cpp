/*
 * Boots the world once for each scene and counts how many of its objects carry each expected name;
 * any count other than one fails. The lists are written out by hand, apart from the numbered
 * GamePlay names, which loops append. Renaming an object in a scene therefore means changing its
 * entry here too.
 */
#include <gtest/gtest.h>

#include "app/boot.h"

namespace freeride {
namespace {

// The objects that scripts, the console and the monkey name must exist, once each, in their scenes.
TEST(SceneNamesTest, EveryNamedObjectExistsOnceInItsScene) {
  struct Scene {
    const char* name;
    std::vector<std::string> objects;
  };
  // Collects the names for the GamePlay scene. It is not const because the numbered families are
  // added below.
  std::vector<std::string> gameplay = {"Player",
                                       "PauseButton",
                                       "PausePanel",
                                       "ResumeButton",
                                       "RestartButton",
                                       "MenuButton",
                                       "EnterVehicleButton",
                                       "Hud",
                                       "PlayerCanvas",
                                       "DrivingCanvas",
                                       "GarageButton",
                                       "CarCanvas",
                                       "ModeCanvas",
                                       "ModesButton",
                                       "ChangeCarButton",
                                       "TyreSizeSlider",
                                       "GarageSelectButton",
                                       "ModeSelectButton",
                                       "OutfitButton",
                                       "CharacterCanvas",
                                       "BtnFullShirt",
                                       "BtnHalfShirt",
                                       "BtnJeanz",
                                       "BtnShorts",
                                       "BtnHair",
                                       "BtnCap",
                                       "BtnNext",
                                       "BtnPrevious",
                                       "OutfitSelectButton",
                                       "OutfitStyleText",
                                       "Minimap",
                                       "FullMapPanel",
                                       "DoorMarker",
                                       "RateUsPanel",
                                       "NoThanksButton",
                                       "ThankYouScreen",
                                       "RepositionButton",
                                       "ResetCarButton",
                                       "TouchArea",
                                       "Chain",
                                       "AdBreakPanel",
                                       "OptionsButton",
                                       "OptionsPanel",
                                       "SteeringWheel",
                                       "TiltSteering"};
  for (int i = 0; i < 5; ++i) {
    // Stars are numbered from 1 and the other families from 0. The first letter decides: 'S' gives
    // Star1 to Star5, while the rest run from Door0 to Door4, Car0 to Car4 and CarButton0 to
    // CarButton4. A new family starting with S would also be counted from 1.
    for (const char* p : {"Door", "Car", "CarButton", "Star"})
      gameplay.push_back(p + std::to_string(p[0] == 'S' ? i + 1 : i));
  }
  for (int i = 0; i < 4; ++i) gameplay.push_back("TyreButton" + std::to_string(i));
  for (int i = 0; i < 3; ++i) gameplay.push_back("ModeButton" + std::to_string(i));
  // The initializer copies gameplay, so the loops that extend it have to come first; a name
  // appended after this point would not be checked.
  const std::vector<Scene> scenes = {
      {"Splash", {"FillBar", "NoInternetPanel", "NoInternetCloseButton", "BannerBar"}},
      {"Menu",
       {"MenuPanel", "SettingPanel", "ExitPanel", "LoadingPanel", "LoadingFill", "PlayButton",
        "SettingsButton", "SettingsSaveButton", "ExitButton", "ExitYesButton", "ExitNoButton",
        "MoreGamesButton", "SoundSlider", "MusicSlider", "OptionsButton", "OptionsPanel"}},
      {"GamePlay", gameplay},
  };
  for (auto& scene : scenes) {
    // Each scene is booted directly as the first one, so its objects are counted without playing
    // through the scenes before it. Names are counted per scene, which is why OptionsButton can
    // stand in both the Menu and GamePlay lists.
    BootOptions options;
    options.firstScene = scene.name;
    auto world = BootWorld(options);
    for (auto& name : scene.objects) {
      // The scan does not stop at the first match, because a second object with the same name has
      // to be noticed too.
      int count = 0;
      for (auto* obj : world->objects())
        if (obj->name() == name) ++count;
      // A count of 0 means the object is missing and 2 or more that the name is ambiguous. EXPECT
      // lets the loop go on, so one run lists every wrong name.
      EXPECT_EQ(count, 1) << scene.name << ": " << name;
    }
  }
}

}  // namespace
}  // namespace freeride
