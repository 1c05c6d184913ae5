/*
 * Plays through the outfit screen as a user would: preferences are stored first, Open loads the
 * scene and activates the screen, Tap presses its buttons, and the checks read garments, tints,
 * lock badges, preferences and trail events. Stored values must be in place before Open, since the
 * screen takes its indices, worn types and locks from them when it starts. Shirt, pants and head
 * are separate slots that each store a worn type, while each type keeps an index of its own. A
 * press takes effect at once; a video's reward needs one more frame.
 */
#include "character/character_customization.h"

#include <gtest/gtest.h>

#include "outfit_fixture.h"

namespace freeride {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kGreen{0, 1, 0, 1};

// With nothing stored, the three slots fall back to full shirt, jeans and hair at index 0. Full
// shirt is also the current selection, so its button alone is green.
TEST_F(OutfitTest, FirstLaunchWearsTheFirstVariationsWithOnlyTheFullShirtFree) {
  Open();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "CfullShirtIndex0"));
  EXPECT_TRUE(Active("PreviewFullShirt"));
  EXPECT_FALSE(Active("PreviewHalfShirt"));
  EXPECT_TRUE(Active("PreviewJeanz"));
  EXPECT_FALSE(Active("PreviewShorts"));
  EXPECT_EQ(Material("PreviewFullShirt"), "FullShirt0");
  EXPECT_EQ(Material("PreviewJeanz"), "Jeanz0");
  EXPECT_EQ(Shown("PreviewHair"), "100");
  EXPECT_EQ(Shown("PreviewCap"), "000");

  EXPECT_EQ(Tint("BtnFullShirt"), kGreen);
  for (auto* b : {"BtnHalfShirt", "BtnJeanz", "BtnShorts", "BtnHair", "BtnCap"}) {
    EXPECT_EQ(Tint(b), kWhite) << b;
    EXPECT_TRUE(Active(std::string(b) + "Lock")) << b;
  }
  EXPECT_FALSE(Active("BtnFullShirtLock"));
  // Free through its default; nothing ever stores it.
  EXPECT_FALSE(world.prefs().HasKey("Unlocked_FullShirt"));
  EXPECT_TRUE(Screen().unlockedItems.at("Unlocked_FullShirt"));
}

TEST_F(OutfitTest, OnlyAStoredOneUnlocks) {
  // A stored 1 opens the half shirt, but the cap's 2 leaves it locked: the value has to equal 1,
  // not just differ from zero.
  world.prefs().SetInt("Unlocked_HalfShirt", 1);
  world.prefs().SetInt("Unlocked_Cap", 2);
  world.prefs().SetInt("Unlocked_FullShirt", 0);  // even the free type follows the stored value
  // Without this the gate would offer a video for the locked cap, and the tap below would start
  // one instead of being ignored.
  gate->rewardedAvailable = false;
  Open();
  EXPECT_FALSE(Active("BtnHalfShirtLock"));
  EXPECT_TRUE(Active("BtnCapLock"));
  EXPECT_TRUE(Active("BtnFullShirtLock"));

  // A locked type with no video to offer: the press is ignored.
  Tap("BtnCap");
  EXPECT_EQ(Shown("PreviewHair"), "100");
  EXPECT_EQ(Screen().currentSelection, Type::FullShirt);
  // An ignored press leaves no trace: no trail event, and no head type written to the preferences.
  EXPECT_EQ(trail.CountPrefix("design"), 0u);
  EXPECT_FALSE(world.prefs().HasKey("ActiveHead"));

  Tap("BtnHalfShirt");
  EXPECT_TRUE(Active("PreviewHalfShirt"));
  EXPECT_TRUE(trail.Contains("design selected_btn_HalfShirt"));
}

