// Puts a car back in front of the player on foot: 3 units ahead, at the car's own height, facing the
// way the player faces. The reposition button is offered while the player stands near the stopped car,
// except to put back a car that still stands where it was put.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/engine/type_table.h"
#include "platform/ui/button.h"

namespace freeride {

class CarRepositioner : public Component {
 public:
  Ref<Transform> player;         // authored
  Ref<Transform> car;            // authored
  Ref<Button> repositionButton;  // authored, optional
  float activationDistance = 5;  // authored: how near the player must stand to be offered the button
  Vector3 lastPos;               // this component's position at the last movement check
  bool isStopped = true;

  static constexpr float ForwardOffset = 3;
  static constexpr float StoppedTolerance = 0.001f;  // movement per check that still counts as standing
  static constexpr float MovedOn = 1;  // metres a put car must go from its place to be offered again

  // The button's click handler.
  void RepositionCar();
  // Compares this component's position with lastPos and notes when the car starts or stops moving.
  void CheckMovement();

  static void Describe(TypeTable<CarRepositioner>& t);

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  void OfferButton();

  bool put_ = false;  // the car stands where the button put it
  Vector3 putAt_;
};

}  // namespace freeride
