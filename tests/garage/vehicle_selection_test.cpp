/*
 * Drives a whole garage scene through clicks, slider moves and frame steps, and checks what
 * follows: the car on show and its wheels, button tints and icons, stored keys, log lines and
 * analytics events. Stored values go in before Boot(), because loading happens there. Ads pass
 * through a recording gate; with the standard one a reward arrives in a later world step, so a
 * test clicks, steps and then checks. A LogCapture holds what is logged after its creation, so its
 * place in a test decides which messages an exact comparison sees.
 */
#include "garage/vehicle_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "garage/garage_fixture.h"
#include "garage/unlock_list.h"
#include "platform/engine/log.h"
#include "platform/engine/memory_pref_store.h"
#include "platform/packages/character/player_character.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"

namespace freeride {
namespace {

using testing::Garage;
using testing::GarageOptions;

// What a row shows under the garage's default colours: green on the selected button, white on the
// others. Tests that set their own colours compare with literals instead.
const Color kWhite = Color::white();
const Color kGreen = Color::green();

// Drops the level of each line, so a comparison with this list checks text and order. Where the
// level matters, tests use Contains() or Count() on the capture itself.
std::vector<std::string> Messages(const LogCapture& log) {
  std::vector<std::string> out;
  for (auto& l : log.lines()) out.push_back(l.message);
  return out;
}

// The garage's keys and what they hold ("" for missing), to tell that nothing was stored.
std::vector<std::string> StoredKeys() {
  std::vector<std::string> out;
  for (const char* key : {"SelectedCar", "SelectedTyre", "TyreSize", "SelectedDrivingMode", "UnlockedCars",
                          "UnlockedTyres", "UnlockedModes", "ChangeCarBtn"}) {
    auto v = World::Get().prefs().Describe(key);
    // A missing key reads "<missing>" and a key holding an empty string ends right after the "=".
    // The difference matters: after a first launch UnlockedTyres is stored but empty, while
    // SelectedDrivingMode is not stored.
    out.push_back(std::string(key) + "=" + (v ? *v : "<missing>"));
  }
  return out;
}

class GarageTest : public ::testing::Test {
 protected:
  // Registration comes before the test body, and so before a Garage creates its components.
  void SetUp() override { testing::RegisterGarageTestTypes(); }
};

// Runs a check in its first Update, after every Start of the frame and before its routines resume.
class UpdateProbe : public Component {
 public:
  // Runs once: Update() clears it after the first call. A probe that never ran would also leave no
  // failed expectation behind, so the test has to record for itself that the check took place.
  std::function<void()> check;
  void Update() override {
    if (check) check();
    check = nullptr;
  }
};

// One Step() covers two moments that must be told apart: the defaults set at start-up, seen by the
// probe, and the loaded state, seen after the step returns.
TEST_F(GarageTest, FirstLaunchShowsTheDefaultsForOneFrameThenLoadsAndStoresThem) {
  Garage g;
  // Values the load is known to overwrite. Index 2 is still there in the probe and becomes 0 after
  // the step, which shows that the driving mode is applied by the load and not by start-up.
  g.settings->selectedBehaviorIndex = 2;  // whatever the settings held before
  g.settings->overrideBehavior = false;
  const auto nothingStored = StoredKeys();
  bool probed = false;
  g.world.CreateObject("Probe")->AddComponent<UpdateProbe>()->check = [&] {
    probed = true;
    EXPECT_EQ(g.ShownCar(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g.doors[i]->activeSelf(), i == 0) << "door " << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Garage::Tint(g.carButtons[i]), i == 0 ? kGreen : kWhite) << i;
    EXPECT_EQ(Garage::Tint(g.tyreButtons[0]), kGreen);
    EXPECT_EQ(Garage::Tint(g.modeButtons[0]), kGreen);
    EXPECT_FALSE(g.changeCar->interactable);
    EXPECT_FLOAT_EQ(g.slider->minValue(), 1);
    EXPECT_FLOAT_EQ(g.slider->maxValue(), 1.3f);
    EXPECT_FLOAT_EQ(g.slider->value(), 1);
    EXPECT_EQ(StoredKeys(), nothingStored);           // the slider's start value stored nothing either
    EXPECT_TRUE(Garage::IconShown(g.carButtons[0]));  // the icons wait for the load
    EXPECT_EQ(g.settings->selectedBehaviorIndex, 2);
  };

  // Taken after the scene is built and before the first frame, so the exact list below covers
  // start-up and load together.
  LogCapture log;
  g.world.Step();  // start-up, a frame of defaults, then the load
  EXPECT_TRUE(probed);
  // The order is part of the check. The car list is logged as empty although UnlockedCars ends up
  // as "0": it is logged as read, before the selected car is added. The size line is expected
  // twice, once before the save and once after the tyre set is selected.
  EXPECT_EQ(Messages(log), (std::vector<std::string>{
                               "Loaded Unlocked Cars: ",
                               "Loaded Unlocked Modes: ",
                               "🔁 Loading | Car:0, Tyre:0, Size:1",
                               "Tyre size set to 1",
                               "✅ Saved | Car:0, Tyre:0, Size:1",
                               "🛞 Selected tyre index: 0",
                               "Tyre size set to 1",
                               "✅ Vehicle preferences loaded successfully.",
                               "✅ Applied behavior preset: Simulator",
                               "Updated active vehicle to use behavior Simulator",
                           }));
  // The load writes back the car, tyre, size and all three lists, even the empty ones. It applies
  // mode 0 without storing it, and it leaves the change-car flag alone, so those two keys stay
  // missing.
  EXPECT_EQ(StoredKeys(),
            (std::vector<std::string>{"SelectedCar=0", "SelectedTyre=0", "TyreSize=1",
                                      "SelectedDrivingMode=<missing>", "UnlockedCars=0",
                                      "UnlockedTyres=", "UnlockedModes=", "ChangeCarBtn=<missing>"}));
  EXPECT_EQ(g.settings->selectedBehaviorIndex, 0);
  EXPECT_TRUE(g.settings->overrideBehavior);
  // Item 0 of each row counts as unlocked without being listed: the tyre and mode lists are empty
  // here, yet their first icons are hidden.
  for (auto* row : {&g.carButtons, &g.tyreButtons, &g.modeButtons})
    for (size_t i = 0; i < row->size(); ++i) EXPECT_EQ(Garage::IconShown((*row)[i]), i != 0) << i;
  // A wheel may have no model, as the spare does, so the name is checked just where there is one.
  for (WheelCollider* w : g.wheels(0))
    if (w->wheelModel) {
      EXPECT_EQ(w->wheelModel->gameObject()->name(), "Stock");
    }
  EXPECT_TRUE(g.DesignIds().empty());
}

TEST_F(GarageTest, HighlightChangesOnlyTheNormalTintAndIconsFollowTheUnlockedList) {
  Garage g;
  // Copied before Boot(), because loading tints the row. Comparing whole ColorBlocks with this
  // copy shows that the hover, pressed and other fields keep their authored values.
  const ColorBlock authored = g.carButtons[1]->colors();
  g.Boot();
  g.garage->normalColor = {0.5f, 0.5f, 0.5f, 1};
  g.garage->selectedColor = {1, 0, 0, 1};

  // The colours were changed after the load had painted the row, so this passes only if every
  // button is repainted, not just the old and the new selection.
  g.garage->HighlightButton(g.garage->buttons, 2);
  for (int i = 0; i < 5; ++i) {
    ColorBlock expected = authored;
    expected.normalColor = i == 2 ? Color{1, 0, 0, 1} : Color{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(g.carButtons[i]->colors(), expected) << i;
  }
  // 5 is one past the last of the five buttons, -1 one before the first. An index outside the row
  // is no error: it matches no button, so the whole row goes back to the normal colour.
  for (int outside : {5, -1, 1000}) {
    g.garage->HighlightButton(g.garage->buttons, outside);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Garage::Tint(g.carButtons[i]), (Color{0.5f, 0.5f, 0.5f, 1})) << outside;
  }

  // The list is matched by position in the row: 3 and 0 hide the icons of buttons 3 and 0. The
  // repeated 3 changes nothing, and 7 and -1 have no button, so buttons 1, 2 and 4 keep theirs.
  VehicleSelection::UpdateVideoIcons(g.garage->buttons, {3, 3, 7, -1, 0});
  const bool shown[] = {false, true, true, false, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Garage::IconShown(g.carButtons[i]), shown[i]) << i;
  // Buttons without an icon, and references to buttons that are gone, are passed over.
  Button* bare = g.world.CreateObject("Bare")->AddComponent<Button>();
  VehicleSelection::UpdateVideoIcons({bare, Ref<Button>(), g.carButtons[2]}, {});
  // The empty reference still takes up position 0, so index 1 means the bare button. Skipping a
  // button must not shift the ones after it.
  g.garage->HighlightButton({Ref<Button>(), bare}, 1);
  EXPECT_TRUE(Garage::IconShown(g.carButtons[2]));
  EXPECT_EQ(Garage::Tint(bare), (Color{1, 0, 0, 1}));
}

TEST_F(GarageTest, SelectingAnUnlockedCarShowsItStoresItAndReportsItOneBased) {
  Garage g;
  // Car 2 has to be both in the list and selected before Boot(), so the first click below is a
  // real change of car, from 2 to 0.
  Prefs::SetString("UnlockedCars", "0,2");
  Prefs::SetInt("SelectedCar", 2);
  g.Boot();
  ASSERT_EQ(g.ShownCar(), 2);
  EXPECT_EQ(VehicleSceneManager::Instance()->activePlayerVehicle(), g.vehicle(2));

  LogCapture log;
  ASSERT_TRUE(g.carButtons[0]->Click());
  EXPECT_EQ(g.ShownCar(), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g.doors[i]->activeSelf(), i == 0) << "door " << i;
  EXPECT_EQ(VehicleSceneManager::Instance()->activePlayerVehicle(), g.vehicle(0));
  EXPECT_EQ(Garage::Tint(g.carButtons[0]), kGreen);
  EXPECT_EQ(Garage::Tint(g.carButtons[2]), kWhite);
  // The default of -1 keeps a missing key from passing as car 0. The same trick is used wherever
  // the expected value could be mistaken for a default.
  EXPECT_EQ(Prefs::GetInt("SelectedCar", -1), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "✅ Saved | Car:0, Tyre:0, Size:1"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "🚗 Selected car index: 0"));

