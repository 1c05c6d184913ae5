#include "app/simulate.h"
#include "platform/engine/temp_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "app/interrupt.h"
#include "app/player_model.h"
#include "app/simulate_report.h"
#include "app/simulate_session.h"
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

// ---- sessions in this process

struct SimTask {
  int config = 0;
  int first = 0, count = 0;
};

json JobJson(const json& config, const json& model, const SimulateOptions& o,
             const std::filesystem::path& assets, const std::filesystem::path& scratch, const SimTask& t) {
  return {{"config", config},
          {"model", model},
          {"minutes", o.minutes},
          {"seed", o.seed},
          {"assets", assets.string()},
          {"trails", o.trails.empty() ? std::string() : std::filesystem::absolute(o.trails).string()},
          {"label", t.config == 0 ? "A" : "B"},
          {"scratch", scratch.string()},
          {"first", t.first},
          {"count", t.count}};
}

// Sessions' data directories live only as long as their session. In memory they cost nothing to sync,
// which is most of a session's wall time on a disk (the preference store commits often).
std::filesystem::path ScratchBase() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// Runs a job's sessions here, handing each result to `sink`.
void RunJob(const json& job, const std::function<void(const SessionResult&)>& sink) {
  std::string why;
  auto model = ParsePlayerModel(job.at("model"), json(), &why);
  if (!model) throw std::runtime_error("bad player model: " + why);
  SimJob sim;
  sim.config = job.at("config");
  sim.model = *model;
  sim.minutes = job.at("minutes").get<double>();
  sim.seed = job.at("seed").get<uint64_t>();
  sim.assetsDir = job.at("assets").get<std::string>();
  sim.trails = job.at("trails").get<std::string>();
  sim.label = job.at("label").get<std::string>();
  int first = job.at("first").get<int>(), count = job.at("count").get<int>();
  if (!RemoteConfigHost::SelectSource("simulator", std::filesystem::current_path(), &why))
    throw std::runtime_error(why);
  // Under the run's scratch directory when the parent gave one: it removes that whatever becomes of us.
  std::string scratch = job.value("scratch", std::string());
  TempDir root("freeride-sim", scratch.empty() ? ScratchBase() : std::filesystem::path(scratch));
  for (int i = first; i < first + count; ++i) sink(SimulateSession(sim, i, root.path()));
  RemoteConfigHost::ClearSourceOverride();
}

// ---- worker processes

