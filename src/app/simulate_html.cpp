/*
 * Builds one HTML page from the results of a run: a summary, the policy checks, charts of the
 * figures, the spread of revenue, a timeline and, with two configurations, their difference.
 * SimulateHtml at the bottom calls one section function after another, and they append to the same
 * HtmlPage, so the order of the calls is the order on the page. The numbers come from the
 * functions behind the text report (Summarize, MeanNoise, Compare, MetricText), which keeps the
 * two in agreement; ChartValue only rescales them for an axis. The policy section reads run.policy
 * as it stands, so FindPolicyBreaches must have filled it first, as WriteReports does.
 */
#include "app/simulate_html.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/report_html.h"

namespace freeride {

using nlohmann::json;

namespace {

// Scans the static list, so the returned reference stays valid for the rest of the program. The
// keys come from the literals in FiguresSection; a misspelt one throws and no page is built.
const MetricInfo& Metric(std::string_view key) {
  for (auto& m : SimMetrics())
    if (key == m.key) return m;
  throw std::logic_error("no metric " + std::string(key));
}

// A metric's label without the text report's indent; a row under another keeps its parent's name too
// ("Interstitials: menu") where it stands alone.
std::string Label(const MetricInfo& m, bool withParent = false) {
  // The parent is found by position: the last label without leading spaces at or before m. The
  // walk stops by address, so m must be an element of SimMetrics() itself; with a copy it would
  // run to the end and name the last unindented label as the parent.
  std::string parent;
  for (auto& other : SimMetrics()) {
    if (other.label[0] != ' ') parent = other.label;
    if (&other == &m) break;
  }
  std::string label = m.label;
  size_t start = label.find_first_not_of(' ');
  // An unindented row is its own parent, so its label is returned alone even with withParent.
  if (start == 0) return label;
  label.erase(0, start);
  return withParent ? parent + ": " + label : label;
}

// A figure in a chart's unit: minutes for seconds, percent for shares (the tables keep the text report's).
double ChartValue(double v, MetricKind kind) {
  // 90 s becomes 1.5 and a share of 0.25 becomes 25; counts and dollars pass through unchanged.
  if (kind == MetricKind::Seconds) return v / 60;
  if (kind == MetricKind::Share) return v * 100;
  return v;
}

double SessionValue(const SessionResult& s, const std::string& key) {
  // A figure the session does not hold reads as 0, so a session that earned nothing still counts
  // in the median and in the histogram.
  auto it = s.values.find(key);
  return it == s.values.end() ? 0 : it->second;
}

// ---- sections

void SummarySection(HtmlPage& page, const ReportHeader& header, const std::vector<ConfigRun>& runs) {
  page.Paragraph(fmt::format("{} session{} per configuration, at most {} min each, seed {}; player model {}.",
                             header.sessions, header.sessions == 1 ? "" : "s", header.minutes, header.seed,
                             header.players));
  HtmlTable t{{"Configuration", "File", "Sessions", "Returning players", "Offline at launch", "Low memory",
               "Warnings"}};
  for (auto& run : runs) {
    int returning = 0, offline = 0, low = 0;
    std::map<std::string, int> problems;
    for (auto& s : run.sessions) {
      returning += s.returning;
      offline += s.offlineAtLaunch;
      low += s.lowMemory;
      // Counts the sessions that had the problem, whatever v holds, because the text below reads
      // "in N sessions".
      for (auto& [k, v] : s.problems) ++problems[k];
    }
    // A run without sessions gives "0%" instead of a division by zero; 1 of 3 gives "33%".
    auto share = [&](int n) {
      return run.sessions.empty() ? "0%" : fmt::format("{:.0f}%", 100.0 * n / run.sessions.size());
    };
    std::string warnings;
    for (auto& [k, v] : problems)
      warnings += fmt::format("{}{} in {} sessions", warnings.empty() ? "" : "; ", k, v);
    t.Add({run.label, run.path, std::to_string(run.sessions.size()), share(returning), share(offline),
           share(low), warnings},
          warnings.empty() ? "" : "warn");
  }
  page.Table(t);
}

// Each check of each configuration with its count, rate, first breach, level and verdict; a breach of a
// check set to fail is the row that stands out. The chart only when something was breached: bars of zeros
// say nothing the table does not.
void PolicySection(HtmlPage& page, const ReportHeader& header, const std::vector<ConfigRun>& runs) {
  page.Section(
      "Policy checks",
      fmt::format("What the ad networks' policies forbid or warn against, counted from each session's "
                  "own events; full-screen ads at least {} s apart. A breached check set to fail "
                  "fails the run (exit status 3).",
                  header.policy.minSecondsBetweenAds));
  HtmlTable t{{"Configuration", "Check", "Level", "Breaches", "Per hour", "Result", "First breach"}};
  std::vector<std::string> labels;
  std::vector<BarSeries> series;
  bool any = false;
  for (auto& run : runs) {
    // The reference is used only until the next run is added: growing the vector may move its
    // elements and leave it dangling.
    BarSeries& s = series.emplace_back(BarSeries{run.label, {}, {}});
    for (auto& f : run.policy) {
      // The labels are taken from the first run alone while every run adds its own values, so the
      // runs must list the same checks in the same order. FindPolicyBreaches ensures this with one
      // finding per check in PolicyChecks() order.
      if (&run == &runs.front()) labels.push_back(f.label);
      s.values.push_back(f.perHour);
      any = any || f.breached;
      // The last argument marks the row by its level, so a breach that does not fail the run is
      // still set apart from a row without one.
      t.Add({run.label, f.label, PolicyLevelName(f.level), std::to_string(f.count),
             fmt::format("{:.2f}", f.perHour), PolicyVerdict(f), PolicyExample(f)},
            !f.breached                    ? ""
            : f.level == PolicyLevel::Fail ? "fail"
                                           : "warn");
    }
  }
  if (!any) {
    page.Paragraph("No check was breached.");
    page.Table(t);
    return;
  }
  json chart = BarChart("Policy breaches per hour of play, by check", labels, series, "per hour");
  // Bars across, the checks' names down the side: the value axis is x.
  chart["options"]["indexAxis"] = "y";
  // The copy has to come before the erase, which removes the only settings the value axis has.
  chart["options"]["scales"]["x"] = chart["options"]["scales"]["y"];
  chart["options"]["scales"].erase("y");
  // The size grows with the number of bars, one per check and run: 10 checks in two runs give 120
  // + 30 * 20 = 720.
  page.Chart(chart, t, 120 + 30 * static_cast<int>(labels.size() * runs.size()));
}

// One group of bars in a FigureChart: a key of SimMetrics() and whether to show its rate per hour
// or its mean per session. perHour must stay false for play time and for shares, as Summarize
// leaves their hourly spread unfilled.
struct Figure {
  const char* key;
  bool perHour;
};

// One chart of a few figures, A and B side by side, each bar's whisker ± two standard errors of its mean.
void FigureChart(HtmlPage& page, const std::vector<ConfigRun>& runs, const std::string& title,
                 const std::string& axis, const std::vector<Figure>& figures) {
  // Figures of both sorts in one chart need the unit in each label. The app-open chart lists one
  // key twice and so gets "App-open ads per session" and "App-open ads per hour".
  bool mixed =
      std::any_of(figures.begin(), figures.end(), [&](auto& f) { return f.perHour != figures[0].perHour; });
  std::vector<std::string> labels;
  std::vector<BarSeries> series;
  for (auto& run : runs) series.push_back({run.label, {}, {}});
  HtmlTable t{{"Figure"}};
  for (auto& run : runs)
    for (const char* c : {"mean", "± noise", "p10", "p50", "p90"})
      t.columns.push_back(fmt::format("{} {}", run.label, c));
  for (auto& f : figures) {
    const MetricInfo& m = Metric(f.key);
    // The decision looks at all runs together, so a figure is dropped for A and B alike and the
    // series stay in step with the labels.
    if (!MetricShown(runs, m)) continue;
    std::string label = Label(m);
    if (mixed) label += f.perHour ? " per hour" : " per session";
    labels.push_back(label);
    std::vector<std::string> row{label};
    // Each run appends its cells in the order of the headers above: mean, noise, p10, p50, p90.
    // With two runs a row has 1 + 2 * 5 = 11 cells.
    for (size_t r = 0; r < runs.size(); ++r) {
      MetricSummary s = Summarize(runs[r].sessions, m);
      const Spread& sp = f.perHour ? s.perHour : s.perSession;
      auto noise = MeanNoise(runs[r].sessions, m, f.perHour);
      series[r].values.push_back(ChartValue(sp.mean, m.kind));
      // With fewer than two sessions there is no noise. The chart still needs an entry to keep the
      // positions aligned, so it gets a whisker of 0, while the table says "n/a".
      series[r].noise.push_back(noise ? ChartValue(*noise, m.kind) : 0);
      // The table takes the raw value because MetricText converts to minutes and percent itself;
      // passing it a ChartValue would divide seconds by 60 twice.
      for (double v : {sp.mean}) row.push_back(MetricText(v, m.kind));
      row.push_back(noise ? "±" + MetricText(*noise, m.kind) : "n/a");
      for (double v : {sp.p10, sp.p50, sp.p90}) row.push_back(MetricText(v, m.kind));
    }
    t.Add(std::move(row));
  }
  page.Chart(BarChart(title, labels, series, axis), t);
}

void FiguresSection(HtmlPage& page, const std::vector<ConfigRun>& runs) {
  page.Section("Figures",
               runs.size() == 2
                   ? "A and B, the same players; the whiskers are ± two standard errors of each mean."
                   : "The whiskers are ± two standard errors of each mean.");
  // The "other" placement disappears from the chart when no session of any run had one; the
  // remaining placements stay even at zero.
  FigureChart(page, runs, "Interstitials by placement, per hour of play", "per hour",
              {{"interstitials.menu", true},
               {"interstitials.pause", true},
               {"interstitials.in_game", true},
               {"interstitials.ad_break", true},
               {"interstitials.other", true}});
  FigureChart(page, runs, "Rewarded videos and unlocks, per session", "per session",
              {{"rewarded.shown", false},
               {"rewarded.watched", false},
               {"items_unlocked", false},
               {"rewarded_interstitials", false}});
  FigureChart(page, runs, "App-open ads", "ads", {{"app_open", false}, {"app_open", true}});
  // The axis says minutes although the keys are in seconds, since ChartValue divides this kind by
  // 60.
  FigureChart(page, runs, "Banner time, per session", "minutes",
              {{"banner_seconds", false}, {"mrec_seconds", false}});
  FigureChart(page, runs, "Rate-us prompts and store reviews, per session", "per session",
              {{"rate_us.prompts", false}, {"reviews", false}});
  // Both revenue charts use the same keys and differ only in the flag, so neither chart is mixed
  // and the title alone carries the unit.
  auto revenue = [](bool perHour) {
    std::vector<Figure> figures;
    for (const char* key :
         {"revenue", "revenue.interstitial", "revenue.rewarded", "revenue.rewarded-interstitial",
          "revenue.app-open", "revenue.banner", "revenue.mrec", "revenue.unknown"})
      figures.push_back({key, perHour});
    return figures;
  };
  FigureChart(page, runs, "Revenue per session, by format", "USD", revenue(false));
  FigureChart(page, runs, "Revenue per hour of play, by format", "USD per hour", revenue(true));
}

void DistributionSection(HtmlPage& page, const std::vector<ConfigRun>& runs) {
  page.Section("Revenue per session", "How many sessions earned how much: the spread behind the means.");
  constexpr int kBins = 12;
  // The highest revenue is taken over all runs, so A and B share the same bins and their bars can
  // be compared directly. A top of 0.06 gives 12 bins of 0.005, and a session of 0.012 lands in
  // bin 2, labelled 0.0100–0.0150.
  double top = 0;
  for (auto& run : runs)
    for (auto& s : run.sessions) top = std::max(top, SessionValue(s, "revenue"));
  // When nothing was earned, a single bin of width 1 takes every session; a width of 0 would make
  // the division below meaningless.
  double width = top > 0 ? top / kBins : 1;
  int bins = top > 0 ? kBins : 1;
  std::vector<std::string> labels;
  for (int b = 0; b < bins; ++b) labels.push_back(fmt::format("{:.4f}–{:.4f}", b * width, (b + 1) * width));
  std::vector<BarSeries> series;
  for (auto& run : runs) {
    BarSeries s{run.label, std::vector<double>(static_cast<size_t>(bins), 0), {}};
    for (auto& r : run.sessions) {
      // The session that earned exactly the top divides to 12, one past the last bin, so it is
      // pulled back into bin 11.
      int b = std::min(bins - 1, static_cast<int>(SessionValue(r, "revenue") / width));
      s.values[static_cast<size_t>(b)] += 1;
    }
    series.push_back(std::move(s));
  }
  HtmlTable t{{"Revenue (USD)"}};
  for (auto& run : runs) t.columns.push_back(run.label + " sessions");
  for (size_t b = 0; b < labels.size(); ++b) {
    std::vector<std::string> row{labels[b]};
    for (auto& s : series) row.push_back(fmt::format("{:.0f}", s.values[b]));
    t.Add(std::move(row));
  }
  json chart = BarChart("Sessions by revenue", labels, series, "sessions");
  chart["options"]["scales"]["x"]["title"] = {{"display", true}, {"text", "revenue per session, USD"}};
  WholeNumberTicks(chart, "y");
  page.Chart(chart, t);
}

// The rows of the timeline: the figures that count events, in the order a session meets them.
const std::vector<std::pair<const char*, const char*>>& TimelineRows() {
  // Events whose key is not listed here are left out of the timeline. The names double as the
  // categories of the y axis, so they must differ from one another.
  static const std::vector<std::pair<const char*, const char*>> rows{
      {"app_open", "App-open ad"},
      {"interstitials.menu", "Interstitial: menu"},
      {"interstitials.pause", "Interstitial: pause"},
      {"interstitials.in_game", "Interstitial: in-game"},
      {"interstitials.ad_break", "Interstitial: ad break"},
      {"interstitials.other", "Interstitial: other"},
      {"rewarded.shown", "Rewarded video shown"},
      {"rewarded.watched", "Reward earned"},
      {"items_unlocked", "Item unlocked"},
      {"rewarded_interstitials", "Rewarded interstitial"},
      {"rate_us.prompts", "Rate-us prompt"},
      {"reviews", "Store review"},
      {"revenue", "Revenue"},
  };
  return rows;
}

void TimelineSection(HtmlPage& page, const std::vector<ConfigRun>& runs,
                     const std::vector<SessionResult>& medians) {
  page.Section("A median session",
               "The session whose revenue is nearest the median, event by event, in minutes of play.");
  // all_of is true for an empty list, so a call without any medians ends here too.
  if (std::all_of(medians.begin(), medians.end(), [](auto& s) { return s.timeline.empty(); })) {
    // Figures merged from elsewhere come without a session played again here.
    page.Paragraph("No session was played again for its timeline.");
    return;
  }
  std::map<std::string, std::string> rowName;
  json labels = json::array();
  for (auto& [key, name] : TimelineRows()) {
    rowName[key] = name;
    labels.push_back(name);
  }
  json datasets = json::array();
  HtmlTable t{{"Time of play", "Configuration", "Event", "Revenue (USD)"}};
  // medians may be shorter than runs; entry r belongs to run r, which is how label, colour and
  // point shape are matched.
  for (size_t r = 0; r < runs.size() && r < medians.size(); ++r) {
    const SessionResult& s = medians[r];
    if (s.timeline.empty()) continue;
    json points = json::array();
    for (auto& e : s.timeline) {
      auto it = rowName.find(e.key);
      if (it == rowName.end()) continue;
      // The y value is the row's name, not a number, and must equal an entry of `labels`; both are
      // filled from TimelineRows().
      points.push_back({{"x", e.seconds / 60}, {"y", it->second}});
      // The table drops fractions of a second: 125.7 s is listed as 2:05, while the chart keeps
      // the exact position.
      int whole = static_cast<int>(e.seconds);
      t.Add({fmt::format("{}:{:02}", whole / 60, whole % 60), runs[r].label, it->second,
             e.key == "revenue" ? MetricText(e.value, MetricKind::Usd) : ""});
    }
    datasets.push_back({{"label", fmt::format("{}: session {} ({:.1f} min of play)", runs[r].label, s.index,
                                              s.playSeconds / 60)},
                        {"data", points},
                        {"backgroundColor", kSeriesColours[r % 2]},
                        {"pointRadius", 5},
                        {"pointStyle", r == 0 ? "circle" : "rectRot"}});
  }
  // The y axis is given every row name, so a row keeps its place even when neither session had
  // such an event.
  json chart{
      {"type", "scatter"},
      {"data", {{"datasets", datasets}}},
      {"options",
       {{"plugins",
         {{"title", {{"display", true}, {"text", "Ad events of a median session"}}},
          {"legend", {{"position", "bottom"}}}}},
        {"scales",
         {{"x",
           {{"type", "linear"}, {"min", 0}, {"title", {{"display", true}, {"text", "minutes of play"}}}}},
          {"y", {{"type", "category"}, {"labels", labels}, {"offset", true}}}}}}}};
  page.Chart(chart, t);
}

void ComparisonSection(HtmlPage& page, const ConfigRun& a, const ConfigRun& b) {
  page.Section(
      fmt::format("{} − {}", b.label, a.label),
      "The same players play both. Noise is ± two standard errors of the difference; a difference "
      "larger than that is beyond noise (a coloured bar, a marked row; grey bars are within the noise).");
  std::vector<std::string> labels;
  BarSeries change{fmt::format("{} − {}, % of {} (per session)", b.label, a.label, a.label), {}, {}};
  json colours = json::array();
  // Two passes over the metrics: the first gives the chart and the table per session, the second a
  // table per hour. Compare computes both differences at once and each pass picks its own.
  for (bool hour : {false, true}) {
    HtmlTable t{{hour ? "Per hour of play" : "Per session", a.label, b.label,
                 fmt::format("{} − {}", b.label, a.label), "noise", "beyond noise"}};
    for (auto& m : SimMetrics()) {
      if (hour && !PerHourApplies(m)) continue;
      if (!MetricShown({a, b}, m)) continue;
      auto [perSession, perHour] = Compare(a.sessions, b.sessions, m);
      const Difference& d = hour ? perHour : perSession;
      std::string delta = MetricText(d.difference, m.kind);
      // A negative number brings its own minus sign, so only a rise needs a sign added.
      if (d.difference > 0) delta = "+" + delta;
      t.Add({Label(m, true), MetricText(d.a, m.kind), MetricText(d.b, m.kind), delta,
             d.noise ? "±" + MetricText(*d.noise, m.kind) : "n/a",
             !d.noise        ? "n/a"
             : d.beyondNoise ? "yes"
                             : "no"},
            d.beyondNoise ? "beyond" : "");
      // A change from zero has no percentage, so a metric that A never had appears in the table
      // but not in the chart.
      if (!hour && d.a != 0) {
        labels.push_back(Label(m, true));
        // Dividing by the absolute value keeps the sign of the change. With A at 2, B at 3 and a
        // noise of 0.4, the bar is +50 and its whisker 20.
        change.values.push_back(100 * d.difference / std::abs(d.a));
        change.noise.push_back(d.noise ? 100 * *d.noise / std::abs(d.a) : 0);
        // Pushed together with the label, so that colour i belongs to bar i when the array is set
        // on the dataset.
        colours.push_back(d.beyondNoise ? kSeriesColours[1] : "#b4bac4");
      }
    }
    if (!hour) {
      json chart = BarChart(fmt::format("{} − {} per session, as a share of {}", b.label, a.label, a.label),
                            labels, {change}, "% of A");
      chart["data"]["datasets"][0]["backgroundColor"] = colours;
      chart["options"]["indexAxis"] = "y";
      // The value axis reaches every whisker's ends.
      double lo = 0, hi = 0;
      // Starting from 0 keeps the zero line on the axis. A bar of -10 with a whisker of 15
      // stretches it from -25 to 5.
      for (size_t i = 0; i < change.values.size(); ++i) {
        lo = std::min(lo, change.values[i] - change.noise[i]);
        hi = std::max(hi, change.values[i] + change.noise[i]);
      }
      // Replaces the whole object, so the value axis BarChart had set up on y is gone and the
      // labels take that side.
      chart["options"]["scales"] = {{"x",
                                     {{"suggestedMin", lo},
                                      {"suggestedMax", hi},
                                      {"title", {{"display", true}, {"text", "% of " + a.label}}}}}};
      // There is a single series and its bars differ in colour, so a legend entry could not
      // describe them.
      chart["options"]["plugins"]["legend"]["display"] = false;
      page.Chart(chart, t, 120 + 22 * static_cast<int>(labels.size()));
    } else {
      page.Table(t);
    }
  }
}

}  // namespace

// Returns the session's own index, not its position in the vector. The median is interpolated and
// may match no session: revenues of 1, 2, 4 and 10 have the median 3, from which 2 and 4 are
// equally far, and the lower index wins.
int MedianSessionIndex(const ConfigRun& run) {
  if (run.sessions.empty()) return -1;
  std::vector<double> revenue;
  for (auto& s : run.sessions) revenue.push_back(SessionValue(s, "revenue"));
  double median = Percentile(revenue, 0.5);
  const SessionResult* best = nullptr;
  for (auto& s : run.sessions) {
    double gap = std::abs(SessionValue(s, "revenue") - median);
    // Breaking ties by index makes the choice independent of the order in which the sessions are
    // stored.
    if (!best || gap < std::abs(SessionValue(*best, "revenue") - median) ||
        (gap == std::abs(SessionValue(*best, "revenue") - median) && s.index < best->index))
      best = &s;
  }
  return best->index;
}

// The page is its sections in order, each a function of its own (XxxSection above) that adds a heading,
// charts and tables to the page; a new section is one more function called here.
std::string SimulateHtml(const ReportHeader& header, const std::vector<ConfigRun>& runs,
                         const std::vector<SessionResult>& medians) {
  HtmlPage page(runs.size() == 2 ? "What B does to players, against A"
                                 : "What the configuration does to players");
  SummarySection(page, header, runs);
  PolicySection(page, header, runs);
  FiguresSection(page, runs);
  DistributionSection(page, runs);
  TimelineSection(page, runs, medians);
  if (runs.size() == 2) ComparisonSection(page, runs[0], runs[1]);
  return page.Html();
}

}  // namespace freeride