  ASSERT_TRUE(g.carButtons[2]->Click());  // unlocked: no ad asked for
  EXPECT_EQ(g.ShownCar(), 2);
  EXPECT_TRUE(g.gate.calls.empty());
  // Event names count from one: index 0 gives selected_car_1 and index 2 gives selected_car_3.
  // There are just two events, so showing the stored car during the load reports nothing.
  EXPECT_EQ(g.DesignIds(), (std::vector<std::string>{"selected_car_1", "selected_car_3"}));
}

// A store whose writes fail while `failing` is set (a full or read-only disk), holding values in memory.
class FailingPrefs final : public PrefStore {
 public:
  bool failing = false;
  int GetInt(std::string_view key, int def) const override { return values.GetInt(key, def); }
  float GetFloat(std::string_view key, float def) const override { return values.GetFloat(key, def); }
  std::string GetString(std::string_view key, std::string_view def) const override {
    return values.GetString(key, def);
  }
  bool HasKey(std::string_view key) const override { return values.HasKey(key); }
  void SetInt(std::string_view key, int value) override { values.SetInt(key, value); }
  void SetFloat(std::string_view key, float value) override { values.SetFloat(key, value); }
  void SetString(std::string_view key, std::string_view value) override { values.SetString(key, value); }
  void DeleteKey(std::string_view key) override { values.DeleteKey(key); }
  void DeleteAll() override { values.DeleteAll(); }
  // Failure is reported here and nowhere else: the Set calls still reach the values in memory.
  // Reads therefore return the new choice even when saving it failed, which is how a session can
  // carry on.
  bool Save() override { return !failing; }
  std::optional<std::string> Describe(std::string_view key) const override { return values.Describe(key); }

