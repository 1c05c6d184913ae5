// A gameplay-like scene for the outfit tests: the outfit screen (inactive until opened) with its preview
// character, type buttons with lock badges, next, previous and confirm, and the player with its garments.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "character/character_customization.h"
#include "character/player_accessories.h"
#include "character/registration.h"
#include "character/skinned_mesh_renderer.h"
#include "helpers/recording_ad_gate.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/ui/registration.h"

namespace freeride {

// Each test gets its own World, filled from a JSON scene that Scene builds. The helpers find
// objects by name, so names have to stay unique across the screen and the player, hence the
// Preview and Player prefixes. Store preferences first, then call Load for the player alone or
// Open to bring up the screen as well.
class OutfitTest : public ::testing::Test {
 protected:
  using Type = CharacterCustomization::ClothingType;

  void SetUp() override {
    // Scenes name their components by type string, so the types have to be registered before the
    // first load.
    RegisterUiComponents(*ComponentRegistry::Instance());
    RegisterCharacterComponents(*ComponentRegistry::Instance());
    // The fixture keeps a pointer without owning the gate; tests use it to switch videos or
    // rewards off and to read the recorded calls.
    gate = &RecordingAdGate::Install();
  }

  // `materials` per garment, `heads` hair and cap models each, on the screen and on the player alike.
  static Json Scene(int materials = 4, int heads = 3, bool withScreen = true) {
    // names("Jeanz", 4) gives Jeanz0 to Jeanz3. Screen and player get the same lists, so a test
    // can compare their materials by name.
    auto names = [](const std::string& prefix, int n) {
      Json list = Json::array();
      for (int i = 0; i < n; ++i) list.push_back(prefix + std::to_string(i));
      return list;
    };
    // The innermost braces are a key and its value, the next pair makes the object, and the outer
    // pair makes the array holding it. Dropping a pair would turn the component list into a plain
    // object. The renderer starts with no material, so an empty name later means the garment was
    // never dressed.
    auto model = [](const std::string& name) {
      return Json{{"name", name}, {"components", {{{"type", "SkinnedMeshRenderer"}}}}};
    };
    // Returns the head objects together with the paths that refer to them, in the same order, so
    // index 1 in the component's list is the model with suffix 1. The path must match the parent
    // the objects are added to. These objects have no renderer, so Material cannot be used on
    // them.
    auto heads_of = [&](const std::string& prefix, const std::string& path) {
      Json objs = Json::array(), refs = Json::array();
      for (int i = 0; i < heads; ++i) {
        objs.push_back({{"name", prefix + std::to_string(i)}});
        refs.push_back(path + prefix + std::to_string(i));
      }
      return std::pair{objs, refs};
    };
    // The badge's name is the button's name plus Lock, as in BtnCap and BtnCapLock, which the
    // tests rely on to find it.
    auto typeButton = [](const std::string& name) {
      return Json{
          {"name", name}, {"components", {{{"type", "Button"}}}}, {"children", {{{"name", name + "Lock"}}}}};
    };
    auto plainButton = [](const std::string& name) {
      return Json{{"name", name}, {"components", {{{"type", "Button"}}}}};
    };

    Json objects = Json::array();
    // Disabled at the start, so that a test can see confirm enable them.
    objects.push_back({{"name", "PlayerCanvas"}, {"components", {{{"type", "Canvas"}, {"enabled", false}}}}});
    objects.push_back({{"name", "Hud"}, {"components", {{{"type", "Canvas"}, {"enabled", false}}}}});

    auto [playerHair, playerHairRefs] = heads_of("PlayerHair", "Player/");
    auto [playerCaps, playerCapRefs] = heads_of("PlayerCap", "Player/");
    Json playerChildren = {model("PlayerBody"), model("PlayerFullShirt"), model("PlayerHalfShirt"),
                           model("PlayerJeanz"), model("PlayerShorts")};
    for (auto& o : playerHair) playerChildren.push_back(o);
    for (auto& o : playerCaps) playerChildren.push_back(o);
    objects.push_back({{"name", "Player"},
                       {"components",
                        {{{"type", "PlayerAccessories"},
                          {"body", "Player/PlayerBody"},
                          {"fullShirt", "Player/PlayerFullShirt"},
                          {"halfShirt", "Player/PlayerHalfShirt"},
                          {"jeanz", "Player/PlayerJeanz"},
                          {"shorts", "Player/PlayerShorts"},
                          {"hairVariations", playerHairRefs},
                          {"capVariations", playerCapRefs},
                          {"fullShirtMaterials", names("FullShirt", materials)},
                          {"halfShirtMaterials", names("HalfShirt", materials)},
                          {"jeanzMaterials", names("Jeanz", materials)},
                          {"shortsMaterials", names("Shorts", materials)}}}},
                       {"children", playerChildren}});
    // Leaves the player alone in the scene, so whatever it wears can only come from the
    // preferences.
    if (!withScreen) return Json{{"objects", objects}};

    const std::string p = "CharacterCanvas/Preview/";
    auto [hair, hairRefs] = heads_of("PreviewHair", p);
    auto [caps, capRefs] = heads_of("PreviewCap", p);
    Json preview = {model("PreviewFullShirt"), model("PreviewHalfShirt"), model("PreviewJeanz"),
                    model("PreviewShorts")};
    for (auto& o : hair) preview.push_back(o);
    for (auto& o : caps) preview.push_back(o);
    const std::string c = "CharacterCanvas/";
    // Authored inactive, so loading the scene does not start the screen; Open does. Type, next and
    // previous buttons reach the component through its path fields, whereas the confirm button is
    // wired by its own onClick entry to SelectBtn, so renaming that operation or this object
    // breaks the confirm tests.
    objects.push_back({{"name", "CharacterCanvas"},
                       {"active", false},
                       {"components",
                        {{{"type", "Canvas"}},
                         {{"type", "CharacterCustomization"},
                          {"fullShirt", p + "PreviewFullShirt"},
                          {"halfShirt", p + "PreviewHalfShirt"},
                          {"jeanz", p + "PreviewJeanz"},
                          {"shorts", p + "PreviewShorts"},
                          {"fullShirtMaterials", names("FullShirt", materials)},
                          {"halfShirtMaterials", names("HalfShirt", materials)},
                          {"jeanzMaterials", names("Jeanz", materials)},
                          {"shortsMaterials", names("Shorts", materials)},
                          {"hairVariations", hairRefs},
                          {"capVariations", capRefs},
                          {"btnFullShirt", c + "BtnFullShirt"},
                          {"btnHalfShirt", c + "BtnHalfShirt"},
                          {"btnJeanz", c + "BtnJeanz"},
                          {"btnShorts", c + "BtnShorts"},
                          {"btnNext", c + "BtnNext"},
                          {"btnPrevious", c + "BtnPrevious"},
                          {"btnHair", c + "BtnHair"},
                          {"btnCap", c + "BtnCap"},
                          {"playerCanvas", "PlayerCanvas"},
                          {"gameCanvas", "Hud"},
                          {"CharacterCanvas", "CharacterCanvas"}}}},
                       {"children",
                        {{{"name", "Preview"}, {"children", preview}},
                         typeButton("BtnFullShirt"),
                         typeButton("BtnHalfShirt"),
                         typeButton("BtnJeanz"),
                         typeButton("BtnShorts"),
                         typeButton("BtnHair"),
                         typeButton("BtnCap"),
                         plainButton("BtnNext"),
                         plainButton("BtnPrevious"),
                         {{"name", "OutfitSelectButton"},
                          {"components",
                           {{{"type", "Button"},
                             {"onClick",
                              {{{"target", "CharacterCanvas"},
                                {"type", "CharacterCustomization"},
                                {"op", "SelectBtn"}}}}}}}}}}});
    return Json{{"objects", objects}};
  }