// This is not a modulo. Any negative index goes to the last entry and any index past the end goes
// to 0, so -7 of 4 gives 3 (a modulo would give 1) and 9 of 4 gives 0 (not 1). A length of 0
// yields 0, which callers must not use to index an empty list.
TEST(WrapIndex, WrapsAtBothEnds) {
  struct Case {
    int index, length, expected;
  } cases[] = {{-1, 4, 3}, {4, 4, 0}, {2, 4, 2}, {0, 4, 0},  {-1, 1, 0},
               {1, 1, 0},  {0, 1, 0}, {3, 0, 0}, {-7, 4, 3}, {9, 4, 0}};
  for (auto c : cases)
    EXPECT_EQ(CharacterCustomization::WrapIndex(c.index, c.length), c.expected)
        << c.index << " of " << c.length;
}

TEST_F(OutfitTest, NextAndPreviousWrapAndSaveAndNotify) {
  Open();
  // Subscribed after Open, so that only the two presses below are counted.
  int notified = 0;
  CharacterCustomization::OnCustomizationChanged().Subscribe([&] { ++notified; });
  Tap("BtnPrevious");
  EXPECT_EQ(Material("PreviewFullShirt"), "FullShirt3");
  // Previous takes index 0 to -1, which wraps to 3 of the 4 materials; Next then takes 3 to 4,
  // which wraps to 0. Both are saved within the press, with no frame in between.
  EXPECT_EQ(world.prefs().GetInt("FullShirtIndex", -1), 3);
  Tap("BtnNext");
  EXPECT_EQ(Material("PreviewFullShirt"), "FullShirt0");
  EXPECT_EQ(world.prefs().GetInt("FullShirtIndex", -1), 0);
  EXPECT_EQ(world.prefs().GetInt("CurrentSelection", -1), 1);
  EXPECT_EQ(notified, 2);
}

TEST_F(OutfitTest, ASingleVariationStaysPut) {
  Unlock({"Unlocked_Hair"});
  Open(Scene(1, 1));
  Tap("BtnNext");
  EXPECT_EQ(Screen().fullShirtIndex, 0);
  Tap("BtnPrevious");
  EXPECT_EQ(Screen().fullShirtIndex, 0);
  EXPECT_EQ(Material("PreviewFullShirt"), "FullShirt0");
  Tap("BtnHair");
  Tap("BtnPrevious");
  EXPECT_EQ(Screen().hairIndex, 0);
  // Only one hair model exists in this scene, so the default count of 3 would look up objects that
  // are not there.
  EXPECT_EQ(Shown("PreviewHair", 1), "1");
}

// The authored lists may shrink under a stored index: screen and player both wrap it on load.
TEST_F(OutfitTest, StoredIndicesOutsideTheListsWrapOnLoad) {
  // With 4 materials and 3 head models, 7 becomes 0, -2 becomes 3, hair 3 becomes 0 and cap -1
  // becomes 2.
  world.prefs().SetInt("FullShirtIndex", 7);
  world.prefs().SetInt("JeanzIndex", -2);
  world.prefs().SetInt("HairIndex", 3);
  world.prefs().SetInt("CapIndex", -1);
  world.prefs().SetInt("ActiveHead", 6);
  Open();
  EXPECT_EQ(Screen().fullShirtIndex, 0);
  EXPECT_EQ(Screen().jeanzIndex, 3);
  EXPECT_EQ(Screen().hairIndex, 0);
  EXPECT_EQ(Screen().capIndex, 2);
  EXPECT_EQ(Material("PreviewFullShirt"), "FullShirt0");
  EXPECT_EQ(Material("PreviewJeanz"), "Jeanz3");
  EXPECT_EQ(Shown("PreviewCap"), "001");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "CfullShirtIndex0"));

  EXPECT_EQ(Material("PlayerFullShirt"), "FullShirt0");
  EXPECT_EQ(Material("PlayerBody"), "FullShirt0");
  EXPECT_EQ(Material("PlayerJeanz"), "Jeanz3");
  EXPECT_EQ(Shown("PlayerCap"), "001");
  // Head value 6 means the cap, so all hair stays hidden even though the hair index is valid after
  // wrapping.
  EXPECT_EQ(Shown("PlayerHair"), "000");
}