 private:
  MemoryPrefStore values;
};

TEST_F(GarageTest, AFailedSaveIsNeverReportedAsSavedAndIsSaidOnce) {
  Garage g;
  auto owned = std::make_unique<FailingPrefs>();
  // The reference is taken before ownership moves to the world, and is good for as long as the
  // world keeps this store.
  FailingPrefs& prefs = *owned;
  // The store must be in place before the first Prefs call, or the unlocked list would go into the
  // store it replaces and both cars would have to be unlocked by ad.
  g.world.SetPrefs(std::move(owned));
  Prefs::SetString("UnlockedCars", "0,2");
  g.Boot();

  prefs.failing = true;
  LogCapture log;
  // Two saves fail in a row, for car 2 and then for car 0. One warning is expected, and it names
  // car 2, so it comes from the first failure and the second one adds nothing.
  ASSERT_TRUE(g.carButtons[2]->Click());
  ASSERT_TRUE(g.carButtons[0]->Click());
  EXPECT_EQ(g.ShownCar(), 0);  // the choice still applies, in this session
  EXPECT_FALSE(log.ContainsText("Saved |"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "⚠️ Not saved | Car:2, Tyre:0, Size:1; kept for the next save"));

  prefs.failing = false;
  // Once a save succeeds again the usual message is back, and the warning count still stands at 1
  // from before.
  ASSERT_TRUE(g.carButtons[2]->Click());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "✅ Saved | Car:2, Tyre:0, Size:1"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(GarageTest, ARewardUnlocksTheCarTappedEvenAfterLaterChoices) {
  Garage g;
  g.Boot();
  // Car 4 is locked, so the click asks whether a video is available and then shows it. The car on
  // show must not change until the reward comes.
  ASSERT_TRUE(g.carButtons[4]->Click());
  EXPECT_EQ(g.gate.calls, (std::vector<std::string>{"IsRewardedVideoAvailable", "ShowRewardedVideo"}));
  EXPECT_EQ(g.ShownCar(), 0);  // nothing before the reward
  // Choosing car 0 between the tap and the reward is the point of the test. The reward has to
  // remember the car it was asked for; a reward that used the current selection would unlock car
  // 0.
  ASSERT_TRUE(g.carButtons[0]->Click());

  LogCapture log;
  g.world.Step();  // the reward arrives
  EXPECT_EQ(g.ShownCar(), 4);
  EXPECT_TRUE(g.doors[4]->activeSelf());
  EXPECT_EQ(g.garage->currentCarIndex, 4);
  EXPECT_EQ(Garage::Tint(g.carButtons[4]), kGreen);
  EXPECT_EQ(Garage::Tint(g.carButtons[0]), kWhite);
  // The unlocked car is appended after car 0, which the load had put in the list.
  EXPECT_EQ(Prefs::GetString("UnlockedCars"), "0,4");
  EXPECT_EQ(Prefs::GetInt("ChangeCarBtn"), 1);
  EXPECT_EQ(Prefs::GetInt("SelectedCar"), 4);
  // The unlock sets the stored flag and also enables the button at once, without waiting for the
  // next start.
  EXPECT_TRUE(g.changeCar->interactable);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Garage::IconShown(g.carButtons[i]), i != 0 && i != 4) << i;
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Added Car 4 to unlocked list."));
  // A car unlocked by reward is shown and stored like a selected one, but reports just the unlock.
  // There is no selected_car_5 until it is tapped again below.
  EXPECT_EQ(g.DesignIds(), (std::vector<std::string>{"selected_car_1", "vehicle_5_unlock_rewarded"}));

  // Tapping it again selects it without an ad.
  g.gate.calls.clear();
  ASSERT_TRUE(g.carButtons[4]->Click());
  EXPECT_TRUE(g.gate.calls.empty());
  EXPECT_EQ(g.DesignIds().back(), "selected_car_5");
}

TEST_F(GarageTest, TheChangeCarButtonIsUsableExactlyWhenTheStoredFlagIsOne) {
  struct Case {
    const char* stored;  // null: missing
    bool interactable;
  };
  for (Case c : {Case{nullptr, false}, Case{"1", true}, Case{"2", false}, Case{"0", false}}) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    Garage g;
    // The flag goes in before the first step, since the button's state is decided during that
    // step. The value 2 must leave the button disabled: the rule is "equal to 1", not "other than
    // 0".
    if (c.stored) Prefs::SetInt("ChangeCarBtn", std::stoi(c.stored));
    g.world.Step();
    EXPECT_EQ(g.changeCar->interactable, c.interactable);
  }
}

// Every locked row behaves alike when no reward comes: the ad is asked for at most, nothing else.
TEST_F(GarageTest, ALockedItemWithoutAnEarnedRewardStaysLockedAndSilent) {
  struct Case {
    bool available, granted;
    std::vector<std::string> calls;
  };
  // With no video available the second call must not be made at all, whatever `granted` says. With
  // one available it is shown, but no reward follows.
  const Case cases[] = {{false, true, {"IsRewardedVideoAvailable"}},
                        {true, false, {"IsRewardedVideoAvailable", "ShowRewardedVideo"}}};
  for (const Case& c : cases) {
    for (const char* row : {"car", "tyre", "mode"}) {
      SCOPED_TRACE(::testing::Message() << row << " available " << c.available << " granted " << c.granted);
      Garage g;
      g.Boot();
      // Changed after Boot(), so each round starts from the same first launch and differs just in
      // how the gate answers the click.
      g.gate.rewardedAvailable = c.available;
      g.gate.grantRewards = c.granted;
      const auto before = StoredKeys();
      Button* b = std::string(row) == "car"    ? g.carButtons[2]
                  : std::string(row) == "tyre" ? g.tyreButtons[2]
                                               : g.modeButtons[2];
      LogCapture log;
      ASSERT_TRUE(b->Click());
      // Rewards from the recording gate come a frame after the click. Three frames leave room for
      // one that should not come, so the silence checked below means something.
      g.world.StepFrames(3);
      EXPECT_EQ(g.gate.calls, c.calls);
      EXPECT_TRUE(log.lines().empty());
      EXPECT_TRUE(g.DesignIds().empty());
      EXPECT_EQ(StoredKeys(), before);
      EXPECT_TRUE(Garage::IconShown(b));
      EXPECT_EQ(g.ShownCar(), 0);
    }
  }
}