  // Loads the scene and opens the outfit screen, which starts at the next frame.
  void Open(const Json& scene = Scene()) {
    Load(scene);
    world.Find("CharacterCanvas", true)->SetActive(true);
    world.Step();
  }
  void Load(const Json& scene = Scene()) {
    world.LoadSceneFromJson("GamePlay", scene.dump(), "GamePlay.json");
    world.Step();
  }

  // Looked up anew on each call, because loading another scene replaces the component. It needs a
  // scene built with the screen.
  CharacterCustomization& Screen() {
    return *world.Find("CharacterCanvas", true)->GetComponent<CharacterCustomization>();
  }
  PlayerAccessories& Player() { return *world.Find("Player", true)->GetComponent<PlayerAccessories>(); }
  // Reads the object's own flag and ignores its parents, so a preview garment still counts as
  // active while the canvas around it is closed.
  bool Active(const std::string& name) { return world.Find(name, true)->activeSelf(); }
  // Works only for objects that carry a renderer: the garments and the player's body.
  std::string Material(const std::string& name) {
    return world.Find(name, true)->GetComponent<SkinnedMeshRenderer>()->material;
  }
  // A refused click fails the test with the button's reason. ASSERT_TRUE returns from this helper
  // only, so the calling test carries on after the failure.
  void Tap(const std::string& name) {
    std::string why;
    ASSERT_TRUE(world.Find(name, true)->GetComponent<Button>()->Click(&why)) << name << ": " << why;
  }
  // The selection is visible in the button's normal colour: green when selected, white otherwise.
  Color Tint(const std::string& name) {
    return world.Find(name, true)->GetComponent<Button>()->colors().normalColor;
  }
  // Which of the numbered models PREFIX0..PREFIX(n-1) are shown, as a string of 0s and 1s.
  std::string Shown(const std::string& prefix, int n = 3) {
    // With three models and index 1 worn the result is 010. The count must not exceed the number
    // of models in the scene, since every name is looked up.
    std::string out;
    for (int i = 0; i < n; ++i) out += Active(prefix + std::to_string(i)) ? '1' : '0';
    return out;
  }
  // Stores 1, the only value that unlocks a type. Call it before Open, so the screen finds it when
  // it starts.
  void Unlock(std::initializer_list<const char*> keys) {
    for (auto* k : keys) world.prefs().SetInt(k, 1);
  }

  // Members are destroyed in reverse order, so both captures are in place before the world is
  // built and outlive it.
  TrailCapture trail;
  LogCapture log;
  World world;
  RecordingAdGate* gate = nullptr;
};

}  // namespace freeride
