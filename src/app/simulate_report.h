// The arithmetic and the layout of `freeride simulate`'s report: per configuration, the mean and the 10th,
// 50th and 90th percentiles per session and per hour of play; with two configurations, their difference
// and whether it stands out of the run-to-run noise.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ad_policy.h"
#include "app/simulate_session.h"

namespace freeride {

enum class MetricKind { Count, Seconds, Usd, Share };

struct MetricInfo {
  const char* key;
  const char* label;
  MetricKind kind;
};

// Every metric a session reports, in report order.
const std::vector<MetricInfo>& SimMetrics();

struct Spread {
  double mean = 0, p10 = 0, p50 = 0, p90 = 0;
};

// Linear interpolation between the closest ranks; `values` need not be sorted. 0 for no values.
double Percentile(std::vector<double> values, double p);

struct MetricSummary {
  Spread perSession;
  // Mean: the pooled rate (the metric's total over the total hours of play); percentiles: of each session's
  // own rate. Not used for shares.
  Spread perHour;
};

struct Difference {
  double a = 0, b = 0, difference = 0;  // difference = b - a
  std::optional<double> noise;          // ± two standard errors of the difference; none below 2 sessions
  bool beyondNoise = false;
};

// One ad-policy check over a configuration's sessions.
struct PolicyFinding {
  std::string check;  // PolicyCheckInfo::key
  std::string label;
  int count = 0;                      // breaches in all sessions
  double perHour = 0;                 // pooled: breaches over the total hours of play
  std::optional<int> exampleSession;  // the lowest-numbered session with a breach
  double exampleSeconds = 0;          // play time of that session's first breach
  PolicyLevel level = PolicyLevel::Warn;
  bool breached = false;
};

// How a check came out: "ok", "breached" (a check that warns), "FAILED" (one set to fail).
const char* PolicyVerdict(const PolicyFinding& finding);
// "session 4 at 71.0 s": where the check was first breached; empty when it never was.
std::string PolicyExample(const PolicyFinding& finding);

struct ConfigRun {
  std::string label;  // "A", "B"
  std::string path;
  std::vector<SessionResult> sessions;  // by index
  std::vector<PolicyFinding> policy;    // every check, in report order (FindPolicyBreaches)
};

std::vector<PolicyFinding> FindPolicyBreaches(const std::vector<SessionResult>& sessions,
                                              const PolicyOptions& options);

MetricSummary Summarize(const std::vector<SessionResult>& sessions, const MetricInfo& metric);
// ± two standard errors of one configuration's mean, per session or (pooled) per hour of play; none below
// 2 sessions.
std::optional<double> MeanNoise(const std::vector<SessionResult>& sessions, const MetricInfo& metric,
                                bool perHour);
// A figure as the text report writes it: counts to 2 places, minutes from seconds, USD to 4, shares in %.
std::string MetricText(double value, MetricKind kind);
// Whether the report shows the metric's row: a few rows only appear when some session has something in them.
bool MetricShown(const std::vector<ConfigRun>& runs, const MetricInfo& metric);
// Whether the metric has a per-hour figure (not play time itself, nor a share of it).
bool PerHourApplies(const MetricInfo& metric);
// Paired by session index (the same players play both): per session, and per hour of play.
std::pair<Difference, Difference> Compare(const std::vector<SessionResult>& a,
                                          const std::vector<SessionResult>& b, const MetricInfo& metric);

struct ReportHeader {
  int sessions = 0;
  double minutes = 0;
  unsigned long long seed = 0;
  std::string players;
  PolicyOptions policy;
};

// The runs' `policy` must have been filled (FindPolicyBreaches).
void WriteTextReport(std::ostream& out, const ReportHeader& header, const std::vector<ConfigRun>& runs);
nlohmann::json ReportJson(const ReportHeader& header, const std::vector<ConfigRun>& runs);

class ReportFile;
// The end of a run: finds each run's policy breaches, writes the text report and `footer` to `out` and the
// JSON report into `json` when given (`jsonName` for the message). 0; 3 when a check set to fail is
// breached (each named on `err` after `command`); 2 when the JSON report cannot be written.
int WriteReports(const ReportHeader& header, std::vector<ConfigRun>& runs, const std::string& footer,
                 ReportFile* json, const std::string& jsonName, std::ostream& out, std::ostream& err,
                 const std::string& command);

}  // namespace freeride