// A gate that keeps the reward callback, so a test can run it whenever it likes.
class HoldingGate : public RecordingAdGate {
 public:
  // Nothing here empties the list, so a callback can be run after the garage is destroyed, or
  // after another reward for the same item.
  std::vector<RewardCallback> held;
  // Replaces the recording version without calling it, so no callback is run on a later step; it
  // waits until the test runs it.
  void ShowRewardedVideo(RewardCallback cb) override { held.push_back(std::move(cb)); }

  // Takes the place of the ad gate of `world`.
  static HoldingGate& InstallIn(World& world) {
    // The slot takes ownership, and the returned reference lasts as long as the slot keeps this
    // gate. Tests install it before Boot().
    auto holding = std::make_unique<HoldingGate>();
    HoldingGate& gate = *holding;
    world.System<AdGateSlot>().Set(std::move(holding));
    return gate;
  }
};

TEST_F(GarageTest, ARewardThatArrivesAfterTheGarageIsGoneDoesNothing) {
  Garage g;
  HoldingGate& gate = HoldingGate::InstallIn(g.world);
  g.Boot();
  // One locked item in each row, so the three kinds of reward callback are all covered.
  ASSERT_TRUE(g.carButtons[3]->Click());
  ASSERT_TRUE(g.tyreButtons[2]->Click());
  ASSERT_TRUE(g.modeButtons[1]->Click());
  ASSERT_EQ(gate.held.size(), 3u);
  // Taken after the clicks and before the destruction, so whatever a late callback stored would
  // show up as a difference.
  const auto before = StoredKeys();

  // The callbacks still exist when their garage does not. Each must notice that and return before
  // it touches the log, analytics, the store or the scene.
  g.world.Destroy(g.garage->gameObject());
  g.world.Step();
  LogCapture log;
  for (auto& reward : gate.held) reward();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(g.DesignIds().empty());
  EXPECT_EQ(StoredKeys(), before);
  EXPECT_EQ(g.ShownCar(), 0);
}

// Two videos asked for one locked item before the first paid out: both rewards run the whole unlock
// again, but every row records the item once.
TEST_F(GarageTest, ASecondRewardForTheSameItemIsNotRecordedTwice) {
  Garage g;
  HoldingGate& gate = HoldingGate::InstallIn(g.world);
  g.Boot();
  // Each button is clicked twice before a reward has run. The item is still locked at the second
  // click, so that click asks for a video as well, and six callbacks are held.
  for (Button* b : {g.carButtons[3], g.carButtons[3], g.tyreButtons[2], g.tyreButtons[2], g.modeButtons[1],
                    g.modeButtons[1]})
    ASSERT_TRUE(b->Click());
  ASSERT_EQ(gate.held.size(), 6u);

  LogCapture log;
  for (auto& reward : gate.held) reward();
  // Car 0 comes from the load and 3 from the first reward. The tyre and mode lists start out
  // empty, so each ends with one entry.
  EXPECT_EQ(g.garage->unlockedCars, (std::vector<int>{0, 3}));
  EXPECT_EQ(g.garage->unlockedTyres, std::vector<int>{2});
  EXPECT_EQ(g.garage->unlockedModes, std::vector<int>{1});
  EXPECT_EQ(Prefs::GetString("UnlockedCars"), "0,3");
  EXPECT_EQ(Prefs::GetString("UnlockedTyres"), "2");
  EXPECT_EQ(Prefs::GetString("UnlockedModes"), "1");
  // Everything else the second reward does is what the first one did.
  const auto m = Messages(log);
  // This message goes with the insertion into the list, so the second reward does not repeat it.
  // The tyre and mode messages go with the reward and appear twice.
  EXPECT_EQ(std::count(m.begin(), m.end(), "Added Car 3 to unlocked list."), 1);
  EXPECT_EQ(std::count(m.begin(), m.end(), "🛞 Tyre 2 unlocked via rewarded ad"), 2);
  EXPECT_EQ(std::count(m.begin(), m.end(), "🕹 Mode 1 unlocked via rewarded ad"), 2);
  // A car or tyre reward reports one event, a mode reward two, the selection and the unlock. Two
  // of each make 2 + 2 + 4 = 8 events, in the order the callbacks ran.
  EXPECT_EQ(g.DesignIds(), (std::vector<std::string>{"vehicle_4_unlock_rewarded", "vehicle_4_unlock_rewarded",
                                                     "tyre_3_unlock_rewarded", "tyre_3_unlock_rewarded",
                                                     "selected_mode_2", "mode_2_unlock_rewarded",
                                                     "selected_mode_2", "mode_2_unlock_rewarded"}));
  EXPECT_EQ(g.ShownCar(), 3);
  EXPECT_EQ(Prefs::GetInt("SelectedTyre"), 2);
  EXPECT_EQ(Prefs::GetInt("SelectedDrivingMode"), 1);
  for (Button* b : {g.carButtons[3], g.tyreButtons[2], g.modeButtons[1]}) EXPECT_FALSE(Garage::IconShown(b));
}

