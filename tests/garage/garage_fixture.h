// A small garage for tests: cars with doors and modelled wheels, wheel sets, item buttons with their
// video icons, the garage canvases and a recording ad gate, in a World of its own.
#pragma once

#include <string>
#include <vector>

#include "garage/registration.h"
#include "garage/vehicle_selection.h"
#include "helpers/recording_ad_gate.h"
#include "platform/engine/world.h"
#include "platform/packages/character/registration.h"
#include "platform/packages/vehicle/registration.h"
#include "platform/packages/vehicle/vehicle.h"
#include "platform/packages/vehicle/vehicle_settings.h"
#include "platform/packages/vehicle/wheel_model.h"
#include "platform/sdk/analytics/design_event_service.h"
#include "platform/ui/registration.h"

namespace freeride::testing {

struct GarageOptions {
  int cars = 5;
  int tyreButtons = 4;  // wheel sets: Stock 0.35, Sport 0.37, Offroad 0.42 and an empty record
  int modeButtons = 3;
  std::vector<std::string> presets{"Simulator", "Racing", "Drift"};
  Color authoredNormal = Color::white();  // the buttons' own normal tint before the garage touches it
};

inline void RegisterGarageTestTypes() {
  auto& r = *ComponentRegistry::Instance();
  RegisterUiComponents(r);
  RegisterVehiclePackageComponents(r);
  RegisterCharacterPackageComponents(r);
  RegisterGarageComponents(r);
}

class Garage {
 public:
  World world;  // first: everything below lives in it
  RecordingAdGate& gate;
  VehicleSettings* settings;
  VehicleSelection* garage = nullptr;
  std::vector<GameObject*> cars, doors, templates;
  std::vector<Button*> carButtons, tyreButtons, modeButtons;
  Button* changeCar = nullptr;
  Slider* slider = nullptr;
  GameObject *carCanvas = nullptr, *modeCanvas = nullptr, *hud = nullptr;
  Canvas *playerCanvas = nullptr, *drivingCanvas = nullptr;

  explicit Garage(GarageOptions o = {}) : gate(RecordingAdGate::Install()), settings(nullptr) {
    std::vector<BehaviorPreset> presets;
    for (auto& name : o.presets) presets.push_back(BehaviorPreset{name});
    settings = AddVehicleSettings(world, presets);

    GameObject* sets = world.CreateObject("WheelSets");
    auto* changeable = sets->AddComponent<ChangeableWheels>();
    for (auto [name, radius] : {std::pair{"Stock", 0.35f}, {"Sport", 0.37f}, {"Offroad", 0.42f}}) {
      GameObject* t = world.CreateObject(name, sets->transform());
      t->SetActive(false);
      t->AddComponent<WheelModel>()->radius = radius;
      templates.push_back(t);
      changeable->wheels.push_back({t});
    }
    changeable->wheels.push_back({});  // a record without a template

    for (int i = 0; i < o.cars; ++i) cars.push_back(MakeCar(i));

    hud = world.CreateObject("Hud");
    playerCanvas = world.CreateObject("PlayerCanvas")->AddComponent<Canvas>();
    drivingCanvas = world.CreateObject("DrivingCanvas")->AddComponent<Canvas>();
    drivingCanvas->SetEnabled(false);
    carCanvas = world.CreateObject("CarCanvas");
    modeCanvas = world.CreateObject("ModeCanvas");

    garage = world.CreateObject("Garage")->AddComponent<VehicleSelection>();
    for (int i = 0; i < o.cars; ++i)
      carButtons.push_back(MakeButton("CarButton", i, carCanvas, o.authoredNormal));
    for (int i = 0; i < o.tyreButtons; ++i)
      tyreButtons.push_back(MakeButton("TyreButton", i, carCanvas, o.authoredNormal));
    for (int i = 0; i < o.modeButtons; ++i)
      modeButtons.push_back(MakeButton("ModeButton", i, modeCanvas, o.authoredNormal));
    changeCar = world.CreateObject("ChangeCarButton", carCanvas->transform())->AddComponent<Button>();
    slider = world.CreateObject("TyreSizeSlider", carCanvas->transform())->AddComponent<Slider>();
    slider->SetMaxValue(2);
    slider->SetValue(1.2f);  // authored off the default, so setting the start value is a change

    for (auto* b : carButtons) garage->buttons.push_back(b);
    for (auto* c : cars) garage->targetObjects.push_back(c);
    for (auto* d : doors) garage->doors.push_back(d);
    for (auto* b : tyreButtons) garage->tyreButtons.push_back(b);
    for (auto* b : modeButtons) garage->modeButtons.push_back(b);
    garage->tyreSizeSlider = slider;
    garage->changeCarButton = changeCar;
    garage->drivingCanvas = drivingCanvas;
    garage->playerCanvas = playerCanvas;
    garage->vehicleTyerCanvas = carCanvas;
    garage->modeCanvas = modeCanvas;
    garage->hud = hud;
  }

  // Start-up runs as the first frame begins; the load follows once that frame's updates have run.
  void Boot() { world.Step(); }

  std::vector<std::string> DesignIds() { return world.System<DesignEventSimulator>().designIds(); }

  Vehicle* vehicle(int i) const { return cars[i]->GetComponent<Vehicle>(); }
  std::vector<WheelCollider*> wheels(int car) const { return vehicle(car)->AllWheelColliders(); }
  static bool IconShown(Button* b) { return b->transform()->GetChild(0)->gameObject()->activeSelf(); }
  static Color Tint(Button* b) { return b->colors().normalColor; }
  int ShownCar() const {
    int shown = -1;
    for (int i = 0; i < static_cast<int>(cars.size()); ++i)
      if (cars[i]->activeSelf()) shown = shown == -1 ? i : -2;  // -2: more than one
    return shown;
  }

 private:
  // Two modelled wheels and a spare collider without a model. Cars wake switched off, as the scene keeps
  // all but the first; the garage shows the one it wants.
  GameObject* MakeCar(int i) {
    GameObject* car = world.CreateObject("Car" + std::to_string(i));
    car->SetActive(false);
    car->AddComponent<Vehicle>()->registerAsPlayerVehicle = true;
    doors.push_back(world.CreateObject("Door" + std::to_string(i), car->transform()));
    GameObject* models = world.CreateObject("WheelModels", car->transform());
    GameObject* colliders = world.CreateObject("WheelColliders", car->transform());
    for (const char* name : {"FL", "FR"}) {
      auto* model = world.CreateObject(name, models->transform());
      model->AddComponent<WheelModel>();
      auto* wc = world.CreateObject(name, colliders->transform())->AddComponent<WheelCollider>();
      wc->wheelModel = model->transform();
    }
    world.CreateObject("Spare", colliders->transform())->AddComponent<WheelCollider>();
    return car;
  }

  // Authored with its own state colours, so the tests see that only the normal colour changes.
  Button* MakeButton(const std::string& row, int i, GameObject* parent, Color normal) {
    GameObject* obj = world.CreateObject(row + std::to_string(i), parent->transform());
    auto* b = obj->AddComponent<Button>();
    ColorBlock block;
    block.normalColor = normal;
    block.highlightedColor = {0.9f, 0.8f, 0.7f, 1};
    block.pressedColor = {0.1f, 0.2f, 0.3f, 1};
    block.colorMultiplier = 2;
    block.fadeDuration = 0.25f;
    b->SetColors(block);
    world.CreateObject(row + std::to_string(i) + "Icon", obj->transform());  // shown, as authored
    return b;
  }
};

}  // namespace freeride::testing
