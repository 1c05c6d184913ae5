/*
 * Condenses the sessions of one or two configurations into figures with their noise, looks for
 * breaches of the ad policy and writes the result as text and JSON. SimMetrics() is the table
 * behind it: its order is the order of the rows, and a metric's kind decides how it is averaged,
 * compared and printed. Figures per session are plain means, while hourly rates and shares are
 * pooled, total over total play time, with their noise estimated from one residual per session.
 * WriteReports ties the parts together and finds the breaches first, because both reports and the
 * exit status read them from run.policy.
 */
#include "app/simulate_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/report_file.h"

namespace freeride {

using nlohmann::json;

namespace {

// These two keys are not looked up among a session's values: Value() and ColumnsOf() derive them
// from the play time and the full-screen seconds, and the two functions have to agree.
constexpr const char* kPlaySeconds = "play_seconds";
constexpr const char* kShare = "fullscreen_share";

// Rows that only matter when something is in them (a sign that the trail held something unexpected, or
// a format that no screen asks for today).
bool HiddenWhenZero(std::string_view key) {
  return key == "interstitials.other" || key == "rewarded_interstitials" || key == "revenue.unknown" ||
         key == "revenue.rewarded-interstitial";
}

double Value(const SessionResult& s, const std::string& key) {
  if (key == kPlaySeconds) return s.playSeconds;
  if (key == kShare) {
    auto it = s.values.find("fullscreen_seconds");
    double fs = it == s.values.end() ? 0 : it->second;
    // 30 s of full-screen ads in 600 s of play is 0.05; a session without play time has a share of
    // 0 rather than a division by zero.
    return s.playSeconds > 0 ? fs / s.playSeconds : 0;
  }
  auto it = s.values.find(key);
  return it == s.values.end() ? 0 : it->second;
}

// The numerator of a metric that is a ratio over play time (the share: full-screen seconds).
double Numerator(const SessionResult& s, const MetricInfo& m) {
  // Callers divide the result by play time themselves, so handing them the finished share would
  // divide twice.
  return m.kind == MetricKind::Share ? Value(s, "fullscreen_seconds") : Value(s, m.key);
}

double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

std::optional<double> TwoStandardErrors(const std::vector<double>& d) {
  // A single value has no spread, and the n - 1 below would be zero, so there is no estimate at
  // all rather than a noise of 0.
  if (d.size() < 2) return std::nullopt;
  double mean = Mean(d), ss = 0;
  for (double x : d) ss += (x - mean) * (x - mean);
  // This is the sample deviation. For the values 1 and 3 the squares sum to 2, the deviation is
  // √2, and the result is 2 * √2 / √2 = 2.
  double sd = std::sqrt(ss / static_cast<double>(d.size() - 1));
  return 2 * sd / std::sqrt(static_cast<double>(d.size()));
}

// The two closest ranks are selected, not sorted for: a report of a million sessions takes dozens of
// percentiles. Leaves `values` in another order.
double SelectPercentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  // Ranks run from 0 to n - 1 and a position between two of them is interpolated. For p = 0.9 of
  // five values it is 3.6, so the result lies 0.6 of the way from the fourth smallest to the
  // largest.
  double pos = std::clamp(p, 0.0, 1.0) * static_cast<double>(values.size() - 1);
  size_t lo = static_cast<size_t>(std::floor(pos));
  auto at = values.begin() + static_cast<std::ptrdiff_t>(lo);
  std::nth_element(values.begin(), at, values.end());
  double low = *at;
  // After nth_element nothing behind `at` is smaller than it, so the minimum of that part is the
  // next rank. At the last rank there is no next one, and the value stands alone.
  double high = lo + 1 < values.size() ? *std::min_element(at + 1, values.end()) : low;
  double frac = pos - static_cast<double>(lo);
  return low + (high - low) * frac;
}

// Takes a copy because each selection reorders it; the later ones can work on the reordered
// values, as a percentile does not depend on order. The mean is passed in because a pooled mean is
// not the mean of v.
Spread SpreadOf(std::vector<double> v, double mean) {
  return {mean, SelectPercentile(v, 0.1), SelectPercentile(v, 0.5), SelectPercentile(v, 0.9)};
}

// Each session's share of a pooled ratio's error: (x - R h) / mean(h). Their spread gives the ratio's
// standard error (the usual linearisation of a ratio estimator).
std::vector<double> RatioResiduals(const std::vector<double>& x, const std::vector<double>& h) {
  double sx = std::accumulate(x.begin(), x.end(), 0.0), sh = std::accumulate(h.begin(), h.end(), 0.0);
  std::vector<double> e(x.size(), 0);
  // Without any play time there is no ratio to be off from, and the residuals stay 0.
  if (sh <= 0) return e;
  // Example: x = 2, 4 over h = 1, 3 gives r = 1.5 and a mean h of 2, so the residuals are 0.25 and
  // -0.25. They sum to zero, which leaves only their spread to measure.
  double r = sx / sh, hbar = sh / static_cast<double>(h.size());
  for (size_t i = 0; i < x.size(); ++i) e[i] = (x[i] - r * h[i]) / hbar;
  return e;
}

// `a` and `b` are the figures to show; `paired` holds one difference per pair of sessions and
// serves for the noise alone.
Difference Differ(double a, double b, const std::vector<double>& paired) {
  Difference d;
  d.a = a;
  d.b = b;
  d.difference = b - a;
  d.noise = TwoStandardErrors(paired);
  // The comparison is strict and a difference of 0 does not count. When every pair differs by the
  // same nonzero amount the noise is about 0, and the difference then counts as beyond it.
  d.beyondNoise = d.noise && d.difference != 0 && std::abs(d.difference) > *d.noise;
  return d;
}

}  // namespace