// A device that recorded an item twice before keeps working: the lists load as stored, the items are
// unlocked, and a new unlock appends once.
TEST_F(GarageTest, StoredListsHoldingAnItemTwiceStillWork) {
  Garage g;
  Prefs::SetString("UnlockedTyres", "2,2");
  Prefs::SetString("UnlockedModes", "1,1");
  // Opened before Boot(), because the line that shows the list as loaded is written there.
  LogCapture log;
  g.Boot();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Loaded Unlocked Modes: 1,1"));
  EXPECT_FALSE(Garage::IconShown(g.tyreButtons[2]));
  EXPECT_FALSE(Garage::IconShown(g.modeButtons[1]));

  ASSERT_TRUE(g.tyreButtons[2]->Click());
  ASSERT_TRUE(g.modeButtons[1]->Click());
  EXPECT_TRUE(g.gate.calls.empty());  // chosen without an ad
  EXPECT_EQ(g.garage->currentTyreIndex, 2);
  EXPECT_EQ(g.settings->selectedBehaviorIndex, 1);

  // Tyre 1 is not in the list, so it goes by way of an ad. It is appended to the list as it
  // stands: the stored "2,2" becomes "2,2,1" and the repeated 2 is kept.
  ASSERT_TRUE(g.tyreButtons[1]->Click());
  g.world.Step();
  EXPECT_EQ(Prefs::GetString("UnlockedTyres"), "2,2,1");
  EXPECT_FALSE(Garage::IconShown(g.tyreButtons[1]));
}

