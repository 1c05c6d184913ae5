/*
 * Turns the sessions one process played into a shard JSON file, and joins such files back into a
 * whole run for reporting. ShardFile writes the run's settings beside the sessions. On the way
 * back each file is parsed and checked alone, on worker threads; MergeShardFiles then compares the
 * files with each other and puts the sessions in index order. RunSimulateMerge drives that from
 * the command line, going on to the reports and the optional page. Failures travel as an empty
 * optional plus a reason in an error string, which the command prints before returning its exit
 * status.
 */
#include "app/simulate_shard.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <iostream>
#include <map>
#include <thread>

#include "app/player_model.h"
#include "app/report_file.h"
#include "app/simulate.h"

namespace freeride {

using nlohmann::json;

namespace {

constexpr int kFormat = 1;  // of the shard file; a reader refuses another
constexpr const char* kCommand = "freeride simulate-merge";

// The keys written here are the ones FirstDifference compares and MergeShardFiles reads back, so a
// setting added here must be added in both. `id.configs` is indexed by the position of the run and
// needs at least as many entries as `runs`.
json IdentityJson(const RunIdentity& id, const std::vector<ConfigRun>& runs) {
  json configs = json::array();
  for (size_t c = 0; c < runs.size(); ++c)
    configs.push_back({{"label", runs[c].label}, {"path", runs[c].path}, {"config", id.configs[c]}});
  return {{"sessions", id.header.sessions},
          {"minutes", id.header.minutes},
          {"seed", id.header.seed},
          {"players", id.header.players},
          {"model", id.model},
          {"policy", id.header.policy.ToJson()},
          {"configurations", configs}};
}

// The first of the run's settings in which two shards differ, for the message.
std::string FirstDifference(const json& a, const json& b) {
  // The order of the keys decides which difference is named when there are several. A key absent
  // from one side compares as null. "configurations" covers labels and paths as well as contents,
  // so the same configuration given under another path counts as another run.
  for (const char* key : {"sessions", "minutes", "seed", "players", "model", "policy", "configurations"})
    if (a.value(key, json()) != b.value(key, json())) {
      if (std::string_view(key) == "model") return "player model";
      if (std::string_view(key) == "policy") return "policy options";
      return key;
    }
  return "";
}

// `run` stays as raw JSON so that two shards can be compared key by key before anything is taken
// from it. In `sessions`, the first subscript is the configuration and the second the place within
// the shard, not the session index.
struct ReadShard {
  ShardPart part;
  json run;
  std::vector<std::vector<SessionResult>> sessions;  // by configuration
};

std::optional<ReadShard> ReadOne(const json& file, const std::string& name, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ReadShard> {
    *error = name + ": " + why;
    return std::nullopt;
  };
  if (!file.is_object() || file.value("freerideShard", 0) != kFormat || !file.contains("shard") ||
      !file.contains("run") || !file.contains("sessions"))
    return fail("not a shard file of freeride simulate --shard");
  ReadShard r;
  try {
    r.part.index = file.at("shard").at("index").get<int>();
    r.part.count = file.at("shard").at("count").get<int>();
    r.run = file.at("run");
    // The values read and dropped here are type checks: a wrong type is caught inside this try,
    // and MergeShardFiles can later read the same fields without one.
    r.run.at("sessions").get<int>();
    r.run.at("minutes").get<double>();
    r.run.at("seed").get<unsigned long long>();
    r.run.at("players").get<std::string>();
    // The merge subscripts the session lists by configuration number, so the two counts must
    // agree.
    if (r.run.at("configurations").size() != file.at("sessions").size())
      return fail("its sessions do not match its configurations");
    for (auto& config : r.run.at("configurations")) {
      config.at("label").get<std::string>();
      config.at("path").get<std::string>();
    }
  } catch (const json::exception&) {
    return fail("the shard file lacks a field or has one of the wrong type");
  }
  // Must come before the lists are read: the index is where the expected sessions start and the
  // count is the step between them. The merge also divides by the count.
  if (r.part.count < 1 || r.part.index < 0 || r.part.index >= r.part.count)
    return fail(fmt::format("shard {}/{} is not a shard", r.part.index, r.part.count));
  int total = r.run.at("sessions").get<int>();
  for (auto& list : file.at("sessions")) {
    auto& sessions = r.sessions.emplace_back();
    if (!list.is_array()) return fail("its sessions are not a list");
    int expected = r.part.index;  // the shard's sessions, in order, and no others
    for (auto& one : list) {
      std::string why;
      auto s = SessionResult::FromJson(one, &why);
      if (!s) return fail(why);
      if (s->index != expected)
        return fail(
            fmt::format("does not hold exactly the sessions of shard {}/{}", r.part.index, r.part.count));
      expected += r.part.count;
      sessions.push_back(std::move(*s));
    }
    // `expected` is now the next index this shard would hold, so a value below the total means a
    // session is missing. With 10 sessions, shard 1/4 holds 1, 5 and 9 and ends at 13; without
    // session 9 it stops at 9 and is refused. An empty list passes when the run is too short to
    // reach this shard, as for shard 3/4 of 2 sessions.
    if (expected < total)
      return fail(
          fmt::format("does not hold exactly the sessions of shard {}/{}", r.part.index, r.part.count));
  }
  return r;
}

// A session's figures take about 0.6 kB: room for a shard of a million sessions and more.
constexpr size_t kMaxShardBytes = size_t{2} << 30;

std::optional<ReadShard> ReadShardFile(const std::filesystem::path& path, std::string* error) {
  // The reader allocates its limit up front: no more than the file needs.
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // On failure file_size returns the largest possible value, so the limit becomes 0 instead of the
  // full cap.
  auto file = ReadJsonFile(path, error, ec ? 0 : std::min<size_t>(size, kMaxShardBytes));
  if (!file) return std::nullopt;
  return ReadOne(*file, path.string(), error);
}

// The files read and parsed on threads of their own (most of a merge's time is parsing), each one's
// text dropped as soon as its sessions are taken. Errors are reported in the order of the files.
std::optional<std::vector<ReadShard>> ReadShardFiles(const std::vector<std::filesystem::path>& paths,
                                                     std::string* error) {
  std::vector<std::optional<ReadShard>> read(paths.size());
  std::vector<std::string> errors(paths.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each file to one thread, and a thread writes only the slots of the
    // files it took, so the two vectors need no lock. Their size is fixed before the threads
    // start.
    for (size_t f; (f = next++) < paths.size();) read[f] = ReadShardFile(paths[f], &errors[f]);
  };
  // hardware_concurrency may return 0 when the number is unknown, which becomes one thread; 32
  // becomes 8.
  size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::thread> running;
  for (size_t t = 0; t < std::min(threads, paths.size()); ++t) running.emplace_back(work);
  // The results may be read only after every join, and the threads hold references to this
  // function's locals.
  for (auto& t : running) t.join();
  std::vector<ReadShard> shards;
  for (size_t f = 0; f < paths.size(); ++f) {
    if (!read[f]) {
      *error = errors[f];
      return std::nullopt;
    }
    shards.push_back(std::move(*read[f]));
  }
  return shards;
}

}  // namespace

std::optional<ShardPart> ParseShardPart(std::string_view text, std::string* error) {
  size_t slash = text.find('/');
  ShardPart s;
  // The whole text must be consumed, so "1/4x" and "1/2/3" are refused, as are an empty part and a
  // number too large for int. A minus sign does parse; the range check below turns it away.
  auto number = [](std::string_view t, int* v) {
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), *v);
    return ec == std::errc() && end == t.data() + t.size() && !t.empty();
  };
  if (slash == std::string_view::npos || !number(text.substr(0, slash), &s.index) ||
      !number(text.substr(slash + 1), &s.count) || s.count < 1 || s.index < 0 || s.index >= s.count) {
    *error = fmt::format("'{}' is not K/N with 0 <= K < N", text);
    return std::nullopt;
  }
  return s;
}