bool PerHourApplies(const MetricInfo& m) {
  // A share is already a ratio over play time, and play time per hour of play would be the same
  // for every run. The string_view makes this compare the text, not the two pointers.
  return m.kind != MetricKind::Share && std::string_view(m.key) != kPlaySeconds;
}

// A label with leading spaces belongs to the nearest unindented row above it, and the HTML page
// builds names from that, so a sub-row has to stay below its parent. Keys must be unique, since
// ColumnsOf gives each key one slot, and it uses the slots of play time, full-screen seconds and
// the share without checking that they exist.
const std::vector<MetricInfo>& SimMetrics() {
  static const std::vector<MetricInfo> metrics{
      {kPlaySeconds, "Play time (min)", MetricKind::Seconds},
      {"interstitials", "Interstitials", MetricKind::Count},
      {"interstitials.menu", "  menu", MetricKind::Count},
      {"interstitials.pause", "  pause", MetricKind::Count},
      {"interstitials.in_game", "  in-game", MetricKind::Count},
      {"interstitials.ad_break", "  ad break", MetricKind::Count},
      {"interstitials.other", "  other", MetricKind::Count},
      {"rewarded.shown", "Rewarded videos shown", MetricKind::Count},
      {"rewarded.watched", "Rewarded videos watched", MetricKind::Count},
      {"items_unlocked", "Items unlocked", MetricKind::Count},
      {"rewarded_interstitials", "Rewarded interstitials", MetricKind::Count},
      {"app_open", "App-open ads", MetricKind::Count},
      {"banner_seconds", "Banner time (min)", MetricKind::Seconds},
      {"mrec_seconds", "Medium-rectangle time (min)", MetricKind::Seconds},
      {"fullscreen_seconds", "Full-screen ad time (min)", MetricKind::Seconds},
      {kShare, "Share of play in full-screen ads", MetricKind::Share},
      {"rate_us.prompts", "Rate-us prompts", MetricKind::Count},
      {"reviews", "Store reviews", MetricKind::Count},
      {"revenue", "Revenue (USD)", MetricKind::Usd},
      {"revenue.interstitial", "  interstitial", MetricKind::Usd},
      {"revenue.rewarded", "  rewarded video", MetricKind::Usd},
      {"revenue.rewarded-interstitial", "  rewarded interstitial", MetricKind::Usd},
      {"revenue.app-open", "  app-open", MetricKind::Usd},
      {"revenue.banner", "  banner", MetricKind::Usd},
      {"revenue.mrec", "  medium rectangle", MetricKind::Usd},
      {"revenue.unknown", "  format unknown", MetricKind::Usd},
      {"revenue.mediation", "  mediation network", MetricKind::Usd},
      {"revenue.admob", "  AdMob", MetricKind::Usd},
  };
  return metrics;
}

