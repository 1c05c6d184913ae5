// The boot splash: picks the rendering quality from the device's memory, keeps the screen awake, fills
// the progress bar and moves on to the menu.
#pragma once

#include "platform/engine/world.h"
#include "platform/ui/image.h"

namespace freeride {

class MainSplash : public Component {
 public:
  float waittime = 5;
  Ref<Image> fillBar;

  static void Describe(TypeTable<MainSplash>& t);

 protected:
  void Start() override;

 private:
  Routine LoadMenu();
};

}  // namespace freeride