// Hair and cap share the head slot but not an index: hair is left at 1, the cap moves on to 2, and
// going back to hair shows model 1 again.
TEST_F(OutfitTest, CapHidesEveryHairAndHairComesBackAsLeft) {
  Unlock({"Unlocked_Hair", "Unlocked_Cap"});
  Open();
  Tap("BtnHair");
  Tap("BtnNext");
  EXPECT_EQ(Shown("PreviewHair"), "010");
  Tap("BtnCap");
  Tap("BtnNext");
  Tap("BtnNext");
  EXPECT_EQ(Shown("PreviewHair"), "000");
  EXPECT_EQ(Shown("PreviewCap"), "001");
  EXPECT_EQ(Shown("PlayerHair"), "000");
  EXPECT_EQ(Shown("PlayerCap"), "001");
  EXPECT_EQ(Tint("BtnCap"), kGreen);
  EXPECT_EQ(Tint("BtnHair"), kWhite);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "ClothingTypeCap"));

  Tap("BtnHair");
  EXPECT_EQ(Shown("PreviewHair"), "010");
  EXPECT_EQ(Shown("PreviewCap"), "000");
  EXPECT_EQ(Shown("PlayerHair"), "010");
  // Leaving the cap keeps its index in storage; only the head type changes, to 5 for hair.
  EXPECT_EQ(world.prefs().GetInt("CapIndex", -1), 2);
  EXPECT_EQ(world.prefs().GetInt("ActiveHead", -1), 5);
}

TEST_F(OutfitTest, SlotsAndIndicesAreIndependent) {
  Unlock({"Unlocked_Jeanz", "Unlocked_Shorts"});
  Open();
  Tap("BtnNext");  // full shirt 1
  Tap("BtnJeanz");
  Tap("BtnNext");
  Tap("BtnNext");  // jeans 2
  Tap("BtnShorts");
  EXPECT_TRUE(Active("PreviewShorts"));
  EXPECT_FALSE(Active("PreviewJeanz"));
  EXPECT_TRUE(Active("PreviewFullShirt"));
  EXPECT_EQ(Shown("PreviewHair"), "100");
  EXPECT_EQ(Material("PreviewFullShirt"), "FullShirt1");
  EXPECT_EQ(world.prefs().GetInt("ActiveShirt", -1), 1);
  // The value 4 is shorts. They replace the jeans in the pants slot and leave the shirt slot at 1.
  EXPECT_EQ(world.prefs().GetInt("ActivePants", -1), 4);
  EXPECT_EQ(world.prefs().GetInt("ShortsIndex", -1), 0);
  Tap("BtnJeanz");
  EXPECT_EQ(Material("PreviewJeanz"), "Jeanz2");
  EXPECT_EQ(world.prefs().GetInt("JeanzIndex", -1), 2);
  EXPECT_EQ(world.prefs().GetInt("FullShirtIndex", -1), 1);
}

TEST_F(OutfitTest, AVideoUnlocksAndSelectsWithTheUnlockEvent) {
  Open();
  Tap("BtnShorts");
  // The reward arrives later; until then nothing changes.
  EXPECT_EQ(gate->calls, (std::vector<std::string>{"IsRewardedVideoAvailable", "ShowRewardedVideo"}));
  EXPECT_TRUE(Active("BtnShortsLock"));
  EXPECT_FALSE(Active("PreviewShorts"));
  // The gate delivers the reward in this frame, and unlocking, saving, selecting and dressing the
  // player all follow from it.
  world.Step();
  EXPECT_FALSE(Active("BtnShortsLock"));
  EXPECT_TRUE(Active("PreviewShorts"));
  EXPECT_TRUE(Active("PlayerShorts"));
  EXPECT_EQ(world.prefs().GetInt("Unlocked_Shorts", -1), 1);
  EXPECT_EQ(Tint("BtnShorts"), kGreen);
  EXPECT_TRUE(trail.Contains("design unlock_btn_Shorts_rewarded"));
  // A selection made by a reward is reported as an unlock only, so one press is not counted as two
  // events.
  EXPECT_EQ(trail.CountPrefix("design selected_btn_"), 0u);

  // Unlocked for good: the next press selects without a video.
  gate->calls.clear();
  Tap("BtnShorts");
  EXPECT_TRUE(gate->calls.empty());
  EXPECT_TRUE(trail.Contains("design selected_btn_Shorts"));
}