// Takes the values by copy, so the reordering in SelectPercentile does not reach the caller's
// vector.
double Percentile(std::vector<double> values, double p) {
  return SelectPercentile(values, p);
}

namespace {

// Every metric of every session, read in one pass over each session's figures: a report of a million
// sessions looked up in each session's map once per metric spent its time waiting for memory.
struct Columns {
  std::vector<std::vector<double>> byMetric;  // in SimMetrics() order, by session
  // SummarizeColumn reads only these two from the struct, so Summarize fills them and leaves
  // byMetric empty.
  std::vector<double> play, fullscreen;       // seconds, by session
};

Columns ColumnsOf(const std::vector<SessionResult>& sessions) {
  const auto& metrics = SimMetrics();
  // Built on the first call and kept, which holds because the metric list is a static that does
  // not change. std::less<> lets the lookups below use a plain C string without building a
  // std::string.
  static const std::map<std::string, size_t, std::less<>> slots = [&] {
    std::map<std::string, size_t, std::less<>> m;
    for (size_t i = 0; i < metrics.size(); ++i) m[metrics[i].key] = i;
    return m;
  }();
  Columns c;
  // Filled with zeros up front, so a figure that a session does not hold reads as 0, as it does in
  // Value().
  c.byMetric.assign(metrics.size(), std::vector<double>(sessions.size(), 0));
  for (size_t j = 0; j < sessions.size(); ++j) {
    const SessionResult& s = sessions[j];
    c.play.push_back(s.playSeconds);
    // Figures that no metric names are skipped.
    for (auto& [key, v] : s.values)
      if (auto it = slots.find(key); it != slots.end()) c.byMetric[it->second][j] = v;
  }
  // Has to come after the pass, which fills this column, and before the share, which is computed
  // from it.
  c.fullscreen = c.byMetric[slots.find("fullscreen_seconds")->second];
  // The two that are not among a session's figures, as Value() reads them.
  c.byMetric[slots.find(kPlaySeconds)->second] = c.play;
  std::vector<double>& share = c.byMetric[slots.find(kShare)->second];
  for (size_t j = 0; j < sessions.size(); ++j) share[j] = c.play[j] > 0 ? c.fullscreen[j] / c.play[j] : 0;
  return c;
}

// x[j] and c.play[j] must belong to the same session; the rates rest on that.
MetricSummary SummarizeColumn(const std::vector<double>& x, const Columns& c, const MetricInfo& metric) {
  MetricSummary s;
  std::vector<double> rates;
  double total = 0, hours = 0, numerator = 0, play = 0;
  for (size_t j = 0; j < x.size(); ++j) {
    double v = x[j];
    total += v;
    double h = c.play[j] / 3600;
    hours += h;
    if (metric.kind == MetricKind::Share) numerator += c.fullscreen[j];
    play += c.play[j];
    // A session without play time has no rate and drops out of the percentiles, but its value
    // stays in the total behind the pooled mean.
    if (h > 0) rates.push_back(v / h);
  }
  // The share is pooled so that short sessions do not weigh as much as long ones. 50 s of ads in
  // 100 s of play and 50 s in 900 s give 100 / 1000 = 0.1, where the mean of the two shares would
  // be about 0.28.
  double mean = metric.kind == MetricKind::Share ? (play > 0 ? numerator / play : 0) : Mean(x);
  s.perSession = SpreadOf(x, mean);
  // The hourly mean is pooled too: 3 ads in half an hour and 1 in an hour and a half are 4 / 2 = 2
  // per hour, not the 3.3 that averaging 6 and 0.67 would give. The percentiles still come from
  // the sessions' own rates.
  if (PerHourApplies(metric)) s.perHour = SpreadOf(std::move(rates), hours > 0 ? total / hours : 0);
  return s;
}

// Every metric's summary, in SimMetrics() order.
std::vector<MetricSummary> SummarizeAll(const std::vector<SessionResult>& sessions) {
  Columns c = ColumnsOf(sessions);
  std::vector<MetricSummary> all;
  for (size_t i = 0; i < SimMetrics().size(); ++i)
    all.push_back(SummarizeColumn(c.byMetric[i], c, SimMetrics()[i]));
  return all;
}

}  // namespace

