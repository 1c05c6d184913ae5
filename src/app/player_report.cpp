/*
 * Builds the report of what players did from the record files in devices' data directories.
 * ReadPlayerRecords parses each directory's files into one list of records, and AddDevice sorts
 * that list by time and folds it into sessions and ad placements, which add up across devices in
 * one PlayerRecords. The text and HTML writers only read that result, so reading must be finished
 * first. Broken lines are counted and left out, while a directory or file that cannot be read
 * stops the run. On the command line, AddReportCommand registers the options and DispatchReport
 * runs the report once they are parsed.
 */
#include "app/player_report.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/report_html.h"
#include "app/simulate_report.h"

namespace freeride {

using nlohmann::json;

namespace {

// The file names looked for in each data directory. The help text in AddReportCommand spells them
// out again, so change both together.
constexpr const char* kAnalytics = "analytics.jsonl";
constexpr const char* kDesign = "design-events.jsonl";
constexpr const char* kAttribution = "attribution.jsonl";
// A record line is a few hundred bytes; a longer one is not a record.
constexpr size_t kMaxLineBytes = 64 * 1024;

// "2027-01-01T00:00:05.017Z" as seconds since the epoch; none when it is not that form.
std::optional<double> ParseUtc(const std::string& text) {
  int y, mo, d, h, mi, s;
  if (text.size() < 20 || text.back() != 'Z') return std::nullopt;
  // Requires the number to fill its whole field: "1x" in a two-character field stops early and is
  // refused.
  auto number = [&](size_t at, size_t len, int* out) {
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + len, *out);
    return ec == std::errc() && end == text.data() + at + len;
  };
  if (!number(0, 4, &y) || text[4] != '-' || !number(5, 2, &mo) || text[7] != '-' || !number(8, 2, &d) ||
      text[10] != 'T' || !number(11, 2, &h) || text[13] != ':' || !number(14, 2, &mi) || text[16] != ':' ||
      !number(17, 2, &s))
    return std::nullopt;
  // 60 seconds is allowed for a leap second.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  double fraction = 0;
  if (text[19] == '.') {
    std::string digits = text.substr(20, text.size() - 21);
    // Nine digits at most, so the value fits an int.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    int whole = 0;
    // Dividing by the number of digits keeps leading zeros meaningful: ".017" is read as 17 and
    // divided by 1000.
    number(20, digits.size(), &whole);
    fraction = whole / std::pow(10.0, static_cast<double>(digits.size()));
  } else if (text.size() != 20) {
    return std::nullopt;
  }
  // Days from the civil date (proleptic Gregorian).
  y -= mo <= 2;
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  // The fraction gives the days before a month counted from March: 0 for March, 31 for April, 61
  // for May.
  int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  double days = static_cast<double>(era) * 146097 + doe - 719468;
  return days * 86400 + h * 3600 + mi * 60 + s + fraction;
}

enum class Source { Design, Attribution, Analytics };  // the order of records with the same time

struct Record {
  double time;
  Source source;
  std::string name;
  std::string format;  // attribution: the network's ad type, "AdMob" for AdMob's reports
  double revenue = 0;
};

// One line of a record file, or the reason it is not a record. Analytics user properties are records that
// are no event: an empty name.
std::optional<Record> ParseLine(const std::string& line, Source source, std::string* why) {
  // Checked before parsing, so no time is spent on building JSON from an oversized line.
  if (line.size() > kMaxLineBytes) {
    *why = "longer than a record";
    return std::nullopt;
  }
  // With exceptions off, malformed text comes back as discarded and is reported as a bad line like
  // the others.
  json j = json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *why = "not a JSON object";
    return std::nullopt;
  }
  auto time = j.find("time");
  std::optional<double> t;
  if (time != j.end() && time->is_string()) t = ParseUtc(time->get<std::string>());
  if (!t) {
    *why = "no time in UTC";
    return std::nullopt;
  }
  Record r{*t, source, "", "", 0};
  // Needs a valid time but no name. ReadFile drops such a record without counting it as bad.
  if (source == Source::Analytics && j.contains("user_property")) return r;
  auto name = j.find("name");
  if (name == j.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    *why = "no event name";
    return std::nullopt;
  }
  r.name = name->get<std::string>();
  if (source == Source::Attribution) {
    // A missing, negative or non-finite amount makes the line bad, because one such value would
    // spoil the sums per placement.
    auto revenue = j.find("revenue");
    if (revenue == j.end() || !revenue->is_number() || !std::isfinite(revenue->get<double>()) ||
        revenue->get<double>() < 0) {
      *why = "no revenue";
      return std::nullopt;
    }
    r.revenue = revenue->get<double>();
    std::string network = j.value("network", "");
    // Without a usable ad type the format stays empty, and PlacementOf lists the payment as
    // "Format not recorded"; the revenue still counts.
    const json* params = j.contains("parameters") && j["parameters"].is_object() ? &j["parameters"] : nullptr;
    if (network == "GoogleAdMob") {
      r.format = "AdMob";  // its reports name the value's type, not the ad's format
    } else if (params && params->contains("ad_type") && (*params)["ad_type"].is_string()) {
      r.format = (*params)["ad_type"].get<std::string>();
    }
  }
  return r;
}