struct Worker {
  pid_t pid = -1;
  int out = -1, err = -1;
  SimTask task;
  std::string outBuf, errText;
  int received = 0;
};

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Starts `self simulate-worker` with the job on its standard input.
std::optional<Worker> Spawn(const std::filesystem::path& self, const std::string& job, const SimTask& task,
                            std::string* error) {
  int in[2], out[2], errp[2];
  if (::pipe2(in, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    return std::nullopt;
  }
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(errp, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return std::nullopt;
  }
  std::string path = self.string();
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    *error = std::strerror(errno);
    for (int fd : {in[0], in[1], out[0], out[1], errp[0], errp[1]}) ::close(fd);
    return std::nullopt;
  }
  if (pid == 0) {
    // A worker ends with its parent, however the parent ends (even by SIGKILL); a parent that is already
    // gone leaves no worker behind either.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(errp[1], 2);
    char* argv[] = {path.data(), const_cast<char*>("simulate-worker"), nullptr};
    ::execv(path.c_str(), argv);
    const char msg[] = "freeride simulate: cannot start the worker process\n";
    [[maybe_unused]] auto n = ::write(2, msg, sizeof msg - 1);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(errp[1]);
  // The job is small; a worker that dies before reading it shows up as a failed worker, not a signal here.
  size_t done = 0;
  while (done < job.size()) {
    ssize_t n = ::write(in[1], job.data() + done, job.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(in[1]);
  Worker w;
  w.pid = pid;
  w.out = out[0];
  w.err = errp[0];
  w.task = task;
  return w;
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

// Runs the tasks on up to `jobs` worker processes at once; false with a message when one fails, false
// when a signal was noted (Interrupt). Either way no worker is left running.
bool RunWorkers(const std::filesystem::path& self, int jobs, std::deque<SimTask> tasks,
                const std::function<std::string(const SimTask&)>& jobText,
                const std::function<void(const SimTask&, const SessionResult&)>& sink, Progress& progress,
                int& done, std::string* error) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  std::vector<Worker> running;
  bool failed = false;
  auto fail = [&](const std::string& why) {
    if (!failed) *error = why;
    failed = true;
  };

  while (!failed && !Interrupt::Signal() && (!tasks.empty() || !running.empty())) {
    while (!failed && !tasks.empty() && static_cast<int>(running.size()) < jobs) {
      std::string why;
      auto w = Spawn(self, jobText(tasks.front()), tasks.front(), &why);
      if (!w) {
        fail("cannot start a worker process: " + why);
        break;
      }
      tasks.pop_front();
      running.push_back(std::move(*w));
    }
    if (failed) break;

    std::vector<pollfd> fds;
    if (Interrupt::WakeFd() >= 0) fds.push_back({Interrupt::WakeFd(), POLLIN, 0});
    for (auto& w : running) {
      if (w.out >= 0) fds.push_back({w.out, POLLIN, 0});
      if (w.err >= 0) fds.push_back({w.err, POLLIN, 0});
    }
    if (!fds.empty() && ::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
      fail(std::string("poll: ") + std::strerror(errno));
      break;
    }
    if (Interrupt::Signal()) break;
    char buf[65536];
    for (auto& w : running) {
      for (int* fd : {&w.out, &w.err}) {
        if (*fd < 0) continue;
        pollfd* p = nullptr;
        for (auto& f : fds)
          if (f.fd == *fd) p = &f;
        if (!p || !(p->revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = ::read(*fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          CloseFd(*fd);
          continue;
        }
        if (fd == &w.err) {
          if (w.errText.size() < 16384) w.errText.append(buf, static_cast<size_t>(n));
          continue;
        }
        w.outBuf.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = w.outBuf.find('\n')) != std::string::npos) {
          std::string line = w.outBuf.substr(0, nl);
          w.outBuf.erase(0, nl + 1);
          json j = json::parse(line, nullptr, false);
          std::string why;
          auto r = j.is_discarded() ? std::nullopt : SessionResult::FromJson(j, &why);
          if (!r || r->index < w.task.first || r->index >= w.task.first + w.task.count) {
            fail("a worker process sent a line that is not a session result of its job");
            break;
          }
          ++w.received;
          sink(w.task, *r);
          progress.Update(++done);
        }
      }
    }
    // Reap the workers whose output has ended.
    for (auto it = running.begin(); it != running.end();) {
      if (it->out >= 0 || it->err >= 0) {
        ++it;
        continue;
      }
      int status = 0;
      while (::waitpid(it->pid, &status, 0) < 0 && errno == EINTR) {
      }
      bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && it->received == it->task.count;
      if (!ok) {
        std::string how = WIFSIGNALED(status) ? fmt::format("was killed by signal {}", WTERMSIG(status))
                                              : fmt::format("ended with status {}", WEXITSTATUS(status));
        std::string text = it->errText;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        fail(fmt::format("the worker for sessions {} to {} {} after {} of {} sessions{}", it->task.first,
                         it->task.first + it->task.count - 1, how, it->received, it->task.count,
                         text.empty() ? "" : ":\n" + text));
      }
      it = running.erase(it);
    }
  }
  // After a failure or a signal the other workers' results are of no use: stop them (only the ones
  // started here).
  for (auto& w : running) {
    ::kill(w.pid, SIGTERM);
    CloseFd(w.out);
    CloseFd(w.err);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  return !failed && !Interrupt::Signal();
}

// An ostream over a file descriptor: a worker's results, the report file.
class FdBuf : public std::streambuf {
 public:
  explicit FdBuf(int fd) : fd_(fd) { setp(buf_, buf_ + sizeof buf_); }
  ~FdBuf() override { sync(); }

 protected:
  int overflow(int c) override {
    if (sync() != 0) return traits_type::eof();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return c == traits_type::eof() ? 0 : c;
  }
  int sync() override {
    char* p = pbase();
    while (p < pptr()) {
      ssize_t n = ::write(fd_, p, static_cast<size_t>(pptr() - p));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return -1;
      p += n;
    }
    setp(buf_, buf_ + sizeof buf_);
    return 0;
  }

 private:
  int fd_;
  char buf_[8192];
};

// The JSON report's file, opened (not emptied) before the run so that a path that cannot be written fails
// at once rather than after every session. A file made for a run that then fails is removed again.
class ReportFile {
 public:
  ReportFile() = default;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    if (created_ && !written_) ::unlink(path_.c_str());
  }
  bool Open(const std::filesystem::path& path, std::string* why) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) *why = std::strerror(errno);
    return fd_ >= 0;
  }
  bool Write(const std::string& text) {
    if (::ftruncate(fd_, 0) != 0) return false;
    FdBuf buf(fd_);
    std::ostream os(&buf);
    os << text << std::flush;
    written_ = static_cast<bool>(os);
    return written_;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool created_ = false, written_ = false;
};

std::string ShownPath(const std::filesystem::path& p) {
  return p.string();
}

}  // namespace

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
  ReportFile report;
  if (!o.json.empty() && !report.Open(o.json, &why))
    return bad(o.json.string() + ": cannot write the report: " + why);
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

  int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int total = o.sessions * static_cast<int>(configs.size());
  jobs = std::min(jobs, total);

  // Work in chunks, a few per worker, so that long and short sessions even out across processes; which
  // process plays a session never changes its result.
  std::deque<SimTask> tasks;
  int chunk = std::max(1, (o.sessions * static_cast<int>(configs.size()) + jobs * 4 - 1) / (jobs * 4));
  for (int c = 0; c < static_cast<int>(configs.size()); ++c)
    for (int first = 0; first < o.sessions; first += chunk)
      tasks.push_back({c, first, std::min(chunk, o.sessions - first)});

  std::vector<ConfigRun> runs(configs.size());
  for (size_t c = 0; c < configs.size(); ++c) {
    runs[c].label = c == 0 ? "A" : "B";
    runs[c].path = ShownPath(configPaths[c]);
    runs[c].sessions.resize(static_cast<size_t>(o.sessions));
  }
  auto sink = [&](const SimTask& t, const SessionResult& r) {
    runs[static_cast<size_t>(t.config)].sessions[static_cast<size_t>(r.index)] = r;
  };
  // The run's scratch directory: every worker plays under it, and it goes when the run ends, also when a
  // worker was killed before it could tidy up.
  std::unique_ptr<TempDir> scratch;
  try {
    // Named after this process, so that what a run left behind can be told apart.
    scratch = std::make_unique<TempDir>(fmt::format("freeride-sim-{}", ::getpid()), ScratchBase());
  } catch (const std::exception& e) {
    err << "freeride simulate: " << e.what() << "\n";
    return 1;
  }
  auto jobText = [&](const SimTask& t) {
    return JobJson(configs[static_cast<size_t>(t.config)], model, o, assets, scratch->path(), t).dump();
  };

  Progress progress(err, o.progress, total);
  auto interrupted = [&](int signal) {
    progress.Clear();
    err << "freeride simulate: " << Interrupt::Interrupted(signal).what() << "\n";
    return 128 + signal;
  };
  progress.Update(0);
  int done = 0;
  if (o.self.empty()) {
    try {
      for (auto& t : tasks)
        RunJob(json::parse(jobText(t)), [&](const SessionResult& r) {
          sink(t, r);
          progress.Update(++done);
          Interrupt::Check();
        });
    } catch (const Interrupt::Interrupted& e) {
      return interrupted(e.signal);
    } catch (const std::exception& e) {
      progress.Clear();
      err << "freeride simulate: " << e.what() << "\n";
      return 1;
    }
  } else if (!RunWorkers(o.self, jobs, tasks, jobText, sink, progress, done, &why)) {
    // A worker that the same Ctrl-C ended first is part of the interruption, not a failure.
    if (int signal = Interrupt::Signal()) return interrupted(signal);
    progress.Clear();
    err << "freeride simulate: " << why << "\n";
    return 1;
  }
  progress.Clear();

  ReportHeader header{o.sessions, o.minutes, o.seed, ShownPath(modelPath)};
  WriteTextReport(out, header, runs);
  std::string where =
      o.self.empty() ? "in this process" : fmt::format("on {} worker process{}", jobs, jobs == 1 ? "" : "es");
  out << fmt::format("\n{} sessions in {:.1f} s {}\n", total, progress.Seconds(), where);
  if (!o.json.empty() && !report.Write(ReportJson(header, runs).dump(2) + "\n"))
    return bad(o.json.string() + ": cannot write the report");
  return 0;
}

