// The page `freeride simulate --html` writes: the report's figures for A (and B) as charts with their
// noise, the spread of revenue per session, a timeline of one median session and B - A.
#pragma once

#include <string>
#include <vector>

#include "app/simulate_report.h"

namespace freeride {

// The session of a run whose revenue is nearest the run's median (the lowest index on a tie): the one
// whose timeline the page shows. -1 for a run without sessions.
int MedianSessionIndex(const ConfigRun& run);

// `medians[c]` is run c's median session played again with its timeline; a run without one (an empty
// timeline, or no entry at all) is left out of the timeline section, which says so when none has one.
std::string SimulateHtml(const ReportHeader& header, const std::vector<ConfigRun>& runs,
                         const std::vector<SessionResult>& medians);

}  // namespace freeride
