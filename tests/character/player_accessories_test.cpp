/*
 * Checks how the player gets dressed, both from stored preferences when a scene loads and from the
 * screen's change notification while it is open. The two paths are expected to give the same look,
 * with the body wearing the material of the active shirt. The player follows the stored types and
 * indices without consulting the locks, and hears notifications only while enabled and active.
 */
#include "character/player_accessories.h"

#include <gtest/gtest.h>

#include "outfit_fixture.h"

namespace freeride {
namespace {

TEST_F(OutfitTest, PlayerWithoutStoredKeysWearsTheFirstVariations) {
  // The defaults have to match those of the outfit screen, or preview and player would differ on a
  // first launch.
  Load(Scene(4, 3, /*withScreen=*/false));
  EXPECT_TRUE(Active("PlayerFullShirt"));
  EXPECT_FALSE(Active("PlayerHalfShirt"));
  EXPECT_TRUE(Active("PlayerJeanz"));
  EXPECT_FALSE(Active("PlayerShorts"));
  EXPECT_EQ(Material("PlayerFullShirt"), "FullShirt0");
  EXPECT_EQ(Material("PlayerBody"), "FullShirt0");
  EXPECT_EQ(Material("PlayerJeanz"), "Jeanz0");
  EXPECT_EQ(Shown("PlayerHair"), "100");
  EXPECT_EQ(Shown("PlayerCap"), "000");
}

TEST_F(OutfitTest, PlayerWearsWhatWasStoredLockedOrNot) {
  // Shirt 2 is the half shirt, pants 4 the shorts and head 6 the cap. No unlock key is stored, and
  // the player wears them all the same.
  world.prefs().SetInt("ActiveShirt", 2);
  world.prefs().SetInt("HalfShirtIndex", 3);
  world.prefs().SetInt("ActivePants", 4);
  world.prefs().SetInt("ShortsIndex", 1);
  world.prefs().SetInt("JeanzIndex", 2);
  world.prefs().SetInt("ActiveHead", 6);
  world.prefs().SetInt("CapIndex", 1);
  Load(Scene(4, 3, false));
  EXPECT_FALSE(Active("PlayerFullShirt"));
  EXPECT_TRUE(Active("PlayerHalfShirt"));
  EXPECT_EQ(Material("PlayerHalfShirt"), "HalfShirt3");
  EXPECT_EQ(Material("PlayerBody"), "HalfShirt3");
  EXPECT_EQ(Material("PlayerShorts"), "Shorts1");
  EXPECT_EQ(Material("PlayerJeanz"), "") << "hidden garments keep their material";
  EXPECT_EQ(Shown("PlayerHair"), "000");
  EXPECT_EQ(Shown("PlayerCap"), "010");
}

TEST_F(OutfitTest, PlayerHidesEveryHeadModelForAnotherHeadValue) {
  Load(Scene(4, 3, false));
  // Hair is 5 and cap is 6, so 4 and 7 are the values just outside them and 0 stands for none.
  // Applying directly rereads the preferences without loading the scene again.
  for (int head : {0, 4, 7}) {
    world.prefs().SetInt("ActiveHead", head);
    Player().ApplyCustomizationFromPrefs();
    EXPECT_EQ(Shown("PlayerHair") + Shown("PlayerCap"), "000000") << head;
  }
}

TEST_F(OutfitTest, HalfShirtOnTheScreenDressesThePlayersBodyAtOnce) {
  Unlock({"Unlocked_HalfShirt"});
  Open();
  Tap("BtnHalfShirt");
  // The first tap wears half shirt 0 and this one moves to 1; the player follows within the press,
  // with no frame stepped.
  Tap("BtnNext");
  EXPECT_FALSE(Active("PlayerFullShirt"));
  EXPECT_TRUE(Active("PlayerHalfShirt"));
  EXPECT_EQ(Material("PlayerBody"), "HalfShirt1");
  EXPECT_EQ(Material("PlayerHalfShirt"), "HalfShirt1");
}

// Garments built of parts (sleeves, trouser legs) change colour as one, on the screen and on the player.
TEST_F(OutfitTest, AGarmentsPartsWearItsMaterial) {
  Unlock({"Unlocked_HalfShirt"});
  Open();
  for (const char* name : {"PreviewHalfShirt", "PlayerHalfShirt"}) {
    // The sleeves are added after the screen and player have started, so they get the material
    // only if a garment's child renderers are looked up later than that.
    GameObject* sleeve =
        world.CreateObject(std::string(name) + "Sleeve", world.Find(name, true)->transform());
    sleeve->AddComponent<SkinnedMeshRenderer>();
  }
  Tap("BtnHalfShirt");
  Tap("BtnNext");
  EXPECT_EQ(Material("PreviewHalfShirtSleeve"), "HalfShirt1");
  EXPECT_EQ(Material("PlayerHalfShirtSleeve"), "HalfShirt1");
  EXPECT_EQ(Material("PlayerFullShirt"), "FullShirt0") << "other garments keep theirs";
}

// Notifications reach only an enabled player, and enabling it again does not dress it by itself.
TEST_F(OutfitTest, ADisabledPlayerWaitsForTheNextChange) {
  Open();
  Player().SetEnabled(false);
  Tap("BtnNext");
  // The screen is now at index 1, but the disabled player missed the change.
  EXPECT_EQ(Material("PlayerBody"), "FullShirt0");
  Player().SetEnabled(true);
  world.Step();
  EXPECT_EQ(Material("PlayerBody"), "FullShirt0");
  Tap("BtnNext");
  // The player goes from 0 straight to 2, because a notification makes it wear the current state
  // rather than advance by one.
  EXPECT_EQ(Material("PlayerBody"), "FullShirt2");
  EXPECT_EQ(Material("PlayerFullShirt"), "FullShirt2");

  // A player switched off with its object (riding a car) is left alone too.
  world.Find("Player")->SetActive(false);
  Tap("BtnNext");
  EXPECT_EQ(Material("PlayerBody"), "FullShirt2");
}

}  // namespace
}  // namespace freeride
