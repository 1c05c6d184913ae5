// The garage overlay of the gameplay scene: the player's car, tyre set, tyre size and driving mode, the
// unlocks by rewarded video, and the stored choices that bring them back on the next run.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"
#include "platform/engine/type_table.h"
#include "platform/packages/vehicle/changeable_wheels.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"

namespace freeride {

class VehicleSelection : public Component {
 public:
  // Button i stands for car i; its first child is the video icon shown while the car is locked.
  std::vector<Ref<Button>> buttons;
  std::vector<Ref<GameObject>> targetObjects;  // the car models; one is shown at a time
  std::vector<Ref<GameObject>> doors;          // switched together with targetObjects
  std::vector<Ref<Button>> tyreButtons;        // same first-child icon rule
  std::vector<WheelRecord> wheelSets;          // taken from the changeable wheels at start-up
  int currentTyreIndex = 0;
  int currentCarIndex = 0;
  Ref<Slider> tyreSizeSlider;  // optional
  float currentScale = 1;
  std::vector<int> unlockedTyres;
  static constexpr const char* TyreListKey = "UnlockedTyres";
  std::vector<Ref<Button>> modeButtons;  // same first-child icon rule
  int currentModeIndex = 0;
  static constexpr const char* ModeListKey = "UnlockedModes";
  std::vector<int> unlockedModes;
  static constexpr const char* CarKey = "SelectedCar";
  static constexpr const char* TyreKey = "SelectedTyre";
  static constexpr const char* TyreSizeKey = "TyreSize";
  static constexpr const char* CarListKey = "UnlockedCars";
  static constexpr const char* DrivingModeKey = "SelectedDrivingMode";
  static constexpr const char* ChangeCarBtnKey = "ChangeCarBtn";  // 1 once a car was unlocked by reward
  Color normalColor = Color::white();
  Color selectedColor = Color::green();
  Ref<Button> changeCarButton;  // optional
  std::vector<int> unlockedCars;
  Ref<Canvas> drivingCanvas;
  Ref<Canvas> playerCanvas;
  Ref<GameObject> vehicleTyerCanvas;
  Ref<GameObject> modeCanvas;
  Ref<GameObject> hud;

  static constexpr float MinTyreSize = 1.0f;
  static constexpr float MaxTyreSize = 1.3f;
  static constexpr const char* RewardedSource = "rewarded";

  // ---- cars
  void OnButtonClicked(int i);
  void SelectVehicle(int i);
  void UnlockAndActivateVehicle(int i, const std::string& adType);
  void AddCarToList(int i);
  void ChangeCar();
  // Closes the garage; `status` is the placement name authored on the confirm button.
  void SelectBtn(const std::string& status);

  // ---- tyres
  void OnTyreButtonClicked(int i);
  void SelectTyre(int i);
  void UnlockAndActivateTyre(int i, const std::string& adType);
  void ApplyTyreScale(float s);
  void OnTyreSizeChanged(float newSize);

  // ---- driving modes
  void OnModeButtonClicked(int i);
  void SelectMode(int i);
  void ApplyDrivingMode(int i);
  void UnlockAndActivateMode(int i, const std::string& adType);

  // ---- stored state
  void LoadPreferences();
  void SavePreferences();
  void SaveUnlockedCars();
  void SaveUnlockedTyres();
  void SaveUnlockedModes();

  // The current choice of a row tinted selectedColor, the rest normalColor; only the normal colour of
  // each block changes.
  void HighlightButton(const std::vector<Ref<Button>>& row, int activeIndex) const;
  // Shows each button's first child while its item is locked; item 0 is always free.
  static void UpdateVideoIcons(const std::vector<Ref<Button>>& row, const std::vector<int>& unlocked);

  static void Describe(TypeTable<VehicleSelection>& t);

 protected:
  void Start() override;

 private:
  using UnlockFn = void (VehicleSelection::*)(int, const std::string&);

  Routine LoadNextFrame();
  // The path every row (cars, tyres, modes) takes from a tapped item to its unlock. False for an item the
  // player may choose now (item 0, or one in `unlocked`). True for a locked one: a rewarded video is asked
  // for if one is available, and its reward runs `unlock` on the item tapped, if the garage is still there.
  bool OfferUnlock(const std::vector<int>& unlocked, int i, UnlockFn unlock);
  int carCount() const { return static_cast<int>(targetObjects.size()); }
  void ShowCar(int i);
  // Shows car i with the chosen tyre set fitted at the chosen size.
  void ChangeToCar(int i);
  bool FitWheels(Vehicle& vehicle, int tyre);  // false when tyre set `tyre` has no wheel

  bool saveFailing_ = false;  // the last save-all failed and said so
};

}  // namespace freeride