bool ReadFile(const std::filesystem::path& path, Source source, std::vector<Record>* out,
              RecordFileStats* stats, std::string* error) {
  // Appends to out, so one device's files gather in a single list. Bad lines are only counted in
  // stats; false is returned just for a file that cannot be opened or read.
  stats->path = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path.string() + ": cannot be read";
    return false;
  }
  std::string line, why;
  while (std::getline(in, line)) {
    // Counted before the blank check, so the number in firstBad matches the line number in the
    // file.
    ++stats->lines;
    if (line.empty()) continue;  // a blank line is nothing, not a broken record
    auto r = ParseLine(line, source, &why);
    if (!r) {
      // Only the first reason is kept, as an example; later bad lines just raise the count.
      if (stats->bad++ == 0) stats->firstBad = fmt::format("line {}: {}", stats->lines, why);
      continue;
    }
    if (!r->name.empty()) out->push_back(std::move(*r));
  }
  // The loop ends the same way at the end of the file and on a read error. Without this test a
  // partly read file would pass as complete.
  if (in.bad()) {
    *error = path.string() + ": read failed";
    return false;
  }
  return true;
}

bool StartsWith(const std::string& s, std::string_view prefix) {
  return s.starts_with(prefix);
}

// The furthest step of the funnel an action shows the player got to. The records hold no scene loads, so a
// step is known from what the player did there.
FunnelStep StepOf(const std::string& action) {
  constexpr std::string_view kShown = "interstitial_shown_on_";
  // The tests run from the furthest step back, and the first match wins.
  if (action.find("_unlock_") != std::string::npos &&
      (StartsWith(action, "vehicle_") || StartsWith(action, "tyre_") || StartsWith(action, "mode_")))
    return FunnelStep::Unlock;
  // The change-car placement is matched by its full name here because it also begins with kShown,
  // which would put it under GamePlay below. The two Menu placements are tested early for the same
  // reason.
  if (StartsWith(action, "selected_car_") || StartsWith(action, "selected_tyre_") ||
      StartsWith(action, "selected_mode_") || action == "interstitial_shown_on_change_car")
    return FunnelStep::Garage;
  if (action == "interstitial_shown_on_menu_play_btn" || action == "interstitial_shown_on_setting_save_btn")
    return FunnelStep::Menu;
  // The pause panel, the ad break, the outfit screen, the garage's own placements: all in gameplay.
  if (StartsWith(action, kShown) || StartsWith(action, "selected_btn_") ||
      StartsWith(action, "unlock_btn_") || StartsWith(action, "selected item: ") ||
      action == "resume_btn_clicked" || action == "restart_btn_clicked" || action == "menu_btn_clicked")
    return FunnelStep::GamePlay;
  // An unknown action maps to the lowest step, so it never moves a session forward.
  return FunnelStep::Splash;
}

