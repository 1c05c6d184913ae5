// `freeride report`: what players did, from the record files devices wrote in their data directories
// (analytics.jsonl, design-events.jsonl, attribution.jsonl): sessions, events per session, the funnel
// from the splash to an unlock, and ad impressions and revenue per placement. Lines that cannot be read
// are counted and reported, never fatal.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace freeride {

struct RecordFileStats {
  std::filesystem::path path;
  int lines = 0, bad = 0;
  std::string firstBad;  // "line N: why", for the first bad line
};

// The funnel's steps, in order; a session that reached a step has passed the ones before it.
enum class FunnelStep { Splash, Menu, GamePlay, Garage, Unlock };
inline constexpr int kFunnelSteps = 5;
const char* FunnelStepName(FunnelStep step);

struct PlayerSession {
  std::string device;  // the data directory
  double start = 0;    // seconds since the epoch (UTC), first and last record
  double end = 0;
  int actions = 0;    // design events: one per reported player action
  int analytics = 0;  // analytics events (ad impressions included)
  FunnelStep reached = FunnelStep::Splash;
};

struct PlacementFigures {
  int impressions = 0;  // paid impressions (af_ad_revenue reports)
  double revenue = 0;   // USD
};

struct PlayerRecords {
  std::vector<std::filesystem::path> devices;
  std::vector<RecordFileStats> files;
  std::vector<PlayerSession> sessions;
  std::map<std::string, PlacementFigures> placements;  // "Interstitial: menu_play_btn", "Rewarded video" …
};

// Records more than this far apart belong to different sessions (the analytics services' usual timeout).
inline constexpr double kSessionGapSeconds = 30 * 60;

// Reads the record files of each data directory; false with the reason for a directory that is missing or
// a record file that cannot be opened. Bad lines are counted in `files`.
bool ReadPlayerRecords(const std::vector<std::filesystem::path>& dirs, PlayerRecords* records,
                       std::string* error);

void WritePlayerText(std::ostream& out, const PlayerRecords& records);
std::string PlayerReportHtml(const PlayerRecords& records);

struct ReportCommand {
  CLI::App* report = nullptr;
  std::vector<std::filesystem::path> dirs;
  std::filesystem::path html;
};
// Exit status: 0 the report was written; 2 bad arguments, a missing directory or an unwritable page.
int RunPlayerReport(const ReportCommand& command, std::ostream& out, std::ostream& err);
void AddReportCommand(CLI::App& app, ReportCommand& command);
std::optional<int> DispatchReport(ReportCommand& command);

}  // namespace freeride