MetricSummary Summarize(const std::vector<SessionResult>& sessions, const MetricInfo& metric) {
  // Collects the columns for one metric only, without the pass over all figures that SummarizeAll
  // makes. The three vectors grow in the same loop, which keeps their positions in step.
  Columns c;
  std::vector<double> x;
  for (auto& s : sessions) {
    x.push_back(Value(s, metric.key));
    c.play.push_back(s.playSeconds);
    c.fullscreen.push_back(Value(s, "fullscreen_seconds"));
  }
  return SummarizeColumn(x, c, metric);
}

std::optional<double> MeanNoise(const std::vector<SessionResult>& sessions, const MetricInfo& metric,
                                bool perHour) {
  std::vector<double> x, h;
  for (auto& r : sessions) {
    x.push_back(Numerator(r, metric));
    h.push_back(r.playSeconds);
  }
  // A share is a ratio over play time either way, so perHour makes no difference to it.
  if (metric.kind == MetricKind::Share) return TwoStandardErrors(RatioResiduals(x, h));
  if (!perHour) return TwoStandardErrors(x);
  auto noise = TwoStandardErrors(RatioResiduals(x, h));
  // A noise of 0.0005 per second becomes 1.8 per hour.
  if (noise) *noise *= 3600;  // the residuals are per second of play
  return noise;
}

std::pair<Difference, Difference> Compare(const std::vector<SessionResult>& a,
                                          const std::vector<SessionResult>& b, const MetricInfo& metric) {
  // Pair sessions by index; a session missing on one side is left out of both.
  std::map<int, const SessionResult*> byIndex;
  // The map holds pointers into `a`, which outlives them here. Should an index occur twice in `a`,
  // the later session replaces the earlier one.
  for (auto& s : a) byIndex[s.index] = &s;
  std::vector<double> xa, xb, pa, pb;
  for (auto& s : b) {
    auto it = byIndex.find(s.index);
    if (it == byIndex.end()) continue;
    // The four vectors grow together, so position i is the same pair of sessions in each of them.
    // With no common index they stay empty, the figures are 0 and there is no noise.
    xa.push_back(Numerator(*it->second, metric));
    xb.push_back(Numerator(s, metric));
    pa.push_back(it->second->playSeconds);
    pb.push_back(s.playSeconds);
  }
  // Total over total play time, times `scale`: 1 for a share, 3600 for a rate per hour, as the
  // play time is in seconds. No play time gives 0.
  auto pooled = [](const std::vector<double>& x, const std::vector<double>& h, double scale) {
    double sh = std::accumulate(h.begin(), h.end(), 0.0);
    return sh > 0 ? std::accumulate(x.begin(), x.end(), 0.0) / sh * scale : 0;
  };
  // Subtracting the residuals pair by pair lets whatever pushed both sessions of a pair the same
  // way cancel out. The noise then describes the difference, not the spread among players.
  auto residualDiff = [](const std::vector<double>& ea, const std::vector<double>& eb, double scale) {
    std::vector<double> d(ea.size());
    for (size_t i = 0; i < d.size(); ++i) d[i] = (eb[i] - ea[i]) * scale;
    return d;
  };

  Difference perSession, perHour;
  // A share has no hourly form, so the second result is returned as it was constructed and callers
  // check PerHourApplies before using it.
  if (metric.kind == MetricKind::Share) {
    perSession = Differ(pooled(xa, pa, 1), pooled(xb, pb, 1),
                        residualDiff(RatioResiduals(xa, pa), RatioResiduals(xb, pb), 1));
    return {perSession, perHour};
  }
  std::vector<double> d(xa.size());
  // With A at 2 and 5 and B at 3 and 6, both pairs differ by 1, so the noise is 0 although each
  // side varies by 3.
  for (size_t i = 0; i < d.size(); ++i) d[i] = xb[i] - xa[i];
  perSession = Differ(Mean(xa), Mean(xb), d);
  if (PerHourApplies(metric)) {
    // The residuals are per second of play; the rate is shown per hour.
    perHour = Differ(pooled(xa, pa, 3600), pooled(xb, pb, 3600),
                     residualDiff(RatioResiduals(xa, pa), RatioResiduals(xb, pb), 3600));
  }
  return {perSession, perHour};
}

