// `freeride simulate`: what a remote configuration does to players, from many sessions of the real game
// on the virtual clock with a model of players.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/simulate_session.h"
#include "app/simulate_shard.h"

namespace CLI {
class App;
}

namespace freeride {

struct SimulateOptions {
  std::filesystem::path config;   // the remote configuration under test
  std::filesystem::path versus;   // optional second configuration
  std::filesystem::path players;  // the player model; empty: assets/players.json
  int sessions = 100;
  double minutes = 10;  // upper bound of a session's length
  unsigned long long seed = 1;
  int jobs = 0;                  // sessions played at once, each on a thread; 0: the number of cores
  std::filesystem::path json;    // optional machine-readable report
  std::filesystem::path html;    // optional page of charts (simulate_html.h)
  std::filesystem::path trails;  // optional directory for every session's trail
  std::filesystem::path assets;  // empty: the build's assets
  std::filesystem::path policy;  // ad-policy options (JSON); empty: every check warns, 60 s between ads
  std::string shard;             // "K/N": play only the sessions i with i mod N == K, into a shard file
  bool progress = false;         // a progress bar on `err` (for a terminal)
};

// Plays the sessions on threads of this process, each in a World and an outside world of its own.
// Exit status: 0 the report was written, 1 a session failed (an exception escaped it; the message names
// it), 2 bad arguments or input files, 3 an ad-policy check set to fail was breached, 128 + N when signal
// N stopped the run (once Interrupt::Catch was called). With a shard, the shard file takes the place of
// the reports (in `json`) and the policy is judged when the shards are merged. Either way the threads have
// ended and the scratch directory is removed before it returns.
int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err);

// What every session of a configuration shares, A then B, for a run of `identity` played with the assets in
// `assets`, each session's trail into `trails` when set. None, with the reason, when the player model does
// not parse.
std::optional<std::vector<SimJob>> RunJobs(const RunIdentity& identity, const std::filesystem::path& assets,
                                           const std::filesystem::path& trails, std::string* error);

// The page of a run whose reports were written (WriteReports found each run's policy breaches): each
// configuration's median session is played again from `jobs` for the timeline, on up to `threads` threads.
// A session's result depends only on its job and index, so the page is the same whether the run was played
// here or merged from shards. None, with the reason, when a session failed or a signal stopped them.
std::optional<std::string> RunPage(const ReportHeader& header, const std::vector<ConfigRun>& runs,
                                   const std::vector<SimJob>& jobs, int threads, std::string* error);

// Whether two paths name the same file (one that does not exist yet is compared by its absolute path).
bool NamesSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The host's `simulate` subcommand: added to its command line before parsing; after parsing,
// DispatchSimulate runs it when it was chosen (nothing otherwise).
struct SimulateCommands {
  CLI::App* simulate = nullptr;
  SimulateOptions options;
};
void AddSimulateCommands(CLI::App& app, SimulateCommands& commands);
std::optional<int> DispatchSimulate(SimulateCommands& commands);

}  // namespace freeride