TEST_F(OutfitTest, AnUnearnedOrLateRewardChangesNothing) {
  gate->grantRewards = false;
  Open();
  Tap("BtnCap");
  // More frames than a granted reward needs, so a late one would show up here.
  world.StepFrames(3);
  EXPECT_TRUE(Active("BtnCapLock"));
  EXPECT_FALSE(world.prefs().HasKey("Unlocked_Cap"));

  // A reward that lands after the scene is gone finds no screen.
  gate->grantRewards = true;
  Tap("BtnCap");
  // The scene is replaced before any frame can deliver the reward requested by the tap above.
  world.LoadSceneFromJson("Menu", R"({"objects": []})", "Menu.json");
  world.StepFrames(2);
  EXPECT_FALSE(world.prefs().HasKey("Unlocked_Cap"));
}

TEST_F(OutfitTest, ConfirmReportsTheVariationAndClosesTheScreen) {
  Open();
  Tap("OutfitSelectButton");
  // The trail counts variations from 1, so index 0 is reported as FullShirt_1.
  EXPECT_TRUE(trail.Contains("design selected item: FullShirt_1"));
  EXPECT_EQ(gate->calls.back(), "ShowInGameInterstitial character_select");
  EXPECT_FALSE(Active("CharacterCanvas"));
  // Both canvases are authored disabled, so finding them enabled shows that confirming turned them
  // on.
  EXPECT_TRUE(world.Find("PlayerCanvas")->GetComponent<Canvas>()->enabled());
  EXPECT_TRUE(world.Find("Hud")->GetComponent<Canvas>()->enabled());
}

TEST_F(OutfitTest, WithNoSelectionNextSavesAndConfirmReportsNone) {
  // A stored 0 means no selection, unlike a missing key, which selects the full shirt.
  world.prefs().SetInt("CurrentSelection", 0);
  Open();
  for (auto* b : {"BtnFullShirt", "BtnHalfShirt", "BtnJeanz", "BtnShorts", "BtnHair", "BtnCap"})
    EXPECT_EQ(Tint(b), kWhite) << b;
  int notified = 0;
  CharacterCustomization::OnCustomizationChanged().Subscribe([&] { ++notified; });
  Tap("BtnNext");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "No clothing selected."));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(world.prefs().GetInt("CurrentSelection", -1), 0);
  EXPECT_EQ(Material("PreviewFullShirt"), "FullShirt0");

  Tap("OutfitSelectButton");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No valid clothing item is currently selected!"));
  EXPECT_TRUE(trail.Contains("design selected item: None_0"));
  EXPECT_FALSE(Active("CharacterCanvas"));
}

TEST_F(OutfitTest, AStoredTypeOutsideTheEnumerationIsHarmless) {
  world.prefs().SetInt("ActiveShirt", 9);
  world.prefs().SetInt("CurrentSelection", 42);
  Open();
  EXPECT_FALSE(Active("PreviewFullShirt"));
  EXPECT_FALSE(Active("PreviewHalfShirt"));
  EXPECT_EQ(Tint("BtnFullShirt"), kWhite);
  Tap("OutfitSelectButton");
  // A value with no type name is reported as its number, with 0 in place of a variation.
  EXPECT_TRUE(trail.Contains("design selected item: 42_0"));
}

}  // namespace
}  // namespace freeride