int RunSimulateWorker(std::istream& in, std::ostream& out, std::ostream& err) {
  std::stringstream text;
  text << in.rdbuf();
  json job = json::parse(text.str(), nullptr, false);
  if (job.is_discarded() || !job.is_object()) {
    err << "simulate-worker: the job on standard input is not a JSON object\n";
    return 2;
  }
  try {
    RunJob(job, [&](const SessionResult& r) { out << r.ToJson().dump() << "\n" << std::flush; });
  } catch (const json::exception& e) {
    err << "simulate-worker: a bad job: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "simulate-worker: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int SimulateWorkerMain() {
  // Results go to the descriptor that standard output was; whatever else writes to standard output
  // while the game runs goes to /dev/null instead of into the results.
  int results = ::dup(1);
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (results < 0 || devnull < 0) {
    std::cerr << "simulate-worker: cannot set up its output\n";
    return 1;
  }
  std::cout.flush();
  ::dup2(devnull, 1);
  ::close(devnull);
  int status;
  {
    FdBuf buf(results);
    std::ostream out(&buf);
    status = RunSimulateWorker(std::cin, out, std::cerr);
    out.flush();
  }
  ::close(results);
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
  c.simulate->add_option("--seed", o.seed,
                         "seed of the players (default 1); the same seed gives the same report");
  c.simulate->add_option("--jobs", o.jobs, "worker processes (default: one per core)");
  c.simulate->add_option("--json", o.json, "also write the report as JSON to FILE");
  c.simulate->add_option("--trails", o.trails, "write every session's trail into DIR (A-00000.trail, ...)");
  c.simulate->add_option("--assets", o.assets, "assets directory (default: the build's)");
  c.worker = app.add_subcommand("simulate-worker", "");
  c.worker->group("");  // internal: started by `simulate`
}

std::optional<int> DispatchSimulate(SimulateCommands& c, const char* argv0) {
  if (c.worker && *c.worker) return SimulateWorkerMain();
  if (!c.simulate || !*c.simulate) return std::nullopt;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  c.options.self = ec ? std::filesystem::absolute(argv0) : self;
  c.options.progress = ::isatty(STDERR_FILENO);
  Interrupt::Catch();  // Ctrl-C stops the workers and removes the scratch directory before the process ends
  int status = RunSimulate(c.options, std::cout, std::cerr);
  Interrupt::EndIfNoted();
  return status;
}

}  // namespace freeride
