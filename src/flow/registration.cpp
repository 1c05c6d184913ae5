/*
 * Ties the flow components to the strings they are registered under, each string being the class's
 * own name.
 */
#include "flow/registration.h"

#include "flow/back_key.h"
#include "flow/car_lights.h"
#include "flow/drive_hint.h"
#include "flow/driving_hud.h"
#include "flow/hud_cover.h"
#include "flow/main_splash.h"
#include "flow/menu_handler.h"
#include "flow/minimap.h"
#include "flow/options_applier.h"
#include "flow/options_screen.h"
#include "flow/rate_us_manager.h"
#include "flow/trigger_manager.h"
#include "flow/ui_manager.h"

namespace freeride {

// The strings are plain literals, so the compiler notices neither a typo nor a class renamed
// without its string. A new component needs its header included above and a line of its own here.
void RegisterFlowComponents(ComponentRegistry& registry) {
  registry.Register<MainSplash>("MainSplash");
  registry.Register<MenuHandler>("MenuHandler");
  registry.Register<UIManager>("UIManager");
  registry.Register<TriggerManager>("TriggerManager");
  registry.Register<RateUsManager>("RateUsManager");
  registry.Register<BackKey>("BackKey");
  registry.Register<HudCover>("HudCover");
  registry.Register<DrivingHud>("DrivingHud");
  registry.Register<CarLights>("CarLights");
  registry.Register<Minimap>("Minimap");
  registry.Register<DriveHint>("DriveHint");
  registry.Register<OptionsScreen>("OptionsScreen");
  registry.Register<OptionsApplier>("OptionsApplier");
}

}  // namespace freeride