// ---- ad policy

std::vector<PolicyFinding> FindPolicyBreaches(const std::vector<SessionResult>& sessions,
                                              const PolicyOptions& options) {
  double hours = 0;
  // All sessions count here, also those without a breach; otherwise the rate per hour would come
  // out too high.
  for (auto& s : sessions) hours += s.playSeconds / 3600;
  std::vector<PolicyFinding> findings;
  // Every check gets a finding, breached or not, so each run lists the same checks in the same
  // order.
  for (auto& check : PolicyChecks()) {
    PolicyFinding f;
    f.check = check.key;
    f.label = check.label;
    f.level = options.Level(check.key);
    for (auto& s : sessions) {
      auto it = s.policy.find(check.key);
      if (it == s.policy.end() || it->second.count == 0) continue;
      f.count += it->second.count;
      // The example is taken from the lowest session index, so it does not depend on the order of
      // the sessions. Its time is the first breach within that session, and another session may
      // have had one sooner.
      if (!f.exampleSession || s.index < *f.exampleSession) {
        f.exampleSession = s.index;
        f.exampleSeconds = it->second.firstSeconds;
      }
    }
    // 3 breaches in half an hour of play in total are 6 per hour.
    f.perHour = hours > 0 ? f.count / hours : 0;
    f.breached = f.count > 0;
    findings.push_back(std::move(f));
  }
  return findings;
}

const char* PolicyVerdict(const PolicyFinding& f) {
  // "FAILED" is kept for a breach of a check at level Fail, the same condition that makes
  // WriteReports return 3.
  return !f.breached ? "ok" : f.level == PolicyLevel::Fail ? "FAILED" : "breached";
}

std::string PolicyExample(const PolicyFinding& f) {
  // Empty when there was no breach, which the text report trims and the HTML table shows as a
  // blank cell.
  return f.exampleSession ? fmt::format("session {} at {:.1f} s", *f.exampleSession, f.exampleSeconds) : "";
}

// ---- the text report

