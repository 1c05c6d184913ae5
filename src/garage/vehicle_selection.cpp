/*
 * Runs the garage's rows of cars, tyre sets and driving modes and its tyre size slider, and keeps
 * the choices in the preferences store. A click on a locked item goes to OfferUnlock, whose reward
 * callback unlocks and picks it; other clicks pick the item at once. Start wires the controls and
 * shows defaults, then LoadPreferences lays the stored choices over them after a wait. The current
 * indices and scale are shared by all of this: a method that picks something must set its member
 * before SavePreferences, which writes what the members hold.
 */
#include "garage/vehicle_selection.h"

#include <cmath>

#include "ads/in_game_ads_manager.h"
#include "ads/rewarded_unlock.h"
#include "garage/unlock_list.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "services/analytics_events.h"

namespace freeride {
namespace {

// Asked anew at each use, because showing another car changes the answer. It can be null, and the
// callers here test for that.
Vehicle* ActiveVehicle() {
  return VehicleSceneManager::Instance()->activePlayerVehicle();
}

// Stored indices are never written below 0; one that is (a damaged or edited store) counts as the free item.
int ReadIndex(const char* key) {
  int value = Prefs::GetInt(key, 0);
  if (value < 0) {
    Log::Warning("Stored {} {} is not a valid index; using 0", key, value);
    return 0;
  }
  return value;
}

}  // namespace

void VehicleSelection::Describe(TypeTable<VehicleSelection>& t) {
  t.Field("buttons", &VehicleSelection::buttons)
      .Field("targetObjects", &VehicleSelection::targetObjects)
      .Field("doors", &VehicleSelection::doors)
      .Field("tyreButtons", &VehicleSelection::tyreButtons)
      .Field("tyreSizeSlider", &VehicleSelection::tyreSizeSlider)
      .Field("modeButtons", &VehicleSelection::modeButtons)
      .Field("normalColor", &VehicleSelection::normalColor)
      .Field("selectedColor", &VehicleSelection::selectedColor)
      .Field("changeCarButton", &VehicleSelection::changeCarButton)
      .Field("drivingCanvas", &VehicleSelection::drivingCanvas)
      .Field("playerCanvas", &VehicleSelection::playerCanvas)
      .Field("vehicleTyerCanvas", &VehicleSelection::vehicleTyerCanvas)
      .Field("modeCanvas", &VehicleSelection::modeCanvas)
      .Field("hud", &VehicleSelection::hud)
      .Op("OnButtonClicked", &VehicleSelection::OnButtonClicked)
      .Op("SelectVehicle", &VehicleSelection::SelectVehicle)
      .Op("ChangeCar", &VehicleSelection::ChangeCar)
      .Op("SelectBtn", &VehicleSelection::SelectBtn)
      .Op("OnTyreButtonClicked", &VehicleSelection::OnTyreButtonClicked)
      .Op("SelectTyre", &VehicleSelection::SelectTyre)
      .Op("ApplyTyreScale", &VehicleSelection::ApplyTyreScale)
      .Op("OnTyreSizeChanged", &VehicleSelection::OnTyreSizeChanged)
      .Op("OnModeButtonClicked", &VehicleSelection::OnModeButtonClicked)
      .Op("SelectMode", &VehicleSelection::SelectMode)
      .Op("ApplyDrivingMode", &VehicleSelection::ApplyDrivingMode)
      .Op("LoadPreferences", &VehicleSelection::LoadPreferences)
      .Op("SavePreferences", &VehicleSelection::SavePreferences);
}

// ---------------------------------------------------------------------------------------------------
// Start-up and the stored choices

void VehicleSelection::Start() {
  // Listeners and reward callbacks hold a handle, never `this`: the garage may be gone when they run.
  Ref<VehicleSelection> self(this);

  // The index is copied into each listener, so a button reports its own place in the row. Unset
  // entries are skipped without shifting the buttons after them.
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
    if (auto* b = buttons[i].get())
      b->onClick.AddListener([self, i] {
        if (auto* g = self.get()) g->OnButtonClicked(i);
      });
  if (!targetObjects.empty()) {
    ShowCar(0);
    HighlightButton(buttons, 0);
  }

  if (auto* changeable = ChangeableWheels::Instance()) {
    wheelSets = changeable->wheels;
  } else {
    Log::Warning("No changeable wheels in the scene; the tyre sets cannot be fitted");
  }

  for (int i = 0; i < static_cast<int>(tyreButtons.size()); ++i)
    if (auto* b = tyreButtons[i].get())
      b->onClick.AddListener([self, i] {
        if (auto* g = self.get()) g->OnTyreButtonClicked(i);
      });
  HighlightButton(tyreButtons, 0);

  if (auto* slider = tyreSizeSlider.get()) {
    slider->SetMinValue(MinTyreSize);
    slider->SetMaxValue(MaxTyreSize);
    slider->SetValue(currentScale);
    // Added only now, so the start value above stores nothing.
    slider->onValueChanged.AddListener([self](float v) {
      if (auto* g = self.get()) g->OnTyreSizeChanged(v);
    });
  }

  for (int i = 0; i < static_cast<int>(modeButtons.size()); ++i)
    if (auto* b = modeButtons[i].get())
      b->onClick.AddListener([self, i] {
        if (auto* g = self.get()) g->OnModeButtonClicked(i);
      });
  HighlightButton(modeButtons, currentModeIndex);

  if (auto* b = changeCarButton.get()) {
    b->interactable = Prefs::GetInt(ChangeCarBtnKey, 0) == 1;
    b->onClick.AddListener([self] {
      if (auto* g = self.get()) g->ChangeCar();
    });
  }

  // Started last, so that loading finds the wheel sets, the slider's limits and all the listeners
  // in place.
  StartRoutine(LoadNextFrame());
}

Routine VehicleSelection::LoadNextFrame() {
  co_await Wait::Seconds(0);
  LoadPreferences();
}

// Restores in a fixed order: values and lists first, then the car, then its tyres and their size,
// since those two act on whichever car is active by then. The badges come last.
void VehicleSelection::LoadPreferences() {
  currentCarIndex = ReadIndex(CarKey);
  currentTyreIndex = ReadIndex(TyreKey);
  currentScale = Prefs::GetFloat(TyreSizeKey, 1);
  // NaN compares false with both limits and would pass the range tests, hence the separate finite
  // check.
  if (!std::isfinite(currentScale) || currentScale < MinTyreSize || currentScale > MaxTyreSize) {
    Log::Warning("Stored {} {} is outside {}..{}; using 1", TyreSizeKey, currentScale, MinTyreSize,
                 MaxTyreSize);
    currentScale = 1;
  }

  // The lists must be read before anything is selected: SelectTyre below ends in SavePreferences,
  // which writes all three back, so a list not yet read would overwrite the stored one.
  unlockedCars = UnlockList::Read(CarListKey);
  Log::Info("Loaded Unlocked Cars: {}", UnlockList::Format(unlockedCars));
  unlockedTyres = UnlockList::Read(TyreListKey);
  unlockedModes = UnlockList::Read(ModeListKey);
  Log::Info("Loaded Unlocked Modes: {}", UnlockList::Format(unlockedModes));

  Log::Info("🔁 Loading | Car:{}, Tyre:{}, Size:{}", currentCarIndex, currentTyreIndex, currentScale);

  // A stored car past the list keeps start-up's car on show but stays the current car.
  if (currentCarIndex < carCount()) {
    // ShowCar and not ChangeToCar, as the tyre set and size are put on by the steps that follow.
    ShowCar(currentCarIndex);
    HighlightButton(buttons, currentCarIndex);
  }
  if (currentTyreIndex < static_cast<int>(wheelSets.size())) {
    SelectTyre(currentTyreIndex);
    // Repeated here because SelectTyre returns before its own highlighting when there is no active
    // car or the set has no wheel.
    HighlightButton(tyreButtons, currentTyreIndex);
  }
  if (auto* slider = tyreSizeSlider.get()) slider->SetValue(currentScale);
  // Applied directly as well, so the size reaches the car even if there is no slider or the tyre
  // set could not be fitted.
  ApplyTyreScale(currentScale);

  // Kept only in memory, the unlock would be gone if the game were killed before the next save.
  if (UnlockList::Add(CarListKey, unlockedCars, currentCarIndex)) Prefs::Save();
  Log::Info("✅ Vehicle preferences loaded successfully.");

  currentModeIndex = ReadIndex(DrivingModeKey);
  // ApplyDrivingMode and not SelectMode: a restored mode is no new choice, so it is neither stored
  // again nor reported to analytics.
  ApplyDrivingMode(currentModeIndex);
  HighlightButton(modeButtons, currentModeIndex);

  // Drawn after the Add above, so the current car carries no badge even when it has only just
  // joined the list.
  UpdateVideoIcons(buttons, unlockedCars);
  UpdateVideoIcons(tyreButtons, unlockedTyres);
  UpdateVideoIcons(modeButtons, unlockedModes);
}

// Writes the car, the tyre, the size and the three unlock lists, then flushes them together. The
// driving mode is not among them; SelectMode stores that itself.
void VehicleSelection::SavePreferences() {
  Prefs::SetInt(CarKey, currentCarIndex);
  Prefs::SetInt(TyreKey, currentTyreIndex);
  Prefs::SetFloat(TyreSizeKey, currentScale);
  SaveUnlockedCars();
  SaveUnlockedTyres();
  SaveUnlockedModes();
  // The slider saves on each change, so a drag with a failing store would repeat the warning many
  // times. The flag lets one through for each run of failures, and a save that works arms it
  // again.
  if (Prefs::Save()) {
    saveFailing_ = false;
    Log::Info("✅ Saved | Car:{}, Tyre:{}, Size:{}", currentCarIndex, currentTyreIndex, currentScale);
  } else if (!saveFailing_) {
    // The store said why; the values stay in it and go out with the next save that works.
    saveFailing_ = true;
    Log::Warning("⚠️ Not saved | Car:{}, Tyre:{}, Size:{}; kept for the next save", currentCarIndex,
                 currentTyreIndex, currentScale);
  }
}

void VehicleSelection::SaveUnlockedCars() {
  UnlockList::Write(CarListKey, unlockedCars);
}
void VehicleSelection::SaveUnlockedTyres() {
  UnlockList::Write(TyreListKey, unlockedTyres);
}
void VehicleSelection::SaveUnlockedModes() {
  UnlockList::Write(ModeListKey, unlockedModes);
}

// An index outside the row matches no button and leaves the whole row in the normal colour, as
// with a stored mode 9 in a row of four.
void VehicleSelection::HighlightButton(const std::vector<Ref<Button>>& row, int activeIndex) const {
  for (int i = 0; i < static_cast<int>(row.size()); ++i)
    SetNormalColor(row[i].get(), i == activeIndex ? selectedColor : normalColor);
}

void VehicleSelection::UpdateVideoIcons(const std::vector<Ref<Button>>& row,
                                        const std::vector<int>& unlocked) {
  // The same rule as in OfferUnlock: item 0 is free, the rest need an entry in the list. Keep the
  // two alike, or a badge will disagree with what its button does. The badges do not follow the
  // list by themselves, so each unlock calls this again.
  for (int i = 0; i < static_cast<int>(row.size()); ++i)
    ShowLockBadge(row[i].get(), i != 0 && !UnlockList::Contains(unlocked, i));
}

// Shows car `i` and dresses it, but leaves currentCarIndex, the highlight and saving to the
// caller. ShowCar has to come first, because the fitting below works on the active vehicle.
void VehicleSelection::ChangeToCar(int i) {
  ShowCar(i);
  // The car changed to wears what the garage shows, the chosen tyre set at the chosen size, at once
  // rather than from the next start. The driving mode needs nothing: every car reads it as it drives.
  if (Vehicle* vehicle = ActiveVehicle();
      vehicle && currentTyreIndex >= 0 && currentTyreIndex < static_cast<int>(wheelSets.size()))
    FitWheels(*vehicle, currentTyreIndex);
  ApplyTyreScale(currentScale);
}

// Expects an index the caller has checked: one outside a row switches off everything in that row.
// Cars and doors are handled separately, so a car past the end of a shorter door row is shown with
// all doors off.
void VehicleSelection::ShowCar(int i) {
  // The chosen car first: while it wakes it becomes the player's vehicle, so switching the old one off
  // afterwards leaves no moment without a car to drive.
  auto show = [i](const std::vector<Ref<GameObject>>& row) {
    if (i >= 0 && i < static_cast<int>(row.size()))
      if (auto* obj = row[i].get()) obj->SetActive(true);
    for (int j = 0; j < static_cast<int>(row.size()); ++j)
      if (auto* obj = row[j].get(); obj && j != i) obj->SetActive(false);
  };
  show(targetObjects);
  show(doors);
}

// ---------------------------------------------------------------------------------------------------
// Unlocks by rewarded video, the same for every row

bool VehicleSelection::OfferUnlock(const std::vector<int>& unlocked, int i, UnlockFn unlock) {
  // True means the click has been dealt with and the caller must not select the item. With 0 and 3
  // unlocked, a click on 3 returns false and one on 2 offers the ad and returns true. Nothing is
  // unlocked here; that happens in `unlock`, when the reward callback runs.
  if (i == 0 || UnlockList::Contains(unlocked, i)) return false;
  OfferRewardedUnlock<VehicleSelection>(this,
                                        [i, unlock](VehicleSelection& g) { (g.*unlock)(i, RewardedSource); });
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Cars

void VehicleSelection::OnButtonClicked(int i) {
  if (!OfferUnlock(unlockedCars, i, &VehicleSelection::UnlockAndActivateVehicle)) SelectVehicle(i);
}

// An index outside the cars is ignored: nothing is saved and no event is sent.
void VehicleSelection::SelectVehicle(int i) {
  if (i < 0 || i >= carCount()) return;
  ChangeToCar(i);
  currentCarIndex = i;
  HighlightButton(buttons, i);
  SavePreferences();
  Log::Info("🚗 Selected car index: {}", i);
  AnalyticsEvents::SendPair(AnalyticsEvents::SelectedCar(i));
}

// Goes through SelectVehicle's steps itself instead of calling it, so an unlocked car is reported
// as an unlock and not as a selection too.
void VehicleSelection::UnlockAndActivateVehicle(int i, const std::string& adType) {
  if (i >= 0 && i < carCount()) {
    ChangeToCar(i);
    currentCarIndex = i;
    HighlightButton(buttons, i);
    // Before the save, so that the new list entry and the change-car flag are flushed together
    // with the car index.
    AddCarToList(i);
    SavePreferences();
    UpdateVideoIcons(buttons, unlockedCars);
  }
  AnalyticsEvents::SendPair(AnalyticsEvents::VehicleUnlock(i, adType));
}

// Turns on the change-car button, now and for later starts, the first time a car is added here.
// LoadPreferences adds the current car through UnlockList::Add instead, so owning just the
// starting car does not enable the button.
void VehicleSelection::AddCarToList(int i) {
  if (!UnlockList::Add(CarListKey, unlockedCars, i)) return;
  Prefs::SetInt(ChangeCarBtnKey, 1);
  if (auto* b = changeCarButton.get()) b->interactable = true;
  Log::Info("Added Car {} to unlocked list.", i);
}

// Steps through the unlocked cars in the order they were unlocked, not by index. With the list 0,
// 3, 5 and car 3 current, the match at position 1 gives next = 2, which is car 5; from there next
// = 3 is past the end and wraps to car 0.
void VehicleSelection::ChangeCar() {
  if (unlockedCars.empty()) {
    Log::Warning("No unlocked cars found!");
    return;
  }
  size_t next = 1;  // the list's second entry when the current car is not in it
  for (size_t p = 0; p < unlockedCars.size(); ++p)
    if (unlockedCars[p] == currentCarIndex) {
      next = p + 1;
      break;
    }
  // This also covers a list of one, where position 1 does not exist and the same car is chosen
  // again.
  if (next >= unlockedCars.size()) next = 0;
  // Stored lists may hold any number; only real cars are shown.
  int c = unlockedCars[next];
  if (c >= 0 && c < carCount()) {
    ChangeToCar(c);
    HighlightButton(buttons, c);
    currentCarIndex = c;
    SavePreferences();
    Log::Info("🚗 Switched to car index: {}", c);
  }
  InGameAdsManager::ShowInGameInterstitial("change_car");
}

// Leaves the tyre and mode panels for the HUD, then enables the canvas that suits the player's
// state, driving or on foot. `status` goes to the ad call in the place where ChangeCar passes
// "change_car".
void VehicleSelection::SelectBtn(const std::string& status) {
  InGameAdsManager::ShowInGameInterstitial(status);
  if (auto* obj = vehicleTyerCanvas.get()) obj->SetActive(false);
  if (auto* obj = modeCanvas.get()) obj->SetActive(false);
  if (auto* obj = hud.get()) obj->SetActive(true);
  if (PlayerCharacter::isInVehicle()) {
    if (auto* c = drivingCanvas.get()) c->SetEnabled(true);
  } else {
    if (auto* c = playerCanvas.get()) c->SetEnabled(true);
  }
}

// ---------------------------------------------------------------------------------------------------
// Tyres

void VehicleSelection::OnTyreButtonClicked(int i) {
  if (OfferUnlock(unlockedTyres, i, &VehicleSelection::UnlockAndActivateTyre)) return;
  SelectTyre(i);
  // Reported here and not in SelectTyre, which LoadPreferences also calls: restoring a stored tyre
  // would otherwise count as a choice.
  AnalyticsEvents::SendPair(AnalyticsEvents::SelectedTyre(i));
}

// Commits the choice only after the wheels have been fitted. With no active car, an index outside
// the sets or a set without a wheel, the current tyre, the highlight and the store stay as they
// were.
void VehicleSelection::SelectTyre(int i) {
  Vehicle* vehicle = ActiveVehicle();
  if (!vehicle) return;
  if (i < 0 || i >= static_cast<int>(wheelSets.size())) return;
  if (!FitWheels(*vehicle, i)) return;
  currentTyreIndex = i;
  ApplyTyreScale(currentScale);  // the new wheels take the current size
  HighlightButton(tyreButtons, i);
  SavePreferences();
  Log::Info("🛞 Selected tyre index: {}", i);
}

// Indexes wheelSets without a check of its own, so callers test `i` against its size first. False
// means the set names no wheel and the car keeps the wheels it has.
bool VehicleSelection::FitWheels(Vehicle& vehicle, int i) {
  GameObject* wheel = wheelSets[i].wheel.get();
  if (!wheel) return false;
  ChangeableWheels::ChangeWheels(&vehicle, wheel, true);
  return true;
}

void VehicleSelection::UnlockAndActivateTyre(int i, const std::string& adType) {
  // Recorded before the tyre is fitted, so the unlock stands even if the fitting is refused.
  UnlockList::Add(TyreListKey, unlockedTyres, i);
  // Without a car on show the selection below saves nothing; a watched ad must not be lost.
  Prefs::Save();
  SelectTyre(i);
  UpdateVideoIcons(tyreButtons, unlockedTyres);
  Log::Info("🛞 Tyre {} unlocked via rewarded ad", i);
  AnalyticsEvents::SendPair(AnalyticsEvents::TyreUnlock(i, adType));
}

// Sets the scale outright and does not multiply it, so applying 1.2 twice still gives 1.2. This
// lets ChangeToCar, SelectTyre and the slider all call it freely.
void VehicleSelection::ApplyTyreScale(float s) {
  Vehicle* vehicle = ActiveVehicle();
  if (!vehicle) return;
  const Vector3 scale{s, s, s};
  for (WheelCollider* collider : vehicle->AllWheelColliders()) {
    Transform* model = collider ? collider->wheelModel.get() : nullptr;
    // A wheel without a model is left out altogether, its collider keeping its scale, so that the
    // model and the collider change size together.
    if (!model) continue;
    model->SetLocalScale(scale);
    collider->transform()->SetLocalScale(scale);
  }
  // This is the vehicle's own FitWheels, not the method above that swaps the set. It runs once,
  // after the loop has scaled the wheels.
  vehicle->FitWheels();
  Log::Info("Tyre size set to {}", s);
}

// The member is set first because SavePreferences stores currentScale, and later car or tyre
// changes reuse it.
void VehicleSelection::OnTyreSizeChanged(float newSize) {
  currentScale = newSize;
  ApplyTyreScale(newSize);
  SavePreferences();
}

// ---------------------------------------------------------------------------------------------------
// Driving modes

void VehicleSelection::OnModeButtonClicked(int i) {
  if (!OfferUnlock(unlockedModes, i, &VehicleSelection::UnlockAndActivateMode)) SelectMode(i);
}

void VehicleSelection::SelectMode(int i) {
  currentModeIndex = i;
  ApplyDrivingMode(i);
  HighlightButton(modeButtons, i);
  // Stored even when the settings refused the index: it is the player's choice that is remembered.
  Prefs::SetInt(DrivingModeKey, currentModeIndex);
  // Flushes the whole store, including an unlocked mode that UnlockAndActivateMode has just added
  // to its list.
  Prefs::Save();
  Log::Info("🕹 Driving Mode set to index {}", i);
  AnalyticsEvents::SendPair(AnalyticsEvents::SelectedMode(i));
}

// Selects the preset in the shared settings and touches no vehicle; the active one is looked up at
// the end only to decide whether to log a line. Both refusals are logged and leave
// currentModeIndex and the highlight to the caller.
void VehicleSelection::ApplyDrivingMode(int i) {
  VehicleSettings* settings = VehicleSettings::Instance();
  if (!settings || settings->behaviorPresets.empty()) {
    Log::Warning("⚠ The vehicle physics settings hold no behavior presets!");
    return;
  }
  const BehaviorPreset* preset = settings->SelectBehavior(i);
  if (!preset) {
    Log::Warning("⚠ Invalid behavior index {}! There are only {} behaviors.", i,
                 settings->behaviorPresets.size());
    return;
  }
  const std::string& name = preset->name;
  Log::Info("✅ Applied behavior preset: {}", name);
  if (ActiveVehicle()) Log::Info("Updated active vehicle to use behavior {}", name);
}

void VehicleSelection::UnlockAndActivateMode(int i, const std::string& adType) {
  // Puts the new list in the store without flushing it; the save inside SelectMode does that, so
  // this has to come first.
  UnlockList::Add(ModeListKey, unlockedModes, i);
  SelectMode(i);  // stores the index and reports selected_mode first
  UpdateVideoIcons(modeButtons, unlockedModes);
  Log::Info("🕹 Mode {} unlocked via rewarded ad", i);
  // Unlike a car or tyre unlock, this one sends two events, the selection from SelectMode and then
  // the unlock.
  AnalyticsEvents::SendPair(AnalyticsEvents::ModeUnlock(i, adType));
}

}  // namespace freeride