std::string PlacementOf(const Record& r, const std::string& pendingPlacement) {
  // Only interstitials use the pending placement; the other formats are grouped by format alone.
  // An ad type not listed here appears under its own name.
  if (r.format == "INTER")
    return "Interstitial: " +
           (pendingPlacement.empty() ? std::string("placement unknown") : pendingPlacement);
  if (r.format == "REWARDED") return "Rewarded video";
  if (r.format == "APPOPEN") return "App-open";
  if (r.format == "BANNER") return "Banner";
  if (r.format == "MREC") return "Medium rectangle";
  if (r.format == "AdMob") return "AdMob (format not recorded)";
  return r.format.empty() ? "Format not recorded" : r.format;
}

// One device's records, in time order, into sessions and placements.
void AddDevice(const std::string& device, std::vector<Record> records, PlayerRecords* out) {
  // With equal times, the design event sorts before the attribution record, so a placement is
  // known before its payment is matched. The stable sort keeps file order among records of the
  // same time and source.
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return a.time != b.time ? a.time < b.time : a.source < b.source;
  });
  std::string pending;  // the latest interstitial placement not yet paid for
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    // The gap is measured from the previous record of any source, not from the session's start, so
    // a session lasts as long as records keep coming. A gap of exactly the limit does not split
    // it. The first record always opens a session, which keeps devices apart in the shared list.
    if (i == 0 || r.time - records[i - 1].time > kSessionGapSeconds) {
      out->sessions.push_back({device, r.time, r.time, 0, 0, FunnelStep::Splash});
      // A placement shown in one session must not be credited with a payment from the next.
      pending.clear();
    }
    // Taken after the push_back above, which may move the sessions in memory.
    PlayerSession& s = out->sessions.back();
    s.end = r.time;
    switch (r.source) {
      case Source::Design: {
        ++s.actions;
        // Keeps the furthest step, so going back to an earlier screen does not lower it.
        s.reached = std::max(s.reached, StepOf(r.name));
        constexpr std::string_view kShown = "interstitial_shown_on_";
        // Keeps the part after the prefix: "interstitial_shown_on_change_car" becomes
        // "change_car". A newer event replaces one that was never paid for.
        if (StartsWith(r.name, kShown)) pending = r.name.substr(kShown.size());
        break;
      }
      case Source::Analytics:
        ++s.analytics;
        break;
      case Source::Attribution: {
        // The map is shared by all devices, so figures for the same placement add up across them.
        PlacementFigures& p = out->placements[PlacementOf(r, pending)];
        ++p.impressions;
        p.revenue += r.revenue;
        // One event accounts for one payment. A second INTER payment without a new event is
        // counted under "placement unknown".
        if (r.format == "INTER") pending.clear();
        break;
      }
    }
  }
}

// Counts are cumulative: a session that reached Garage adds one to Splash, Menu, GamePlay and
// Garage, so no step can exceed the one before it and the first equals the number of sessions.
// This relies on the steps being numbered from 0 in funnel order.
std::vector<int> FunnelCounts(const PlayerRecords& records) {
  std::vector<int> counts(kFunnelSteps, 0);
  for (auto& s : records.sessions)
    for (int step = 0; step <= static_cast<int>(s.reached); ++step) ++counts[static_cast<size_t>(step)];
  return counts;
}

// An empty total gives "0%" instead of dividing by zero.
std::string Percent(int n, size_t of) {
  return of ? fmt::format("{:.0f}%", 100.0 * n / static_cast<double>(of)) : "0%";
}

// ---- the page's sections

void RecordsSection(HtmlPage& page, const PlayerRecords& records) {
  page.Paragraph(
      fmt::format("{} device{}, {} session{} (records more than {} min apart start a new session).",
                  records.devices.size(), records.devices.size() == 1 ? "" : "s", records.sessions.size(),
                  records.sessions.size() == 1 ? "" : "s", kSessionGapSeconds / 60));
  HtmlTable t({"Record file", "Lines", "Bad lines", "First bad line"});
  for (auto& f : records.files)
    t.Add({f.path.string(), std::to_string(f.lines), std::to_string(f.bad), f.firstBad}, f.bad ? "warn" : "");
  page.Table(t);
}

