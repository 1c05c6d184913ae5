#include "app/simulate.h"
#include "platform/engine/temp_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "app/host.h"
#include "app/interrupt.h"
#include "app/player_model.h"
#include "app/report_file.h"
#include "app/simulate_html.h"
#include "app/simulate_report.h"
#include "app/simulate_session.h"
#include "app/simulate_shard.h"
#include "platform/sdk/remoteconfig/file_config_source.h"
#include "platform/sdk/remoteconfig/remote_config_host.h"
#include "platform/sdk/remoteconfig/remote_config_source.h"
#include "services/ad_placeholders.h"

namespace freeride {

using nlohmann::json;

namespace {

constexpr int kMaxSessions = 1000000;
constexpr double kMaxMinutes = 24 * 60;
constexpr int kMaxJobs = 512;

// ---- inputs

// Keys the game reads, and what it expects of each; the two the game only keeps are left out.
enum class Expect { Bool, Seconds };
const std::map<std::string, Expect>& ReadKeys() {
  static const std::map<std::string, Expect> keys = [] {
    std::map<std::string, Expect> k;
    for (auto& [name, value] : EnumNames<AD_Placeholders>::values) {
      if (value == AD_Placeholders::CanShowUpdatePanel || value == AD_Placeholders::CurrentVersion) continue;
      bool seconds = value == AD_Placeholders::RateUsTimer || value == AD_Placeholders::GamesAdTimer ||
                     value == AD_Placeholders::AdTime;
      k[name] = seconds ? Expect::Seconds : Expect::Bool;
    }
    return k;
  }();
  return keys;
}

std::optional<json> ReadConfig(const std::filesystem::path& file, std::ostream& err) {
  std::string body, why;
  if (!ReadFileLimited(file, kMaxConfigPayloadBytes, &body, &why)) {
    err << "freeride simulate: " << file.string() << ": " << why << "\n";
    return std::nullopt;
  }
  auto values = ParseConfigPayload(body, "file", &why);
  if (!values) {
    err << "freeride simulate: " << file.string() << ": " << why << "\n";
    return std::nullopt;
  }
  // The service publishes whatever the file holds; say where it will not do what its author meant.
  std::set<std::string> known;
  for (auto& [name, value] : EnumNames<AD_Placeholders>::values) known.insert(name);
  for (auto& [key, v] : values->items())
    if (!known.count(key))
      err << fmt::format("warning: {}: '{}' is not a key the game reads\n", file.string(), key);
  for (auto& [key, expect] : ReadKeys()) {
    auto it = values->find(key);
    if (it == values->end()) {
      err << fmt::format("warning: {}: '{}' is missing; after a fetch the game reads it as {}\n",
                         file.string(), key, expect == Expect::Bool ? "false" : "0");
    } else if (expect == Expect::Bool && !it->is_boolean()) {
      err << fmt::format("warning: {}: '{}' should be true or false\n", file.string(), key);
    } else if (expect == Expect::Seconds && !it->is_number_integer()) {
      err << fmt::format("warning: {}: '{}' should be a whole number of seconds\n", file.string(), key);
    }
  }
  return values;
}

// ---- sessions on threads

// One session: the configuration it plays and its number.
struct SimTask {
  int config = 0;
  int session = 0;
};

// Sessions' data directories live only as long as their session. In memory they cost nothing to sync,
// which is most of a session's wall time on a disk (the preference store commits often).
std::filesystem::path ScratchBase() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

class Progress {
 public:
  Progress(std::ostream& err, bool on, int total) : err_(err), on_(on), total_(total), start_(Clock::now()) {}
  void Update(int done) {
    if (!on_) return;
    auto now = Clock::now();
    if (done < total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    constexpr int kWidth = 30;
    int filled = total_ ? done * kWidth / total_ : kWidth;
    double seconds = std::chrono::duration<double>(now - start_).count();
    err_ << fmt::format("\r[{}{}] {}/{} sessions  {:.0f} s", std::string(filled, '#'),
                        std::string(kWidth - filled, '.'), done, total_, seconds)
         << std::flush;
  }
  void Clear() {
    if (on_) err_ << "\r\033[K" << std::flush;
  }
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool on_;
  int total_;
  Clock::time_point start_, last_{};
};

// Plays the tasks on `threads` threads, each session in a World of its own (the thread's outside world is
// its own too, so sessions share nothing). Results go to `sink`, in no particular order. False with the
// reason when a session failed, or when a signal was noted (Interrupt): the other threads then stop after
// the session they are playing, and all have ended when this returns.
bool RunThreads(int threads, std::deque<SimTask> tasks, const std::vector<SimJob>& jobs,
                const std::filesystem::path& scratch,
                const std::function<void(const SimTask&, const SessionResult&)>& sink, std::string* error) {
  std::mutex mutex;  // guards the tasks, the sink and the failure
  bool failed = false;
  auto stopped = [&] { return failed || Interrupt::Signal() != 0; };
  auto play = [&] {
    std::string why;
    // Each thread's own outside world gets the simulated configuration service.
    if (!RemoteConfigHost::SelectSource("simulator", std::filesystem::current_path(), &why)) {
      std::lock_guard lock(mutex);
      if (!failed) *error = why;
      failed = true;
      return;
    }
    std::optional<TempDir> root;
    for (;;) {
      SimTask task;
      {
        std::lock_guard lock(mutex);
        if (stopped() || tasks.empty()) return;
        task = tasks.front();
        tasks.pop_front();
      }
      const SimJob& job = jobs[static_cast<size_t>(task.config)];
      try {
        if (!root) root.emplace("freeride-sim", scratch);
        SessionResult r = SimulateSession(job, task.session, root->path());
        std::lock_guard lock(mutex);
        sink(task, r);
      } catch (const std::exception& e) {
        // The game and the platform keep a failing call to itself; what escapes a session (a trail that
        // cannot be written, a data directory that cannot be made) fails the run, naming the session.
        std::lock_guard lock(mutex);
        if (!failed) *error = fmt::format("session {} of {} failed: {}", task.session, job.label, e.what());
        failed = true;
      }
    }
  };
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) running.emplace_back(play);
  for (auto& t : running) t.join();
  return !failed && !Interrupt::Signal();
}

std::string ShownPath(const std::filesystem::path& p) {
  return p.string();
}

// A run's scratch directory: every session plays under it, and it goes when the run ends. Named after this
// process, so that what a run left behind can be told apart.
std::unique_ptr<TempDir> RunScratch() {
  return std::make_unique<TempDir>(fmt::format("freeride-sim-{}", ::getpid()), ScratchBase());
}

}  // namespace

bool NamesSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec, ea, eb;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  auto ca = std::filesystem::weakly_canonical(a, ea), cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

std::optional<std::vector<SimJob>> RunJobs(const RunIdentity& identity, const std::filesystem::path& assets,
                                           const std::filesystem::path& trails, std::string* error) {
  auto parsed = ParsePlayerModel(identity.model, json(), error);
  if (!parsed) return std::nullopt;
  std::vector<SimJob> jobs(identity.configs.size());
  for (size_t c = 0; c < jobs.size(); ++c) {
    jobs[c].config = identity.configs[c];
    jobs[c].model = *parsed;
    jobs[c].minutes = identity.header.minutes;
    jobs[c].seed = identity.header.seed;
    jobs[c].assetsDir = assets;
    jobs[c].trails = trails.empty() ? std::filesystem::path() : std::filesystem::absolute(trails);
    jobs[c].label = c == 0 ? "A" : "B";
    jobs[c].minSecondsBetweenAds = identity.header.policy.minSecondsBetweenAds;
  }
  return jobs;
}

std::optional<std::string> RunPage(const ReportHeader& header, const std::vector<ConfigRun>& runs,
                                   const std::vector<SimJob>& jobs, int threads, std::string* error) {
  // The timeline: each run's median session played again, noting when each figure grew.
  std::deque<SimTask> again;
  std::vector<SimJob> timed = jobs;
  for (size_t c = 0; c < runs.size(); ++c) {
    timed[c].timeline = true;
    timed[c].trails.clear();
    again.push_back({static_cast<int>(c), MedianSessionIndex(runs[c])});
  }
  std::vector<SessionResult> medians(runs.size());
  auto keep = [&](const SimTask& t, const SessionResult& r) { medians[static_cast<size_t>(t.config)] = r; };
  int n = static_cast<int>(again.size());
  std::unique_ptr<TempDir> scratch;
  try {
    scratch = RunScratch();
  } catch (const std::exception& e) {
    *error = e.what();
    return std::nullopt;
  }
  if (!RunThreads(std::max(1, std::min(threads, n)), std::move(again), timed, scratch->path(), keep, error))
    return std::nullopt;
  return SimulateHtml(header, runs, medians);
}

int RunSimulate(const SimulateOptions& o, std::ostream& out, std::ostream& err) {
  auto bad = [&](const std::string& why) {
    err << "freeride simulate: " << why << "\n";
    return 2;
  };
  if (o.config.empty()) return bad("--config is required");
  if (o.sessions < 1 || o.sessions > kMaxSessions)
    return bad(fmt::format("--sessions must be from 1 to {}", kMaxSessions));
  if (!std::isfinite(o.minutes) || o.minutes <= 0 || o.minutes > kMaxMinutes)
    return bad(fmt::format("--minutes must be above 0 and at most {}", kMaxMinutes));
  if (o.jobs < 0 || o.jobs > kMaxJobs)
    return bad(fmt::format("--jobs must be from 0 (one per core) to {}", kMaxJobs));

  std::filesystem::path assets = o.assets.empty() ? std::filesystem::path(FREERIDE_ASSETS_DIR) : o.assets;
  std::vector<json> configs;
  std::vector<std::filesystem::path> configPaths{o.config};
  if (!o.versus.empty()) configPaths.push_back(o.versus);
  if (!o.trails.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.trails, ec);
    if (!std::filesystem::is_directory(o.trails))
      return bad(o.trails.string() + ": cannot make the trails directory");
  }
  std::string why;
  std::optional<ShardPart> shard;
  if (!o.shard.empty()) {
    shard = ParseShardPart(o.shard, &why);
    if (!shard) return bad("--shard: " + why);
    if (o.json.empty()) return bad("--shard needs --json FILE for the shard's sessions");
    if (!o.html.empty()) return bad("--shard writes no page: give --html to simulate-merge");
  }
  PolicyOptions policy;
  if (!o.policy.empty()) {
    auto p = ReadJsonFile(o.policy, &why);
    if (!p) return bad(why);
    auto parsed = ParsePolicyOptions(*p, &why);
    if (!parsed) return bad(o.policy.string() + ": " + why);
    policy = *parsed;
  }
  ReportFile report, page;
  if (!o.json.empty() && !report.Open(o.json, &why))
    return bad(o.json.string() + ": cannot write the report: " + why);
  if (!o.html.empty()) {
    for (auto& other : {o.config, o.versus, o.players, o.json})
      if (!other.empty() && NamesSameFile(o.html, other))
        return bad(o.html.string() + ": is also an input or the JSON report");
    if (!page.Open(o.html, &why)) return bad(o.html.string() + ": cannot write the page: " + why);
  }
  for (auto& p : configPaths) {
    auto c = ReadConfig(p, err);
    if (!c) return 2;
    configs.push_back(std::move(*c));
  }