// The outer array follows the order of `runs`, as the configurations in the identity do. ReadOne
// pairs the two by position alone.
json ShardFile(const ShardPart& shard, const RunIdentity& identity, const std::vector<ConfigRun>& runs) {
  json sessions = json::array();
  for (auto& run : runs) {
    json list = json::array();
    for (auto& s : run.sessions) list.push_back(s.ToJson());
    sessions.push_back(std::move(list));
  }
  return {{"freerideShard", kFormat},
          {"shard", {{"index", shard.index}, {"count", shard.count}}},
          {"run", IdentityJson(identity, runs)},
          {"sessions", sessions}};
}

std::optional<MergedRun> MergeShardFiles(const std::vector<std::filesystem::path>& files,
                                         std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<MergedRun> {
    *error = why;
    return std::nullopt;
  };
  // The comparisons below take the first file as their reference, so there must be one.
  if (files.empty()) return fail("no shard files");
  auto read = ReadShardFiles(files, error);
  if (!read) return std::nullopt;
  std::vector<ReadShard>& shards = *read;
  std::vector<std::string> names;
  for (auto& f : files) names.push_back(f.string());
  std::map<int, size_t> byIndex;  // shard index → file
  for (size_t f = 0; f < shards.size(); ++f) {
    const ReadShard& shard = shards[f];
    if (shard.part.count != shards[0].part.count)
      return fail(fmt::format("{}: one of {} shards, but {} is one of {}", names[f], shard.part.count,
                              names[0], shards[0].part.count));
    if (std::string d = FirstDifference(shards[0].run, shard.run); !d.empty())
      return fail(fmt::format("{}: another run than {} ({} not the same)", names[f], names[0], d));
    // emplace leaves an existing entry alone, so `it` still points at the earlier file and the
    // message can name both.
    if (auto [it, fresh] = byIndex.emplace(shard.part.index, f); !fresh)
      return fail(fmt::format("{} and {} are both shard {}/{}", names[it->second], names[f], shard.part.index,
                              shard.part.count));
  }
  int count = shards.front().part.count;
  std::string missing;
  // Indexes are below the count and duplicates are already refused, so looking up each k proves
  // the set complete. Given only shards 0 and 2 of 4, the message lists "1/4, 3/4".
  for (int k = 0; k < count; ++k)
    if (!byIndex.count(k)) missing += fmt::format("{}{}/{}", missing.empty() ? "" : ", ", k, count);
  if (!missing.empty()) return fail("shards missing: " + missing);

  // This reference stays good through the loop below, which moves only sessions out of the shards.
  const json& run = shards.front().run;
  MergedRun merged;
  merged.identity.header.sessions = run.at("sessions").get<int>();
  merged.identity.header.minutes = run.at("minutes").get<double>();
  merged.identity.header.seed = run.at("seed").get<unsigned long long>();
  merged.identity.header.players = run.at("players").get<std::string>();
  std::string why;
  auto policy = ParsePolicyOptions(run.at("policy"), &why);
  if (!policy) return fail(names[0] + ": policy: " + why);
  merged.identity.header.policy = *policy;
  merged.identity.model = run.at("model");
  const json& configs = run.at("configurations");
  // ReadOne has checked that the sessions lie in step, so the place can be computed without a
  // search. With 3 shards, session 7 is in shard 1 at place 2, since that shard holds 1, 4, 7 and
  // so on.
  for (size_t c = 0; c < configs.size(); ++c) {
    merged.identity.configs.push_back(configs[c].at("config"));
    ConfigRun r;
    r.label = configs[c].at("label").get<std::string>();
    r.path = configs[c].at("path").get<std::string>();
    // Session i is in shard i mod N, at place i / N there.
    for (int i = 0; i < merged.identity.header.sessions; ++i)
      r.sessions.push_back(
          std::move(shards[byIndex.at(i % count)].sessions[c][static_cast<size_t>(i / count)]));
    merged.runs.push_back(std::move(r));
  }
  return merged;
}