namespace {

std::string Num(double v, MetricKind kind) {
  // 90 s prints as "1.5" and a share of 0.125 as "12.5%"; the unit of the others is left to the
  // row's label.
  switch (kind) {
    case MetricKind::Count:
      return fmt::format("{:.2f}", v);
    case MetricKind::Seconds:
      return fmt::format("{:.1f}", v / 60);
    case MetricKind::Usd:
      return fmt::format("{:.4f}", v);
    case MetricKind::Share:
      return fmt::format("{:.1f}%", v * 100);
  }
  return "";
}

bool AllZero(const std::vector<ConfigRun>& runs, const MetricInfo& m) {
  // A figure missing from a session counts as zero, and runs without sessions are all zero.
  for (auto& run : runs)
    for (auto& s : run.sessions)
      if (Value(s, m.key) != 0) return false;
  return true;
}

bool Shown(const std::vector<ConfigRun>& runs, const MetricInfo& m) {
  // The key is tested first, so the sessions are scanned only for the few metrics that may be
  // hidden. Passing all runs gives A and B the same rows even when only one of them has something
  // to show.
  return !(HiddenWhenZero(m.key) && AllZero(runs, m));
}

std::string Share(int count, size_t of) {
  return of ? fmt::format("{:.0f}%", 100.0 * count / static_cast<double>(of)) : "0%";
}

void WriteRun(std::ostream& out, const ConfigRun& run, const std::vector<ConfigRun>& all) {
  int returning = 0, offline = 0, low = 0;
  std::map<std::string, int> notOffered, problems;
  for (auto& s : run.sessions) {
    returning += s.returning;
    offline += s.offlineAtLaunch;
    low += s.lowMemory;
    // This adds up the amounts, while the next line counts the sessions that had the problem.
    for (auto& [k, v] : s.notOffered) notOffered[k] += v;
    for (auto& [k, v] : s.problems) ++problems[k];
  }
  out << fmt::format("{}  {}\n", run.label, run.path);
  out << fmt::format("   {} sessions: {} returning players, {} offline at launch, {} on low-memory devices\n",
                     run.sessions.size(), Share(returning, run.sessions.size()),
                     Share(offline, run.sessions.size()), Share(low, run.sessions.size()));
  for (auto& [k, v] : problems)
    out << fmt::format("   WARNING: {} in {} of {} sessions: those sessions are not real play\n", k, v,
                       run.sessions.size());
  // 36 is four columns of 9, so each heading is centred over its own mean and percentiles; 34 is
  // the width of the row labels.
  std::string heading = fmt::format("{:34}{:^36}   {:^36}", "", "per session", "per hour of play");
  // Centring pads on the right as well, and this cuts that trailing space.
  heading.erase(heading.find_last_not_of(' ') + 1);
  out << heading << "\n";
  out << fmt::format("{:34}{:>9}{:>9}{:>9}{:>9}   {:>9}{:>9}{:>9}{:>9}\n", "", "mean", "p10", "p50", "p90",
                     "mean", "p10", "p50", "p90");
  // Computed for all metrics in one go and read by index below, so both loops must follow
  // SimMetrics() order.
  std::vector<MetricSummary> summaries = SummarizeAll(run.sessions);
  for (size_t i = 0; i < SimMetrics().size(); ++i) {
    const MetricInfo& m = SimMetrics()[i];
    // Decided over all the runs rather than this one, so the tables of A and B can be read row
    // against row.
    if (!Shown(all, m)) continue;
    const MetricSummary& s = summaries[i];
    std::string line = fmt::format("{:34}{:>9}{:>9}{:>9}{:>9}", m.label, Num(s.perSession.mean, m.kind),
                                   Num(s.perSession.p10, m.kind), Num(s.perSession.p50, m.kind),
                                   Num(s.perSession.p90, m.kind));
    if (PerHourApplies(m))
      line += fmt::format("   {:>9}{:>9}{:>9}{:>9}", Num(s.perHour.mean, m.kind), Num(s.perHour.p10, m.kind),
                          Num(s.perHour.p50, m.kind), Num(s.perHour.p90, m.kind));
    out << line << "\n";
  }
  if (!notOffered.empty()) {
    std::string list;
    for (auto& [k, v] : notOffered) list += fmt::format("{}{} ({})", list.empty() ? "" : ", ", k, v);
    out << "   Not in the game's screens, so not done: " << list << "\n";
  }
}

void WriteComparison(std::ostream& out, const ConfigRun& a, const ConfigRun& b) {
  // One table per session, then one per hour of play. Compare returns both differences and each
  // pass uses one.
  for (bool hour : {false, true}) {
    out << fmt::format(
        "\n{} − {}, {}: the same players play both; noise is ± two standard errors of the difference\n",
        b.label, a.label, hour ? "per hour of play" : "per session");
    out << fmt::format("{:34}{:>10}{:>10}{:>10}{:>10}{:>14}\n", "", a.label, b.label,
                       fmt::format("{} − {}", b.label, a.label), "noise", "beyond noise");
    for (auto& m : SimMetrics()) {
      if (!Shown({a, b}, m)) continue;
      if (hour && !PerHourApplies(m)) continue;
      auto [perSession, perHour] = Compare(a.sessions, b.sessions, m);
      const Difference& d = hour ? perHour : perSession;
      // "n/a" stands for fewer than two pairs of sessions, which is not the same as a noise of
      // zero.
      std::string noise = d.noise ? "±" + Num(*d.noise, m.kind) : "n/a";
      std::string delta = Num(d.difference, m.kind);
      // A negative number already carries its sign.
      if (d.difference > 0) delta = "+" + delta;
      out << fmt::format("{:34}{:>10}{:>10}{:>10}{:>10}{:>14}\n", m.label, Num(d.a, m.kind), Num(d.b, m.kind),
                         delta, noise,
                         !d.noise        ? "n/a"
                         : d.beyondNoise ? "yes"
                                         : "no");
    }
  }
}

void WritePolicy(std::ostream& out, const ReportHeader& header, const ConfigRun& run) {
  out << fmt::format("\nAd policy, {}: full-screen ads at least {} s apart, from each session's own events\n",
                     run.label, header.policy.minSecondsBetweenAds);
  out << fmt::format("{:58}{:>6}{:>10}{:>10}   {:10}{}\n", "", "level", "breaches", "per hour", "", "first");
  for (auto& f : run.policy) {
    std::string line = fmt::format("{:58}{:>6}{:>10}{:>10.2f}   {:10}{}", f.label, PolicyLevelName(f.level),
                                   f.count, f.perHour, PolicyVerdict(f), PolicyExample(f));
    // Without a breach the example is empty and the padded verdict would leave spaces at the end
    // of the line.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << "\n";
  }
}

}  // namespace