  std::filesystem::path defaultsPath = assets / "players.json";
  auto defaults = ReadJsonFile(defaultsPath, &why);
  if (!defaults) return bad("the default player model: " + why);
  json patch;
  if (!o.players.empty()) {
    auto p = ReadJsonFile(o.players, &why);
    if (!p) return bad(why);
    patch = std::move(*p);
  }
  std::filesystem::path modelPath = o.players.empty() ? defaultsPath : o.players;
  if (!ParsePlayerModel(*defaults, patch, &why)) return bad(modelPath.string() + ": " + why);
  json model = MergePlayerModel(*defaults, patch);

  std::vector<int> indices;  // the sessions this process plays
  for (int i = 0; i < o.sessions; ++i)
    if (!shard || shard->Holds(i)) indices.push_back(i);
  int threads = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int total = static_cast<int>(indices.size() * configs.size());
  threads = std::max(1, std::min(threads, total));

  RunIdentity identity{{o.sessions, o.minutes, o.seed, ShownPath(modelPath), policy}, model, configs};
  const ReportHeader& header = identity.header;
  auto made = RunJobs(identity, assets, o.trails, &why);
  if (!made) return bad(modelPath.string() + ": " + why);
  const std::vector<SimJob>& jobs = *made;

  // A thread takes the next session when it is done with one, so that long and short sessions even out to
  // the end of the run (chunks of a hundred left one thread playing its last alone for seconds); which
  // thread plays a session never changes its result.
  std::deque<SimTask> tasks;
  for (int c = 0; c < static_cast<int>(configs.size()); ++c)
    for (int i : indices) tasks.push_back({c, i});

