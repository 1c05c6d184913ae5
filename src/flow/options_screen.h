// The options screen, opened from the menu and from the pause panel in place of the panel it was opened
// from: graphics quality, speed unit, how touch screens steer, the steering and camera sensitivities,
// and the controls on keys and touch to read. Each choice takes effect at once (OptionsApplier) and is
// stored; Done (or the back key) goes back to the panel it came from. Its elements are made here, the
// first time it opens, under the panel object the scene authors.
#pragma once

#include <array>
#include <vector>

#include "flow/back_key.h"
#include "flow/game_options.h"
#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace freeride {

class OptionsScreen : public Component {
 public:
  Ref<GameObject> returnTo;  // authored: hidden while the options show, back after
  Ref<BackKey> backKey;      // authored: Done goes first on it while the screen exists

  void Open();
  void Close();  // Done: stores what changed and goes back

  const GameOptions& options() const { return options_; }

  static void Describe(TypeTable<OptionsScreen>& t);

 protected:
  void OnApplicationPause(bool paused) override;

 private:
  enum class Row { Quality, Unit, Steering };
  struct Choice {
    Row row;
    int value;
    Ref<Image> image;
  };

  void Build();
  void Choose(Row row, int value);
  void SetSensitivity(bool camera, float value);
  void Changed(bool save);
  void Refresh();

  GameOptions options_;
  bool built_ = false;
  bool unsaved_ = false;  // a slider moved since the last save
  std::vector<Choice> choices_;
  Ref<Text> qualityValue_, steeringValue_, cameraValue_;
  Ref<Slider> steeringSlider_, cameraSlider_;
};

}  // namespace freeride
