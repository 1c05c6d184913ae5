/*
 * Checks how wheel models are swapped on a car, which car counts as the player's, and how the
 * vehicle settings are read from JSON. Cars and wheel templates are assembled object by object in
 * a World, or loaded from an inline scene. The settings tests write their JSON to a temporary
 * directory first and share the same world and car builder. Destroying an object takes effect only
 * at the end of a frame, so the tests call world.Step() between a change and any check that
 * something is gone or has survived.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/audio/audio_assets.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/changeable_wheels.h"
#include "platform/packages/vehicle/registration.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_scene_manager.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/packages/vehicle/wheel_model.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;

bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
  return (a - b).magnitude() < eps;
}
bool Near(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, hence the absolute value. For unit quaternions the dot product
  // is the cosine of half the angle between them, so 1 - 1e-5 lets through about half a degree.
  return std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 1 - 1e-5f;  // same rotation
}

class VehiclePackageTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterVehiclePackageComponents(*ComponentRegistry::Instance()); }

  // A car with two modelled wheels (the right one turned round, as mirrored wheels are) and a spare
  // wheel collider without a model.
  Vehicle* MakeCar(const std::string& name) {
    GameObject* car = world.CreateObject(name);
    // The vehicle is added before its colliders exist, yet the tests expect AllWheelColliders() to
    // return all three, in the order FL, FR, Spare. The list therefore must not be fixed at this
    // point.
    auto* v = car->AddComponent<Vehicle>();
    GameObject* models = world.CreateObject("WheelModels", car->transform());
    GameObject* colliders = world.CreateObject("WheelColliders", car->transform());
    struct WheelPlace {
      const char* name;
      Vector3 at;
      float turn;
    };
    for (WheelPlace s :
         {WheelPlace{"FL", {-0.8f, 0.3f, 1.3f}, 0.f}, WheelPlace{"FR", {0.8f, 0.3f, 1.3f}, 180.f}}) {
      GameObject* model = world.CreateObject(s.name, models->transform());
      model->transform()->SetLocalPosition(s.at);
      // The half turn on FR makes a lost rotation visible: with both wheels unturned, a swap that
      // reset the rotation would still pass.
      model->transform()->SetLocalRotation(Quaternion::Euler(0, s.turn, 0));
      model->AddComponent<WheelModel>();
      auto* wc = world.CreateObject(s.name, colliders->transform())->AddComponent<WheelCollider>();
      wc->transform()->SetLocalPosition(s.at);
      wc->wheelModel = model->transform();
    }
    // Comes last in the collider list, with its wheelModel left unset. Its 0.3 differs from the
    // 0.35 the other two start with, so a radius written to it by mistake would show.
    world.CreateObject("Spare", colliders->transform())->AddComponent<WheelCollider>()->radius = 0.3f;
    return v;
  }
  // An inactive template with a child, as wheel sets are kept in the scene.
  GameObject* MakeTemplate(const std::string& name, float radius) {
    GameObject* t = world.CreateObject(name);
    t->SetActive(false);
    // A radius of 0 leaves the template without a WheelModel, so a change that asks for the radius
    // has nowhere to read it.
    if (radius > 0) t->AddComponent<WheelModel>()->radius = radius;
    world.CreateObject("Rim", t->transform());
    // Far from any wheel, so a copy that kept the template's own position instead of the old
    // model's would fail the comparison.
    t->transform()->SetLocalPosition({50, 0, 0});
    return t;
  }

  World world;
};

TEST_F(VehiclePackageTest, ChangeWheelsFitsCopiesInPlaceAndAppliesTheRadiusOnlyWhenAsked) {
  struct Case {
    bool applyRadius;
    float templateRadius;  // 0: the template has no WheelModel
    float expectedRadius;
    bool warns;
  };
  // Asked with a radius of 0.42, the wheels take it; not asked, they keep 0.35 silently; asked
  // without a WheelModel, they keep 0.35 and a warning is logged.
  for (Case c :
       {Case{true, 0.42f, 0.42f, false}, Case{false, 0.42f, 0.35f, false}, Case{true, 0, 0.35f, true}}) {
    SCOPED_TRACE(::testing::Message() << "applyRadius " << c.applyRadius << " radius " << c.templateRadius);
    Vehicle* car = MakeCar("Car");
    GameObject* sport = MakeTemplate("Sport", c.templateRadius);
    std::vector<WheelCollider*> wheels = car->AllWheelColliders();
    ASSERT_EQ(wheels.size(), 3u);
    // Ref turns false once its target is destroyed, so it can be tested after the swap, when a raw
    // pointer would dangle.
    std::vector<Ref<Transform>> oldModels;
    std::vector<Vector3> places;
    std::vector<Quaternion> turns;
    // Only the first two colliders have a model; going on to the spare would dereference an empty
    // reference.
    for (int i = 0; i < 2; ++i) {
      oldModels.push_back(wheels[i]->wheelModel);
      places.push_back(wheels[i]->wheelModel->localPosition());
      turns.push_back(wheels[i]->wheelModel->localRotation());
    }

    LogCapture log;
    EXPECT_TRUE(ChangeableWheels::ChangeWheels(car, sport, c.applyRadius));
    // One warning for the whole change, not one per wheel: two wheels are fitted here.
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1u : 0u);
    world.Step();  // the old models go at the end of the frame

    for (int i = 0; i < 2; ++i) {
      EXPECT_FALSE(oldModels[i]) << "old model " << i << " still alive";
      Transform* fitted = wheels[i]->wheelModel.get();
      ASSERT_NE(fitted, nullptr);
      EXPECT_EQ(fitted->gameObject()->name(), "Sport");
      // The copy has to be switched on by the swap, since the template it comes from is inactive.
      EXPECT_TRUE(fitted->gameObject()->activeInHierarchy());
      EXPECT_EQ(fitted->parent()->gameObject()->name(), "WheelModels");
      EXPECT_TRUE(Near(fitted->localPosition(), places[i]));
      EXPECT_TRUE(Near(fitted->localRotation(), turns[i]));
      EXPECT_EQ(fitted->childCount(), 1);  // the template's children come along
      EXPECT_FLOAT_EQ(wheels[i]->radius, c.expectedRadius);
    }
    EXPECT_FLOAT_EQ(wheels[2]->radius, 0.3f);  // no model, nothing to change
    // Two children means that both old models are gone and that the spare was not given a model.
    EXPECT_EQ(car->transform()->Find("WheelModels")->childCount(), 2);
    EXPECT_FALSE(sport->activeSelf());  // the template stays as it was, for the next car
    // The next case creates "Car" and "Sport" again, so this pair has to be gone before it starts.
    world.Destroy(car->gameObject());
    world.Destroy(sport);
    world.Step();
  }
}

TEST_F(VehiclePackageTest, ChangeWheelsWithoutCarOrTemplateChangesNothing) {
  Vehicle* car = MakeCar("Car");
  GameObject* sport = MakeTemplate("Sport", 0.4f);
  Ref<Transform> model = car->AllWheelColliders()[0]->wheelModel;
  LogCapture log;
  EXPECT_FALSE(ChangeableWheels::ChangeWheels(nullptr, sport, true));
  EXPECT_FALSE(ChangeableWheels::ChangeWheels(car, nullptr, true));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  world.Step();
  EXPECT_EQ(car->AllWheelColliders()[0]->wheelModel, model);
  // Equal references alone could both point at a destroyed model, so this checks that it is still
  // alive.
  EXPECT_TRUE(model);

  // Fitting the set a car already wears keeps its models.
  auto* wc = car->AllWheelColliders()[0];
  // The template here is the very model the wheel wears. Replacing it as usual would destroy it at
  // the end of the frame, which is why a step follows before the check.
  EXPECT_TRUE(ChangeableWheels::ChangeWheels(car, wc->wheelModel->gameObject(), false));
  world.Step();
  EXPECT_EQ(wc->wheelModel, model);
}

TEST_F(VehiclePackageTest, SceneAuthorsWheelSetsAndVehiclesAndTheFirstEnabledInstanceWins) {
  // The component on WheelSets names children that appear later in the text, so references can
  // only be resolved once the objects exist. The null wheel must keep its slot, FR is deliberately
  // absent from the car's list, and MoreWheels competes to be the instance.
  const char* scene = R"({"objects": [
    {"name": "WheelSets", "components": [{"type": "ChangeableWheels",
       "wheels": [{"wheel": "WheelSets/Stock"}, {"wheel": "WheelSets/Sport"}, {"wheel": null}]}],
     "children": [
       {"name": "Stock", "active": false, "components": [{"type": "WheelModel", "radius": 0.34}]},
       {"name": "Sport", "active": false, "components": [{"type": "WheelModel", "radius": 0.4}]}]},
    {"name": "MoreWheels", "components": [{"type": "ChangeableWheels", "wheels": []}]},
    {"name": "Car0", "components": [{"type": "Vehicle", "registerAsPlayerVehicle": true,
       "allWheelColliders": ["Car0/FL"], "exitOffset": [-1.2, 0, 0.4]}],
     "children": [
       {"name": "FL", "components": [{"type": "WheelCollider", "radius": 0.33, "wheelModel": "Car0/FLModel"}]},
       {"name": "FR", "components": [{"type": "WheelCollider"}]},
       {"name": "FLModel"}]}
  ]})";
  world.LoadSceneFromJson("GamePlay", scene, "GamePlay.json");
  ChangeableWheels* sets = ChangeableWheels::Instance();
  ASSERT_NE(sets, nullptr);
  EXPECT_EQ(sets->gameObject()->name(), "WheelSets");
  ASSERT_EQ(sets->wheels.size(), 3u);
  EXPECT_EQ(sets->wheels[1].wheel->name(), "Sport");
  EXPECT_FALSE(sets->wheels[2].wheel);

  Vehicle* car = world.Find("Car0")->GetComponent<Vehicle>();
  EXPECT_EQ(VehicleSceneManager::Instance()->activePlayerVehicle(), car);
  ASSERT_EQ(car->AllWheelColliders().size(), 1u);  // the authored list, not every collider under the car
  EXPECT_FLOAT_EQ(car->AllWheelColliders()[0]->radius, 0.33f);
  EXPECT_EQ(car->exitOffset, (Vector3{-1.2f, 0, 0.4f}));

  ASSERT_TRUE(ChangeableWheels::ChangeWheels(car, sets->wheels[1].wheel.get(), true));
  EXPECT_FLOAT_EQ(car->AllWheelColliders()[0]->radius, 0.4f);
  // FLModel hangs directly under the car, not under a WheelModels object, so the copy must go to
  // the old model's parent whatever that is.
  EXPECT_EQ(car->AllWheelColliders()[0]->wheelModel->parent(), car->transform());

  // A wheel record names its template and nothing else.
  World other;
  EXPECT_THROW(other.LoadSceneFromJson("Bad", R"({"objects": [{"name": "W", "components": [
                   {"type": "ChangeableWheels", "wheels": [{"wheel": null, "radius": 1}]}]}]})",
                                       "Bad.json"),
               LoadError);
}

TEST_F(VehiclePackageTest, ActivePlayerVehicleFollowsRegistrationSwitchingOffAndDestruction) {
  auto& manager = *VehicleSceneManager::Instance();
  EXPECT_EQ(manager.activePlayerVehicle(), nullptr);
  Vehicle* a = MakeCar("A");
  EXPECT_EQ(manager.activePlayerVehicle(), nullptr);  // not registered by itself
  manager.SetActivePlayerVehicle(a);
  EXPECT_EQ(manager.activePlayerVehicle(), a);

  // The garage shows car B (which registers itself) and hides car A, in either order.
  GameObject* bObj = world.CreateObject("B");
  // Inactive while the flag is being set, so that the car registers on SetActive(true) with the
  // flag already in place.
  bObj->SetActive(false);
  auto* b = bObj->AddComponent<Vehicle>();
  b->registerAsPlayerVehicle = true;
  a->gameObject()->SetActive(false);
  // Also shows that B, flagged but still inactive, has not registered.
  EXPECT_EQ(manager.activePlayerVehicle(), nullptr);
  bObj->SetActive(true);
  EXPECT_EQ(manager.activePlayerVehicle(), b);
  // A does not carry the flag, so switching it on must not take the place from B; had it done so,
  // switching it off would leave no active car.
  a->gameObject()->SetActive(true);
  a->gameObject()->SetActive(false);  // switching off a car that is not the active one changes nothing
  EXPECT_EQ(manager.activePlayerVehicle(), b);

  // A is inactive by now, so nothing replaces B, and the manager must not keep a pointer to the
  // destroyed car.
  world.Destroy(bObj);
  world.Step();
  EXPECT_EQ(manager.activePlayerVehicle(), nullptr);
}

class SettingsFileTest : public VehiclePackageTest {
 protected:
  void SetUp() override {
    VehiclePackageTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's directory;
    // within one process, TearDown removes it before the next test.
    dir = fs::temp_directory_path() / ("freeride-vehicle-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Supplies the group that the settings name as "RCC_Mixer/Master"; without it the reference
    // would be reported as unknown.
    AddAudioMixer(world, "RCC_Mixer", {"MasterVolume"}, {"Master"});
  }
  void TearDown() override {
    fs::remove_all(dir);
    VehiclePackageTest::TearDown();
  }
  fs::path Write(const std::string& text) {
    fs::path file = dir / VehicleSettings::FileName;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned. A second call in the same test overwrites the file.
    std::ofstream(file) << text;
    return file;
  }
  fs::path dir;
};

TEST_F(SettingsFileTest, LoadsGroupPresetsSelectionAndOverride) {
  LogCapture log;
  VehicleSettings* s = LoadVehicleSettings(world, Write(R"({
    "audioMixerGroup": "RCC_Mixer/Master",
    "behaviorPresets": [
      {"name": "Simulator", "steeringHelper": 0.3, "tractionHelper": 0.6, "angularDrag": 0.3, "maxSteerAngle": 30},
      {"name": "Racing"},
      {"name": "Drift", "tractionHelper": 0.05}],
    "selectedBehaviorIndex": 2, "overrideBehavior": true})"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(log.lines().size(), 0u);
  EXPECT_EQ(VehicleSettings::Instance(), s);
  EXPECT_EQ(s->audioMixerGroup.get(), world.FindAsset<AudioMixerGroup>("RCC_Mixer/Master"));
  ASSERT_EQ(s->behaviorPresets.size(), 3u);
  EXPECT_EQ(s->behaviorPresets[0].name, "Simulator");
  EXPECT_FLOAT_EQ(s->behaviorPresets[0].maxSteerAngle, 30);
  // A field left out of a preset takes the default of BehaviorPreset, not the value of the preset
  // before it.
  EXPECT_FLOAT_EQ(s->behaviorPresets[1].steeringHelper, BehaviorPreset{}.steeringHelper);
  EXPECT_EQ(s->selectedBehaviorIndex, 2);
  EXPECT_TRUE(s->overrideBehavior);
  ASSERT_NE(s->SelectedBehavior(), nullptr);
  EXPECT_EQ(s->SelectedBehavior()->name, "Drift");

  // While the settings override, every car drives with the selected preset; otherwise with its own.
  Vehicle* car = MakeCar("Car");
  EXPECT_EQ(car->CurrentBehavior().name, "Drift");
  // Three presets make 0 to 2 valid, so 3 is the first index outside. The override flag is still
  // on, and the car falls back to its own values all the same.
  s->selectedBehaviorIndex = 3;  // out of range: no preset to impose
  EXPECT_EQ(s->SelectedBehavior(), nullptr);
  EXPECT_FLOAT_EQ(car->CurrentBehavior().tractionHelper, car->tractionHelper);
  s->selectedBehaviorIndex = 0;
  s->overrideBehavior = false;
  EXPECT_FLOAT_EQ(car->CurrentBehavior().maxSteerAngle, car->maxSteerAngle);

  // The run-time choice (the garage's driving mode): a preset outside the list changes nothing.
  EXPECT_EQ(s->SelectBehavior(3), nullptr);
  EXPECT_FALSE(s->overrideBehavior);
  // The flag was off just before, so the car driving with "Racing" below shows that a successful
  // choice also turns the override on.
  ASSERT_NE(s->SelectBehavior(1), nullptr);
  EXPECT_EQ(car->CurrentBehavior().name, "Racing");
}

TEST_F(SettingsFileTest, BadEntriesAreReportedAndLeftOutAndABrokenFileLeavesNoSettings) {
  {
    LogCapture log;
    VehicleSettings* s = LoadVehicleSettings(world, Write(R"({
      "audioMixerGroup": "NoMixer/Master",
      "behaviorPresets": [
        {"name": "Simulator"}, {"steeringHelper": 0.5}, {"name": ""}, {"name": "Wild", "tractionHelper": 2},
        {"name": "Typo", "tractionHelpr": 0.5}, {"name": "Lock", "maxSteerAngle": 90}, "Racing"],
      "selectedBehaviorIndex": -1, "overrideBehavior": "yes", "speed": 3})"));
    ASSERT_NE(s, nullptr);
    // One bad field drops its whole preset: "Wild", "Typo" and "Lock" are left out, not loaded
    // with defaults in place of the bad value.
    ASSERT_EQ(s->behaviorPresets.size(), 1u);
    EXPECT_EQ(s->behaviorPresets[0].name, "Simulator");
    EXPECT_FALSE(s->audioMixerGroup);
    EXPECT_EQ(s->selectedBehaviorIndex, 0);
    EXPECT_FALSE(s->overrideBehavior);
    // six presets, the group, the index, the flag and the unknown key
    EXPECT_EQ(log.Count(LogLevel::Error), 10u);
    // The index counts places in the file, rejected entries included: "Wild" is fourth, hence 3,
    // although only one preset was kept.
    EXPECT_TRUE(log.ContainsText("behaviorPresets[3]: \"tractionHelper\" must be a number from 0 to 1"));
    EXPECT_TRUE(log.ContainsText("unknown audio mixer group 'NoMixer/Master'"));
  }
  // The first text does not parse; the second is valid JSON, but its top level is an array and not
  // an object.
  for (const char* text : {"{not json", "[1, 2]"}) {
    World fresh;
    LogCapture log;
    EXPECT_EQ(LoadVehicleSettings(fresh, Write(text)), nullptr) << text;
    // `world` is still alive with the settings loaded above, yet none may show up here after the
    // failed load.
    EXPECT_EQ(VehicleSettings::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  }
  World fresh;
  LogCapture log;
  // The directory exists but this file was never written, so the failure is about the file alone.
  EXPECT_EQ(LoadVehicleSettings(fresh, dir / "missing.json"), nullptr);
  EXPECT_TRUE(log.ContainsText("not found"));
}

}  // namespace
}  // namespace freeride