  std::vector<ConfigRun> runs(configs.size());
  for (size_t c = 0; c < configs.size(); ++c) {
    runs[c].label = jobs[c].label;
    runs[c].path = ShownPath(configPaths[c]);
    runs[c].sessions.resize(indices.size());
  }
  std::unique_ptr<TempDir> scratch;
  try {
    scratch = RunScratch();
  } catch (const std::exception& e) {
    err << "freeride simulate: " << e.what() << "\n";
    return 1;
  }

  Progress progress(err, o.progress, total);
  progress.Update(0);
  int done = 0;
  auto sink = [&](const SimTask& t, const SessionResult& r) {
    // The n-th session this process plays is n-th in its run: shard K/N plays K, K + N, K + 2N ...
    size_t slot = static_cast<size_t>(shard ? r.index / shard->count : r.index);
    runs[static_cast<size_t>(t.config)].sessions[slot] = r;
    progress.Update(++done);
  };
  auto failed = [&] {
    progress.Clear();
    // A session that the same Ctrl-C cut short is part of the interruption, not a failure.
    if (int signal = Interrupt::Signal()) {
      err << "freeride simulate: " << Interrupt::Interrupted(signal).what() << "\n";
      return 128 + signal;
    }
    err << "freeride simulate: " << why << "\n";
    return 1;
  };
  if (!RunThreads(threads, std::move(tasks), jobs, scratch->path(), sink, &why)) return failed();
  progress.Clear();

