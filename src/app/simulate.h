// `freeride simulate`: what a remote configuration does to players, from many sessions of the real game
// on the virtual clock with a model of players.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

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

// The host's `simulate` subcommand: added to its command line before parsing; after parsing,
// DispatchSimulate runs it when it was chosen (nothing otherwise).
struct SimulateCommands {
  CLI::App* simulate = nullptr;
  SimulateOptions options;
};
void AddSimulateCommands(CLI::App& app, SimulateCommands& commands);
std::optional<int> DispatchSimulate(SimulateCommands& commands);

}  // namespace freeride