int RunSimulateMerge(const SimulateMergeOptions& o, std::ostream& out, std::ostream& err) {
  auto bad = [&](const std::string& why) {
    err << kCommand << ": " << why << "\n";
    return 2;
  };
  std::string why;
  // Clashing paths are refused before either output is opened, so that no shard file is opened for
  // writing.
  for (auto& path : o.files) {
    if (!o.json.empty() && NamesSameFile(path, o.json))
      return bad(path.string() + ": is also the report to write");
    if (!o.html.empty() && NamesSameFile(path, o.html))
      return bad(path.string() + ": is also the page to write");
  }
  if (!o.html.empty() && !o.json.empty() && NamesSameFile(o.html, o.json))
    return bad(o.html.string() + ": is also the JSON report");
  // Opening both outputs first makes an unwritable path fail before the time is spent on parsing.
  ReportFile report, page;
  if (!o.json.empty() && !report.Open(o.json, &why))
    return bad(o.json.string() + ": cannot write the report: " + why);
  if (!o.html.empty() && !page.Open(o.html, &why))
    return bad(o.html.string() + ": cannot write the page: " + why);
  auto merged = MergeShardFiles(o.files, &why);
  if (!merged) return bad(why);
  int status = WriteReports(merged->identity.header, merged->runs, "", o.json.empty() ? nullptr : &report,
                            o.json.string(), out, err, kCommand);
  // Status 3, a breached check, does not stop here: the page is still made and 3 is returned at
  // the end.
  if (status == 2 || o.html.empty()) return status;
  auto jobs = RunJobs(merged->identity,
                      o.assets.empty() ? std::filesystem::path(FREERIDE_ASSETS_DIR) : o.assets, {}, &why);
  if (!jobs) return bad(o.files.front().string() + ": player model: " + why);
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto html = RunPage(merged->identity.header, merged->runs, *jobs, threads, &why);
  // By now the report has been written; only the page is lost.
  if (!html) {
    err << kCommand << ": " << why << "\n";
    return 1;
  }
  if (!page.Write(*html)) return bad(o.html.string() + ": cannot write the page");
  return status;
}

// The parser keeps references to the fields of `c`, so `c` must stay in place until parsing is
// done.
void AddSimulateMergeCommand(CLI::App& app, SimulateMergeCommand& c) {
  c.merge = app.add_subcommand(
      "simulate-merge", "the report of a simulation from its shard files (simulate --shard K/N --json FILE)");
  c.merge->add_option("files", c.options.files, "the N shard files of one run")->required();
  c.merge->add_option("--json", c.options.json, "also write the report as JSON to FILE");
  c.merge->add_option("--html", c.options.html,
                      "also write the report as a page of charts to FILE (its median sessions played again)");
  c.merge->add_option("--assets", c.options.assets, "assets directory (default: the build's)");
}

std::optional<int> DispatchSimulateMerge(SimulateMergeCommand& c) {
  // A subcommand converts to true once it was given on the command line. An empty result tells the
  // caller that this command was not asked for, as distinct from status 0.
  if (!c.merge || !*c.merge) return std::nullopt;
  return RunSimulateMerge(c.options, std::cout, std::cerr);
}

}  // namespace freeride