TEST_F(GarageTest, ChangeCarStepsThroughTheUnlockedListInOrder) {
  struct Case {
    std::vector<int> list;
    int current;
    int expected;   // the car on show afterwards
    bool switched;  // a car was switched to (and saved)
  };
  // The button takes the entry after the current car in list order, not the next car number: from
  // 0 the list {0, 3, 5} gives 3. In the last two cases the next entry, -1 or 9, is no car of this
  // garage, so nothing is switched or saved.
  const Case cases[] = {
      {{0, 3, 5}, 5, 0, true},  // wraps
      {{0, 3, 5}, 0, 3, true},
      {{0, 3, 5}, 4, 3, true},  // current car not in the list: the list's second entry
      {{0}, 0, 0, true},        // stays, and still asks for the interstitial
      {{3, -1}, 3, 3, false},   // stored junk is never shown
      {{0, 9}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << UnlockList::Format(c.list) << " from " << c.current);
    // The cases use car number 5, which needs six cars; 9 is still past the end.
    Garage g(GarageOptions{.cars = 6});
    // Without the stored flag the button would not be interactable, and the click below would not
    // go through.
    Prefs::SetInt("ChangeCarBtn", 1);
    g.Boot();
    // The list is set directly, after the load, so that entries such as -1 reach ChangeCar() just
    // as written.
    g.garage->unlockedCars = c.list;
    g.garage->currentCarIndex = c.current;
    // Puts the current car on show as well, so the scene and currentCarIndex agree before the
    // click.
    if (c.current < 6) g.garage->SelectVehicle(c.current);
    g.gate.calls.clear();
    // Removed so that the key exists afterwards only if the click stored it. The event count below
    // is taken for the same reason: it makes the check independent of what the set-up reported.
    Prefs::DeleteKey("SelectedCar");
    const auto designsBefore = g.DesignIds().size();
    LogCapture log;

    ASSERT_TRUE(g.changeCar->Click());
    // The interstitial is asked for in each of these cases, including those where the car stays
    // the same.
    EXPECT_EQ(g.gate.calls, (std::vector<std::string>{"ShowInGameInterstitial change_car"}));
    EXPECT_EQ(g.DesignIds().size(), designsBefore);  // no analytics for a change
    if (c.switched) {
      EXPECT_EQ(g.ShownCar(), c.expected);
      EXPECT_EQ(g.garage->currentCarIndex, c.expected);
      EXPECT_EQ(Garage::Tint(g.carButtons[c.expected]), kGreen);
      EXPECT_EQ(Prefs::GetInt("SelectedCar", -1), c.expected);
      EXPECT_TRUE(log.Contains(LogLevel::Info, "🚗 Switched to car index: " + std::to_string(c.expected)));
    } else {
      EXPECT_EQ(g.ShownCar(), c.expected);
      EXPECT_EQ(g.garage->currentCarIndex, c.current);
      EXPECT_FALSE(Prefs::HasKey("SelectedCar"));
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

TEST_F(GarageTest, ChangeCarWithoutUnlockedCarsWarnsAndAsksForNoAd) {
  Garage g;
  g.Boot();
  // Emptied after Boot(), because the load adds the selected car and the list would not be empty
  // otherwise.
  g.garage->unlockedCars.clear();
  g.gate.calls.clear();
  LogCapture log;
  // Called directly: with no stored flag the button is disabled. The warning has to end the method
  // before the interstitial is asked for.
  g.garage->ChangeCar();
  EXPECT_EQ(Messages(log), std::vector<std::string>{"No unlocked cars found!"});
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(g.gate.calls.empty());
}

TEST_F(GarageTest, TyresAreFittedToTheCarOnShowAndUnlockedByReward) {
  Garage g;
  g.Boot();
  LogCapture log;
  // Tyre 2 is locked, so the wheels change when the reward arrives in the next step and not at the
  // click.
  ASSERT_TRUE(g.tyreButtons[2]->Click());
  g.world.Step();  // the reward
  for (WheelCollider* w : g.wheels(0)) {
    if (!w->wheelModel) continue;
    EXPECT_EQ(w->wheelModel->gameObject()->name(), "Offroad");
    EXPECT_FLOAT_EQ(w->radius, 0.42f);
  }
  EXPECT_EQ(Prefs::GetString("UnlockedTyres"), "2");
  EXPECT_EQ(Prefs::GetInt("SelectedTyre"), 2);
  EXPECT_EQ(Garage::Tint(g.tyreButtons[2]), kGreen);
  EXPECT_EQ(Garage::Tint(g.tyreButtons[0]), kWhite);
  // Tyre 0 is free from the start and tyre 2 has just been unlocked, so icons remain on 1 and 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Garage::IconShown(g.tyreButtons[i]), i != 0 && i != 2) << i;
  auto m = Messages(log);
  auto selected = std::find(m.begin(), m.end(), "🛞 Selected tyre index: 2");
  auto unlocked = std::find(m.begin(), m.end(), "🛞 Tyre 2 unlocked via rewarded ad");
  // Also proves that both lines exist. If the selection line were missing, `selected` would be
  // m.end(), which is not less than any iterator of the list.
  EXPECT_TRUE(selected < unlocked && unlocked != m.end());
  // As with cars, a rewarded tyre reports the unlock alone. A tyre chosen by click reports
  // selected_tyre_ and its number counted from one.
  EXPECT_EQ(g.DesignIds(), std::vector<std::string>{"tyre_3_unlock_rewarded"});

  ASSERT_TRUE(g.tyreButtons[0]->Click());
  EXPECT_EQ(g.wheels(0)[0]->wheelModel->gameObject()->name(), "Stock");
  EXPECT_EQ(Prefs::GetInt("SelectedTyre"), 0);
  EXPECT_EQ(g.DesignIds().back(), "selected_tyre_1");

  // A record without a template: the unlock is kept, the selection stops before changing anything.
  ASSERT_TRUE(g.tyreButtons[3]->Click());
  g.world.Step();
  EXPECT_EQ(Prefs::GetString("UnlockedTyres"), "2,3");
  // Still 0 from the click above. The stored tyre, the wheels and the highlight all stay with the
  // last set that could be fitted, while the list, the icon and the event show the unlock.
  EXPECT_EQ(Prefs::GetInt("SelectedTyre"), 0);
  EXPECT_EQ(g.wheels(0)[0]->wheelModel->gameObject()->name(), "Stock");
  EXPECT_EQ(Garage::Tint(g.tyreButtons[0]), kGreen);
  EXPECT_FALSE(Garage::IconShown(g.tyreButtons[3]));
  EXPECT_EQ(g.DesignIds().back(), "tyre_4_unlock_rewarded");
}

TEST_F(GarageTest, TheTyreSizeSliderScalesEveryModelledWheelAndStoresTheSize) {
  Garage g;
  g.Boot();
  LogCapture log;
  g.slider->SetValue(5);  // the slider keeps it within 1..1.3
  EXPECT_FLOAT_EQ(g.garage->currentScale, 1.3f);
  EXPECT_EQ(Prefs::GetFloat("TyreSize"), 1.3f);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Tyre size set to 1.3"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "✅ Saved | Car:0, Tyre:0, Size:1.3"));
  // The size goes both to the wheel's model and to the transform that carries the collider, so the
  // two have to be checked together.
  const Vector3 big{1.3f, 1.3f, 1.3f};
  for (WheelCollider* w : g.wheels(0)) {
    if (w->wheelModel) {
      EXPECT_EQ(w->wheelModel->localScale(), big);
      EXPECT_EQ(w->transform()->localScale(), big);
    } else {
      EXPECT_EQ(w->transform()->localScale(), Vector3::one());  // the spare has no model
    }
  }
  // New wheels take the size in force.
  ASSERT_TRUE(g.tyreButtons[0]->Click());
  for (WheelCollider* w : g.wheels(0))
    if (w->wheelModel) {
      EXPECT_EQ(w->wheelModel->localScale(), big);
    }
}

// Every way to another car (a car button, the change-car button, a reward) fits it with the stored tyre
// set at the stored size: the new car never shows stock wheels while the slider says 1.3.
TEST_F(GarageTest, TheCarChangedToWearsTheChosenTyresAtTheChosenSize) {
  Garage g;
  // Three free cars, so one can be reached by its button and another by the change-car button. Car
  // 3 is left locked for the reward.
  Prefs::SetString("UnlockedCars", "0,2,4");
  Prefs::SetString("UnlockedTyres", "2");
  Prefs::SetInt("SelectedTyre", 2);
  Prefs::SetFloat("TyreSize", 1.3f);
  Prefs::SetInt("ChangeCarBtn", 1);
  g.Boot();
  const Vector3 big{1.3f, 1.3f, 1.3f};
  // The ASSERT inside leaves the lambda and not the test, so a wrong car is reported and the
  // remaining changes of car are still tried.
  auto expectFitted = [&](int car) {
    ASSERT_EQ(g.ShownCar(), car);
    for (WheelCollider* w : g.wheels(car)) {
      if (!w->wheelModel) continue;
      EXPECT_EQ(w->wheelModel->gameObject()->name(), "Offroad") << "car " << car;
      EXPECT_FLOAT_EQ(w->radius, 0.42f) << "car " << car;
      EXPECT_EQ(w->wheelModel->localScale(), big) << "car " << car;
      EXPECT_EQ(w->transform()->localScale(), big) << "car " << car;
    }
  };
  expectFitted(0);
  ASSERT_TRUE(g.carButtons[2]->Click());
  expectFitted(2);
  // The car on show is 2, and the entry after it in "0,2,4" is 4.
  ASSERT_TRUE(g.changeCar->Click());
  expectFitted(4);
  ASSERT_TRUE(g.carButtons[3]->Click());
  g.world.Step();  // the reward
  expectFitted(3);
}

TEST_F(GarageTest, WithoutACarOnShowSelectionsChangeNothingButUnlocksAndTheSizeAreKept) {
  // Blue is neither the selected nor the normal colour of the garage, so a button that is still
  // blue after the load was not tinted at all.
  Garage g(GarageOptions{.cars = 0, .authoredNormal = {0, 0, 1, 1}});
  g.Boot();
  EXPECT_EQ(VehicleSceneManager::Instance()->activePlayerVehicle(), nullptr);
  for (auto* b : g.carButtons) EXPECT_EQ(Garage::Tint(b), (Color{0, 0, 1, 1}));
  // The load stops short of storing a tyre when there is no car to fit it to.
  EXPECT_FALSE(Prefs::HasKey("SelectedTyre"));

  LogCapture log;
  ASSERT_TRUE(g.tyreButtons[0]->Click());
  EXPECT_EQ(g.DesignIds(), std::vector<std::string>{"selected_tyre_1"});  // reported all the same
  EXPECT_FALSE(Prefs::HasKey("SelectedTyre"));
  EXPECT_TRUE(log.lines().empty());

  // The unlock does not depend on a car: the list, the icon and the event are updated, while the
  // selection that follows changes and stores nothing.
  ASSERT_TRUE(g.tyreButtons[1]->Click());
  g.world.Step();
  EXPECT_EQ(Prefs::GetString("UnlockedTyres"), "1");
  EXPECT_FALSE(Garage::IconShown(g.tyreButtons[1]));
  EXPECT_FALSE(Prefs::HasKey("SelectedTyre"));
  EXPECT_EQ(g.DesignIds().back(), "tyre_2_unlock_rewarded");

  // The size is stored even with no wheel to scale, so a car shown later can take it.
  g.slider->SetValue(1.2f);
  EXPECT_EQ(Prefs::GetFloat("TyreSize"), 1.2f);
}

TEST_F(GarageTest, AnOutOfRangeModeIsRefusedByTheSettingsButStillStored) {
  Garage g;
  g.Boot();
  LogCapture log;
  // The settings have three presets, at 0 to 2, so 3 is the first index they refuse. The active
  // preset stays at 0, while the stored mode, the log line and the event follow the requested
  // index.
  g.garage->SelectMode(3);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "⚠ Invalid behavior index 3! There are only 3 behaviors."));
  EXPECT_EQ(g.settings->selectedBehaviorIndex, 0);
  EXPECT_EQ(Prefs::GetInt("SelectedDrivingMode", -1), 3);
  // Index 3 matches no button, so the highlight is cleared from the row and no longer marks the
  // preset still in force.
  for (auto* b : g.modeButtons) EXPECT_EQ(Garage::Tint(b), kWhite);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "🕹 Driving Mode set to index 3"));
  EXPECT_EQ(g.DesignIds(), std::vector<std::string>{"selected_mode_4"});
}

