// Rendering quality presets, chosen by index. The choice lasts as long as the World (the process).
#pragma once

#include <string>
#include <vector>

namespace freeride {

namespace QualitySettings {

// "Low" (0) and "High" (1); a fresh process runs at "High".
const std::vector<std::string>& names();
int GetQualityLevel();
// An index outside the presets is refused with a warning and changes nothing.
void SetQualityLevel(int index, bool applyExpensiveChanges = true);

}  // namespace QualitySettings

}  // namespace freeride