void EventsSection(HtmlPage& page, const PlayerRecords& records) {
  page.Section("Events per session", "Player actions (design events) and analytics events, per session.");
  // The highest count in either series, so that both share one set of bins.
  int top = 0;
  for (auto& s : records.sessions) top = std::max({top, s.actions, s.analytics});
  constexpr int kMaxBins = 15;
  // Rounds (top + 1) / 15 up, which keeps the chart to 15 bins at most. A top of 14 gives width 1
  // and 15 bins; 15 gives width 2 and 8 bins; 100 gives width 7 and 15 bins, the last labelled
  // 98–104.
  int width = std::max(1, (top + kMaxBins) / kMaxBins);
  int bins = top / width + 1;
  std::vector<std::string> labels;
  for (int b = 0; b < bins; ++b)
    labels.push_back(width == 1 ? std::to_string(b) : fmt::format("{}–{}", b * width, (b + 1) * width - 1));
  BarSeries actions{"Player actions", std::vector<double>(static_cast<size_t>(bins), 0), {}};
  BarSeries analytics{"Analytics events", std::vector<double>(static_cast<size_t>(bins), 0), {}};
  for (auto& s : records.sessions) {
    // No count exceeds top, so the index stays below bins. Each session adds one to each series,
    // including sessions with no events of that kind, which fall in the first bin.
    actions.values[static_cast<size_t>(s.actions / width)] += 1;
    analytics.values[static_cast<size_t>(s.analytics / width)] += 1;
  }
  HtmlTable t({"Events in a session", "Sessions (player actions)", "Sessions (analytics events)"});
  for (size_t b = 0; b < labels.size(); ++b)
    t.Add({labels[b], fmt::format("{:.0f}", actions.values[b]), fmt::format("{:.0f}", analytics.values[b])});
  json chart = BarChart("Sessions by number of events", labels, {actions, analytics}, "sessions");
  chart["options"]["scales"]["x"]["title"] = {{"display", true}, {"text", "events in the session"}};
  WholeNumberTicks(chart, "y");
  page.Chart(chart, t);
}

void FunnelSection(HtmlPage& page, const PlayerRecords& records) {
  page.Section(
      "Funnel",
      "Sessions that got at least this far. The records hold no scene loads, so a step counts when the "
      "player did something there (a placement's event, a pause-panel button, a selection); a visit "
      "with nothing done is not seen.");
  // The same counts feed the chart and the table here and the funnel line in WritePlayerText, so
  // the page and the text agree.
  std::vector<int> counts = FunnelCounts(records);
  std::vector<std::string> labels;
  BarSeries sessions{"Sessions", {}, {}};
  HtmlTable t({"Step", "Sessions", "Of all sessions", "Of the step before"});
  for (int step = 0; step < kFunnelSteps; ++step) {
    labels.push_back(FunnelStepName(static_cast<FunnelStep>(step)));
    int n = counts[static_cast<size_t>(step)];
    sessions.values.push_back(n);
    // With counts 10, 8 and 6, the third row shows 60% of all sessions and 75% of the step before.
    // The first row has no step before it.
    t.Add({labels.back(), std::to_string(n), Percent(n, records.sessions.size()),
           step == 0 ? "" : Percent(n, static_cast<size_t>(counts[static_cast<size_t>(step - 1)]))});
  }
  json chart = BarChart("Splash → menu → gameplay → garage → unlock", labels, {sessions}, "sessions");
  WholeNumberTicks(chart, "y");
  page.Chart(chart, t);
}

