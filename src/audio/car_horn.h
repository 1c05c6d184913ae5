// The horn of the car being driven: sounds at the car for as long as the horn key or the on-screen horn
// button is held. Only while the driving controls show (`controls`, the driving canvas, which a screen
// over the game switches off) and the game runs, so it neither honks under the pause panel nor keeps
// sounding after the driver gets out.
#pragma once

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/engine/component.h"
#include "platform/engine/type_table.h"
#include "platform/ui/canvas.h"

namespace freeride {

class Vehicle;

class CarHorn : public Component {
 public:
  Ref<Canvas> controls;            // authored
  std::string key = "H";           // authored
  std::string touchAxis = "Horn";  // authored: the axis the on-screen button holds
  static constexpr const char* HornClip = "Horn";

  bool sounding() const;

  static void Describe(TypeTable<CarHorn>& t);

 protected:
  void Update() override;

 private:
  bool Held(const Vehicle* car) const;

  Ref<Vehicle> car_;  // where source_ sits
  Ref<AudioSource> source_;
};

}  // namespace freeride