// Gives the HTML page the formatting of the text report, so a figure reads the same in both.
std::string MetricText(double value, MetricKind kind) {
  return Num(value, kind);
}

// Lets the HTML page hide the same rows as the text report.
bool MetricShown(const std::vector<ConfigRun>& runs, const MetricInfo& metric) {
  return Shown(runs, metric);
}

void WriteTextReport(std::ostream& out, const ReportHeader& header, const std::vector<ConfigRun>& runs) {
  out << fmt::format("freeride simulate: {} session{} per configuration, at most {} min each, seed {}\n",
                     header.sessions, header.sessions == 1 ? "" : "s", header.minutes, header.seed);
  out << fmt::format("player model: {}\n", header.players);
  for (auto& run : runs) {
    out << "\n";
    WriteRun(out, run, runs);
  }
  // The comparison needs exactly two runs; the first is the baseline that the second is measured
  // against.
  if (runs.size() == 2) WriteComparison(out, runs[0], runs[1]);
  for (auto& run : runs) WritePolicy(out, header, run);
}

nlohmann::json ReportJson(const ReportHeader& header, const std::vector<ConfigRun>& runs) {
  auto spread = [](const Spread& s) {
    return json{{"mean", s.mean}, {"p10", s.p10}, {"p50", s.p50}, {"p90", s.p90}};
  };
  json j{{"sessions", header.sessions},
         {"minutes", header.minutes},
         {"seed", header.seed},
         {"players", header.players},
         {"policy", header.policy.ToJson()}};
  json configs = json::array();
  for (auto& run : runs) {
    json metrics = json::object();
    std::vector<MetricSummary> summaries = SummarizeAll(run.sessions);
    // Nothing is hidden here: the rows the text report drops at zero are written too, so the set
    // of keys does not change from run to run.
    for (size_t i = 0; i < SimMetrics().size(); ++i) {
      const MetricInfo& m = SimMetrics()[i];
      const MetricSummary& s = summaries[i];
      json entry{{"perSession", spread(s.perSession)}};
      // Play time and the share have no "perHour" entry at all, rather than one of zeros.
      if (PerHourApplies(m)) entry["perHour"] = spread(s.perHour);
      metrics[m.key] = entry;
    }
    json sessions = json::array();
    for (auto& s : run.sessions) {
      json one = s.ToJson();
      // Play time and the share are passed over because they are not among a session's values but
      // derived from it.
      for (auto& m : SimMetrics())  // every figure, zeros included, for whoever reads the file
        if (m.kind != MetricKind::Share && std::string_view(m.key) != kPlaySeconds &&
            !one["values"].contains(m.key))
          one["values"][m.key] = 0.0;
      sessions.push_back(std::move(one));
    }
    json policy = json::array();
    for (auto& f : run.policy) {
      // A check without a breach gets null, so a reader can tell it from a breach in session 0 at
      // second 0.
      json example = f.exampleSession ? json{{"session", *f.exampleSession}, {"seconds", f.exampleSeconds}}
                                      : json(nullptr);
      policy.push_back({{"check", f.check},
                        {"label", f.label},
                        {"level", PolicyLevelName(f.level)},
                        {"count", f.count},
                        {"perHour", f.perHour},
                        {"example", example},
                        {"breached", f.breached}});
    }
    configs.push_back({{"label", run.label},
                       {"path", run.path},
                       {"metrics", metrics},
                       {"policy", policy},
                       {"sessions", sessions}});
  }
  j["configurations"] = configs;
  // The "comparison" key exists only when there are two runs.
  if (runs.size() == 2) {
    auto diff = [](const Difference& d) {
      json e{{"a", d.a}, {"b", d.b}, {"difference", d.difference}, {"beyondNoise", d.beyondNoise}};
      // Null means that there were too few pairs to estimate the noise; a 0 would read as an exact
      // result.
      e["noise"] = d.noise ? json(*d.noise) : json(nullptr);
      return e;
    };
    json cmp = json::object();
    for (auto& m : SimMetrics()) {
      auto [perSession, perHour] = Compare(runs[0].sessions, runs[1].sessions, m);
      json entry{{"perSession", diff(perSession)}};
      if (PerHourApplies(m)) entry["perHour"] = diff(perHour);
      cmp[m.key] = entry;
    }
    j["comparison"] = cmp;
  }
  return j;
}

}  // namespace freeride