void PlacementsSection(HtmlPage& page, const PlayerRecords& records) {
  page.Section(
      "Ads by placement",
      "Paid impressions (the attribution service's revenue reports) and their revenue. An interstitial's "
      "placement is the one whose event came last before it was paid for.");
  std::vector<std::string> labels;
  BarSeries impressions{"Impressions", {}, {}}, revenue{"Revenue (USD)", {}, {}};
  HtmlTable counts({"Placement", "Impressions", "Per session"}),
      usdTable({"Placement", "Revenue (USD)", "Per session"});
  // At least 1, so the per-session figures never divide by zero.
  double n = static_cast<double>(std::max<size_t>(1, records.sessions.size()));
  // Labels, both series and both tables are filled in one pass, so the bars and rows stay in the
  // same order.
  for (auto& [name, p] : records.placements) {
    labels.push_back(name);
    impressions.values.push_back(p.impressions);
    revenue.values.push_back(p.revenue);
    counts.Add({name, std::to_string(p.impressions), fmt::format("{:.2f}", p.impressions / n)});
    usdTable.Add({name, MetricText(p.revenue, MetricKind::Usd), MetricText(p.revenue / n, MetricKind::Usd)});
  }
  // Grows with the number of bars: five placements give 120 + 26 * 5 = 250.
  int height = 120 + 26 * static_cast<int>(labels.size());
  json count = BarChart("Paid impressions by placement", labels, {impressions}, "impressions");
  count["options"]["indexAxis"] = "y";
  // Horizontal bars put the values on the x axis. This assignment replaces the whole scales
  // object, so WholeNumberTicks has to come after it or its setting would be lost.
  count["options"]["scales"] = {{"x", {{"beginAtZero", true}}}};
  WholeNumberTicks(count, "x");
  page.Chart(count, counts, height);
  json usd = BarChart("Revenue by placement", labels, {revenue}, "USD");
  // The second series colour sets the revenue bars apart from the impressions chart. Amounts may
  // be fractions, so this chart gets no whole-number ticks.
  usd["data"]["datasets"][0]["backgroundColor"] = kSeriesColours[1];
  usd["options"]["indexAxis"] = "y";
  usd["options"]["scales"] = {
      {"x", {{"beginAtZero", true}, {"title", {{"display", true}, {"text", "USD"}}}}}};
  page.Chart(usd, usdTable, height);
}

}  // namespace

const char* FunnelStepName(FunnelStep step) {
  switch (step) {
    case FunnelStep::Splash:
      return "Splash";
    case FunnelStep::Menu:
      return "Menu";
    case FunnelStep::GamePlay:
      return "GamePlay";
    case FunnelStep::Garage:
      return "Garage";
    case FunnelStep::Unlock:
      return "Unlock";
  }
  // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
  // when a new step is not handled.
  return "";
}

bool ReadPlayerRecords(const std::vector<std::filesystem::path>& dirs, PlayerRecords* records,
                       std::string* error) {
  for (auto& dir : dirs) {
    // The error_code overloads report failure by their result instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
      *error =
          dir.string() + (std::filesystem::exists(dir, ec) ? ": not a directory" : ": no such directory");
      return false;
    }
    // Counted before its files are looked for, so a directory without record files is still a
    // device, with no sessions. On failure, records keeps what was read so far and should not be
    // used.
    records->devices.push_back(dir);
    std::vector<Record> device;
    for (auto [name, source] :
         {std::pair{kDesign, Source::Design}, std::pair{kAttribution, Source::Attribution},
          std::pair{kAnalytics, Source::Analytics}}) {
      std::filesystem::path file = dir / name;
      if (!std::filesystem::exists(file, ec)) continue;  // a device that never sent to that service
      RecordFileStats stats;
      if (!ReadFile(file, source, &device, &stats, error)) return false;
      records->files.push_back(std::move(stats));
    }
    // Called once per directory with the records of its files together, because sessions and
    // placements depend on their combined time order.
    AddDevice(dir.string(), std::move(device), records);
  }
  return true;
}

void WritePlayerText(std::ostream& out, const PlayerRecords& records) {
  out << fmt::format("freeride report: {} device{}, {} session{}\n", records.devices.size(),
                     records.devices.size() == 1 ? "" : "s", records.sessions.size(),
                     records.sessions.size() == 1 ? "" : "s");
  for (auto& f : records.files) {
    out << fmt::format("  {}: {} line{}", f.path.string(), f.lines, f.lines == 1 ? "" : "s");
    if (f.bad) out << fmt::format(", {} bad (first: {})", f.bad, f.firstBad);
    out << "\n";
  }
  std::vector<int> counts = FunnelCounts(records);
  out << "funnel:";
  // Prints for example "funnel: Splash 10 → Menu 8", with an arrow before each step but the first.
  for (int step = 0; step < kFunnelSteps; ++step)
    out << fmt::format("{} {} {}", step ? " →" : "", FunnelStepName(static_cast<FunnelStep>(step)),
                       counts[static_cast<size_t>(step)]);
  out << "\n";
  std::vector<double> actions;
  for (auto& s : records.sessions) actions.push_back(s.actions);
  out << fmt::format("player actions per session: p10 {:.0f}, p50 {:.0f}, p90 {:.0f}\n",
                     Percentile(actions, 0.1), Percentile(actions, 0.5), Percentile(actions, 0.9));
  // The name column is 40 wide here; the rows below use two spaces and 38, so the figures line up
  // under their headings.
  if (!records.placements.empty())
    out << fmt::format("{:40}{:>12}{:>14}\n", "ads by placement", "impressions", "USD");
  for (auto& [name, p] : records.placements)
    out << fmt::format("  {:38}{:>12}{:>14}\n", name, p.impressions, MetricText(p.revenue, MetricKind::Usd));
}