TEST_F(GarageTest, UnlockingAModeSelectsItThenReportsTheUnlock) {
  Garage g;
  g.Boot();
  ASSERT_TRUE(g.modeButtons[1]->Click());
  // Opened between the click and the reward, so the exact list below holds what the reward alone
  // causes.
  LogCapture log;
  g.world.Step();
  EXPECT_EQ(g.settings->selectedBehaviorIndex, 1);
  EXPECT_TRUE(g.settings->overrideBehavior);
  EXPECT_EQ(Prefs::GetString("UnlockedModes"), "1");
  EXPECT_EQ(Prefs::GetInt("SelectedDrivingMode"), 1);
  EXPECT_EQ(Garage::Tint(g.modeButtons[1]), kGreen);
  EXPECT_FALSE(Garage::IconShown(g.modeButtons[1]));
  EXPECT_TRUE(Garage::IconShown(g.modeButtons[2]));
  EXPECT_EQ(Messages(log),
            (std::vector<std::string>{
                "✅ Applied behavior preset: Racing", "Updated active vehicle to use behavior Racing",
                "🕹 Driving Mode set to index 1", "🕹 Mode 1 unlocked via rewarded ad"}));
  // Unlike cars and tyres, a mode unlocked by reward reports its selection as well, before the
  // unlock.
  EXPECT_EQ(g.DesignIds(), (std::vector<std::string>{"selected_mode_2", "mode_2_unlock_rewarded"}));
}