  std::string timing = fmt::format("{} sessions in {:.1f} s on {} thread{}\n", total, progress.Seconds(),
                                   threads, threads == 1 ? "" : "s");
  if (shard) {
    if (!report.Write(ShardFile(*shard, identity, runs).dump() + "\n"))
      return bad(o.json.string() + ": cannot write the shard file");
    out << fmt::format("shard {}/{}: ", shard->index, shard->count) << timing;
    return 0;
  }
  int status = WriteReports(header, runs, "\n" + timing, o.json.empty() ? nullptr : &report, o.json.string(),
                            out, err, "freeride simulate");
  if (status == 2) return status;
  if (!o.html.empty()) {
    auto html = RunPage(header, runs, jobs, threads, &why);
    if (!html) return failed();
    if (!page.Write(*html)) return bad(o.html.string() + ": cannot write the page");
  }
  return status;
}

void AddSimulateCommands(CLI::App& app, SimulateCommands& c) {
  SimulateOptions& o = c.options;
  c.simulate = app.add_subcommand(
      "simulate",
      "what a remote configuration does to ads and revenue, from many sessions with a model of players");
  c.simulate->add_option("--config", o.config, "the remote configuration under test (JSON)")->required();
  c.simulate->add_option("--vs", o.versus, "a second configuration, compared side by side with the first");
  c.simulate->add_option("--players", o.players, "player model (JSON, laid over assets/players.json)");
  c.simulate->add_option("--sessions", o.sessions, "sessions per configuration (default 100)");
  c.simulate->add_option("--minutes", o.minutes, "the longest a session lasts, minutes (default 10)");
  c.simulate
      ->add_option("--seed", o.seed, "seed of the players (default 1); the same seed gives the same report")
      ->check(SeedValidator());
  c.simulate->add_option("--jobs", o.jobs,
                         "sessions played at once, each on a thread (default: one per core)");
  c.simulate->add_option("--json", o.json, "also write the report as JSON to FILE");
  c.simulate->add_option("--html", o.html,
                         "also write the report as a page of charts to FILE (opens from disk)");
  c.simulate->add_option("--trails", o.trails, "write every session's trail into DIR (A-00000.trail, ...)");
  c.simulate->add_option("--assets", o.assets, "assets directory (default: the build's)");
  c.simulate->add_option("--policy", o.policy,
                         "ad-policy options (JSON): warn or fail per check, seconds between full-screen ads");
  c.simulate->add_option("--shard", o.shard,
                         "K/N: play only the sessions i with i mod N == K and write them to the --json file, "
                         "for simulate-merge");
}

std::optional<int> DispatchSimulate(SimulateCommands& c) {
  if (!c.simulate || !*c.simulate) return std::nullopt;
  c.options.progress = ::isatty(STDERR_FILENO);
  Interrupt::Catch();  // Ctrl-C stops the sessions and removes the scratch directory before the process ends
  int status = RunSimulate(c.options, std::cout, std::cerr);
  Interrupt::EndIfNoted();
  return status;
}

}  // namespace freeride