std::string PlayerReportHtml(const PlayerRecords& records) {
  HtmlPage page("What players did");
  RecordsSection(page, records);
  EventsSection(page, records);
  FunnelSection(page, records);
  PlacementsSection(page, records);
  return page.Html();
}

// Returns 0 on success, even when bad lines were left out, and 2 on failure. The text is written
// last, so a failed run prints no report to out.
int RunPlayerReport(const ReportCommand& c, std::ostream& out, std::ostream& err) {
  auto bad = [&](const std::string& why) {
    err << "freeride report: " << why << "\n";
    return 2;
  };
  PlayerRecords records;
  std::string why;
  if (!ReadPlayerRecords(c.dirs, &records, &why)) return bad(why);
  // Warnings go to err, which keeps the report on out free of them.
  for (auto& f : records.files)
    if (f.bad)
      err << fmt::format("warning: {}: {} bad line{} left out (first: {})\n", f.path.string(), f.bad,
                         f.bad == 1 ? "" : "s", f.firstBad);
  if (!c.html.empty()) {
    // Refuses to overwrite the input. The comparison is by file identity, so another spelling of
    // the path or a link is caught too; a page that does not exist yet matches nothing.
    for (auto& f : records.files) {
      std::error_code ec;
      if (std::filesystem::equivalent(c.html, f.path, ec)) return bad(c.html.string() + ": is a record file");
    }
    // Written beside its place and moved there, so a failed write never leaves half a page.
    std::filesystem::path part = c.html;
    part += ".part";
    {
      std::ofstream page(part, std::ios::binary | std::ios::trunc);
      page << PlayerReportHtml(records);
      // Closed explicitly so that the last flush happens before the check; an error such as a full
      // disk would otherwise show up only in the destructor, where it is lost.
      page.close();
      if (!page) {
        std::error_code ec;
        std::filesystem::remove(part, ec);
        return bad(c.html.string() + ": cannot write the page");
      }
    }
    std::error_code ec;
    // The part file sits in the target's directory, since a rename does not work across
    // filesystems. It replaces an existing page.
    std::filesystem::rename(part, c.html, ec);
    if (ec) {
      std::filesystem::remove(part, ec);
      return bad(c.html.string() + ": cannot write the page: " + ec.message());
    }
  }
  WritePlayerText(out, records);
  return 0;
}

void AddReportCommand(CLI::App& app, ReportCommand& c) {
  // The options write straight into c, so c must still exist when the command line is parsed. The
  // stored subcommand pointer is what DispatchReport tests afterwards.
  c.report =
      app.add_subcommand("report", "what players did, from the record files in devices' data directories");
  c.report
      ->add_option("DATA_DIR", c.dirs,
                   "data directories (analytics.jsonl, design-events.jsonl, attribution.jsonl)")
      ->required();
  c.report->add_option("--html", c.html,
                       "also write the report as a page of charts to FILE (opens from disk)");
}

std::optional<int> DispatchReport(ReportCommand& c) {
  // The subcommand converts to true only once it has been parsed. An empty result tells the caller
  // that report was not the chosen command, as distinct from exit code 0.
  if (!c.report || !*c.report) return std::nullopt;
  return RunPlayerReport(c, std::cout, std::cerr);
}

}  // namespace freeride
