// The gameplay pause panel: stops and restarts game time, reloads the scene or returns to the menu.
#pragma once

#include "platform/engine/world.h"

namespace freeride {

class UIManager : public Component {
 public:
  Ref<GameObject> pausePanel;

  void Pause();
  void Resume();
  void Restart();
  void Menu();

  static void Describe(TypeTable<UIManager>& t);

 protected:
  void Start() override;
};

}  // namespace freeride
