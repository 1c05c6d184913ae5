// The main menu: Play (a loading panel, then the gameplay scene), settings, the store link and the exit
// confirmation. Every screen change asks for the ad that belongs to it.
#pragma once

#include "platform/engine/world.h"
#include "platform/ui/image.h"

namespace freeride {

class MenuHandler : public Component {
 public:
  Ref<GameObject> loadingPanel, exitPanel, menuPanel, settingPanel;
  Ref<Image> loadingFill;

  void Play();
  void Exit();
  void Yes();
  void No();
  void SettingBtn();
  void SettingSaveBtn();
  void MoreGames();

  static void Describe(TypeTable<MenuHandler>& t);

 protected:
  void Start() override;

 private:
  void Click();
  Routine Loading();
};

}  // namespace freeride