TEST_F(GarageTest, WithoutPresetsAModeOnlyWarns) {
  Garage g(GarageOptions{.presets = {}});
  g.Boot();
  LogCapture log;
  // With an empty preset list even index 0 is out of range. The single warning is the whole log,
  // so no preset is reported as applied.
  g.garage->ApplyDrivingMode(0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(log.lines().size(), 1u);
}

// Stored values the game never writes itself (an old version, a damaged or edited store).
TEST_F(GarageTest, LoadCopesWithBadStoredValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // `store` writes the bad value before the load and `check` looks at the garage after it. Each
  // case gets a new Garage, so no value carries over to the next.
  struct Case {
    const char* name;
    std::function<void()> store;
    std::function<void(Garage&, const LogCapture&)> check;
  };
  const Case cases[] = {
      {"car past the list", [] { Prefs::SetInt("SelectedCar", 9); },
       [](Garage& g, const LogCapture&) {
         // A car number that is too high is kept, not corrected. The car on show stays 0, but the
         // index and the store hold 9, and 9 is added to the unlocked list, until the next
         // selection replaces the index.
         EXPECT_EQ(g.ShownCar(), 0);
         EXPECT_EQ(g.garage->currentCarIndex, 9);
         EXPECT_EQ(Prefs::GetString("UnlockedCars"), "9");
         EXPECT_EQ(Prefs::GetInt("SelectedCar"), 9);
         ASSERT_TRUE(g.carButtons[0]->Click());  // selection still works
         EXPECT_EQ(Prefs::GetInt("SelectedCar"), 0);
       }},
      {"negative car", [] { Prefs::SetInt("SelectedCar", -3); },
       [](Garage& g, const LogCapture& log) {
         // A negative number is replaced by 0 with one warning, unlike a number that is too high,
         // which is kept.
         EXPECT_EQ(g.garage->currentCarIndex, 0);
         EXPECT_EQ(Prefs::GetString("UnlockedCars"), "0");
         EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
       }},
      {"damaged list",
       [] {
         Prefs::SetString("UnlockedCars", "2,,x,5");
         Prefs::SetInt("SelectedCar", 2);
       },
       [](Garage& g, const LogCapture& log) {
         EXPECT_EQ(g.ShownCar(), 2);
         // The empty entry and the "x" are dropped, which leaves 2 and 5, and no warning is given.
         // Car 5 has no button here, so the icons left are those of 1, 3 and 4: 0 is free and 2 is
         // listed.
         EXPECT_EQ(Prefs::GetString("UnlockedCars"), "2,5");  // written back corrected
         EXPECT_TRUE(log.Contains(LogLevel::Info, "Loaded Unlocked Cars: 2,5"));
         for (int i = 0; i < 5; ++i)
           EXPECT_EQ(Garage::IconShown(g.carButtons[i]), i == 1 || i == 3 || i == 4);
         EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
       }},
      {"tyre past the sets", [] { Prefs::SetInt("SelectedTyre", 7); },
       [](Garage& g, const LogCapture& log) {
         // No set is fitted for index 7, so the wheels keep the models they were built with, but
         // the index itself is kept.
         EXPECT_FALSE(log.ContainsText("Selected tyre index"));
         EXPECT_EQ(g.wheels(0)[0]->wheelModel->gameObject()->name(), "FL");  // wheels as built
         EXPECT_EQ(g.garage->currentTyreIndex, 7);
       }},
      {"negative tyre", [] { Prefs::SetInt("SelectedTyre", -1); },
       [](Garage& g, const LogCapture& log) {
         EXPECT_TRUE(log.Contains(LogLevel::Info, "🛞 Selected tyre index: 0"));
         EXPECT_EQ(g.wheels(0)[0]->wheelModel->gameObject()->name(), "Stock");
       }},
      {"stored mode", [] { Prefs::SetInt("SelectedDrivingMode", 2); },
       [](Garage& g, const LogCapture&) {
         EXPECT_EQ(g.settings->selectedBehaviorIndex, 2);
         EXPECT_EQ(Garage::Tint(g.modeButtons[2]), kGreen);
         EXPECT_EQ(Garage::Tint(g.modeButtons[0]), kWhite);
       }},
      {"mode past the presets", [] { Prefs::SetInt("SelectedDrivingMode", 5); },
       [](Garage& g, const LogCapture& log) {
         EXPECT_TRUE(
             log.Contains(LogLevel::Warning, "⚠ Invalid behavior index 5! There are only 3 behaviors."));
         // After a refused mode the override is off, and the index is still kept as 5. A negative
         // mode is first turned into 0, which is a valid preset, so there the override is on.
         EXPECT_FALSE(g.settings->overrideBehavior);
         EXPECT_EQ(g.garage->currentModeIndex, 5);
         for (auto* b : g.modeButtons) EXPECT_EQ(Garage::Tint(b), kWhite);
       }},
      {"negative mode", [] { Prefs::SetInt("SelectedDrivingMode", -2); },
       [](Garage& g, const LogCapture& log) {
         EXPECT_EQ(g.garage->currentModeIndex, 0);
         EXPECT_TRUE(g.settings->overrideBehavior);
         EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Garage g;
    // The Garage is built first and the value stored in its world; the capture is opened before
    // Boot() so that warnings from the load are counted.
    c.store();
    LogCapture log;
    g.Boot();
    c.check(g, log);
  }

  // The tyre size must be a real number within the slider's range before it reaches a wheel.
  struct Size {
    std::function<void()> store;
    float applied;
    bool warns;
  };
  // A value outside the range is replaced by 1, not moved to the nearest limit: 1.31 gives 1 and
  // not 1.3, while 1.3 itself is accepted. NaN needs its own row, because comparisons such as `nan
  // < 1` and `nan > 1.3` are both false.
  const Size sizes[] = {
      {[] { Prefs::SetFloat("TyreSize", 1.15f); }, 1.15f, false},
      {[] { Prefs::SetFloat("TyreSize", 1.3f); }, 1.3f, false},
      {[] { Prefs::SetFloat("TyreSize", 0.5f); }, 1, true},
      {[] { Prefs::SetFloat("TyreSize", 1.31f); }, 1, true},
      {[nan] { Prefs::SetFloat("TyreSize", nan); }, 1, true},
      {[] { Prefs::SetFloat("TyreSize", -std::numeric_limits<float>::infinity()); }, 1, true},
      // Another type reads as the default, and is replaced at the next save: not without a word.
      {[] { Prefs::SetString("TyreSize", "big"); }, 1, true},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.applied);
    Garage g;
    s.store();
    LogCapture log;
    g.Boot();
    // The garage, the slider, the wheel and the store must all end with the same size. Reading the
    // store also shows that the bad value has been overwritten.
    EXPECT_FLOAT_EQ(g.garage->currentScale, s.applied);
    EXPECT_FLOAT_EQ(g.slider->value(), s.applied);
    EXPECT_FLOAT_EQ(g.wheels(0)[0]->wheelModel->localScale().x, s.applied);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("TyreSize"), s.applied);
    EXPECT_EQ(log.Count(LogLevel::Warning), s.warns ? 1u : 0u);
  }
}

TEST_F(GarageTest, ClosingTheGarageAsksForTheInterstitialAndRestoresTheRightHud) {
  for (bool inVehicle : {false, true}) {
    SCOPED_TRACE(inVehicle ? "driving" : "on foot");
    Garage g;
    g.Boot();
    // Both are switched off first, so that finding one on afterwards shows that closing the garage
    // did it.
    g.hud->SetActive(false);
    g.playerCanvas->SetEnabled(false);
    VehicleSceneManager::Instance()->SetPlayerInControl(inVehicle);
    g.gate.calls.clear();

    // The text is passed on to the ad call, where it appears as the name of the place that asked.
    g.garage->SelectBtn("garage_select");
    EXPECT_EQ(g.gate.calls, std::vector<std::string>{"ShowInGameInterstitial garage_select"});
    EXPECT_FALSE(g.carCanvas->activeSelf());
    EXPECT_FALSE(g.modeCanvas->activeSelf());
    EXPECT_TRUE(g.hud->activeSelf());
    // In a vehicle the driving canvas is on and the player canvas stays off; on foot it is the
    // other way round. The HUD object comes back in both cases.
    EXPECT_EQ(g.drivingCanvas->enabled(), inVehicle);
    EXPECT_EQ(g.playerCanvas->enabled(), !inVehicle);  // the other canvas is left as it was
  }
}

}  // namespace
}  // namespace freeride