namespace freeride {

int WriteReports(const ReportHeader& header, std::vector<ConfigRun>& runs, const std::string& footer,
                 ReportFile* json, const std::string& jsonName, std::ostream& out, std::ostream& err,
                 const std::string& command) {
  // Has to come first: the text report, the JSON and the exit status below all read run.policy,
  // and so does the HTML page made from the same runs afterwards.
  for (auto& run : runs) run.policy = FindPolicyBreaches(run.sessions, header.policy);
  WriteTextReport(out, header, runs);
  out << footer;
  // Here `json` is the file to write, not the JSON type, and null means that none was asked for. A
  // failed write returns 2 before the policy is judged, so it takes precedence over a breach; the
  // text report is out by then.
  if (json && !json->Write(ReportJson(header, runs).dump(2) + "\n")) {
    err << command << ": " << jsonName << ": cannot write the report\n";
    return 2;
  }
  int status = 0;
  for (auto& run : runs)
    for (auto& f : run.policy)
      if (f.breached && f.level == PolicyLevel::Fail) {
        // Each failing check of each run gets its own message before the status is returned. The
        // example session can be read without a check because FindPolicyBreaches sets it together
        // with the first count above zero.
        err << fmt::format(
            "{}: {} breaches a check set to fail: {} ({} breach{}, the first in session {} at {:.1f} s)\n",
            command, run.label, f.label, f.count, f.count == 1 ? "" : "es", *f.exampleSession,
            f.exampleSeconds);
        status = 3;
      }
  return status;
}

}  // namespace freeride
