// A component whose bound operations record what reached them, for UI event tests.
#pragma once

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/registration.h"

namespace freeride::uitest {

// A static inside an inline function is one list for every test file that includes this.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Describe binds the operations by name for scenes to call. The tag tells probes apart:
// Level(1.25) on a probe tagged "h" records "h:level 1.25".
class UiTestProbe : public Component {
 public:
  std::string tag = "probe";
  void Note(std::string s) { Calls().push_back(tag + ":" + s); }
  void Ping() { Calls().push_back(tag + ":ping"); }
  void Level(float v) { Calls().push_back(fmt::format("{}:level {}", tag, v)); }
  static void Describe(TypeTable<UiTestProbe>& t) {
    t.Field("tag", &UiTestProbe::tag)
        .Op("Note", &UiTestProbe::Note)
        .Op("Ping", &UiTestProbe::Ping)
        .Op("Level", &UiTestProbe::Level);
  }
};

inline void RegisterUiTestTypes() {
  RegisterUiComponents(*ComponentRegistry::Instance());
  ComponentRegistry::Instance()->Register<UiTestProbe>("UiTestProbe");
  // The list outlives each test, so entries left by an earlier one must go.
  Calls().clear();
}

}  // namespace freeride::uitest
