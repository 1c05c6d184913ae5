// Scene files: any text either builds a scene or is refused with a LoadError; a scene that builds runs
// a few frames with whatever its fields hold. Every component type of the game is registered, and the
// build's audio and vehicle assets are loaded, as at boot.
#include <cstdint>

#include "app/registration.h"
#include "fuzz_support.h"
#include "platform/audio/audio_assets.h"
#include "platform/engine/world.h"
#include "platform/packages/vehicle/vehicle_settings.h"

using namespace freeride;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Init();
  RegisterAllComponents(*ComponentRegistry::Instance());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(fuzz::Text(data, size));
  {
    World world;
    LoadAudioAssets(world);
    LoadVehicleSettings(world);
    try {
      world.LoadSceneFromJson("Fuzz", text, "Fuzz.json");
    } catch (const LoadError& e) {
      FUZZ_CHECK(e.what()[0] != '\0', "a load error without a message");
      world.Abandon();
    }
    if (!world.activeSceneName().empty()) world.StepFrames(3);
  }
  return 0;
}
