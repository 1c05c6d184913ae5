// `freeride simulate`: what a remote configuration does to players, from many sessions of the real game
// on the virtual clock with a model of players.
#pragma once

#include <filesystem>
#include <istream>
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
  int jobs = 0;                  // worker processes; 0: the number of cores
  std::filesystem::path json;    // optional machine-readable report
  std::filesystem::path trails;  // optional directory for every session's trail
  std::filesystem::path self;    // this executable, for the worker processes; empty: run in this process
  std::filesystem::path assets;  // empty: the build's assets
  bool progress = false;         // a progress bar on `err` (for a terminal)
};

// Exit status: 0 the report was written, 1 a worker failed, 2 bad arguments or input files, 128 + N when
// signal N stopped the run (once Interrupt::Catch was called): its workers are stopped and reaped and the
// scratch directory is removed before it returns.
int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err);

// The hidden `simulate-worker` subcommand: reads one job (JSON) from `in`, plays its sessions in this
// process and writes one JSON line per session to `out`. 0 when every session ran.
int RunSimulateWorker(std::istream& in, std::ostream& out, std::ostream& err);
// The same on the process's standard streams, with the results kept apart from anything else that might
// write to standard output.
int SimulateWorkerMain();

// The host's `simulate` and hidden `simulate-worker` subcommands: added to its command line before
// parsing; after parsing, DispatchSimulate runs the one chosen (nothing when neither was).
struct SimulateCommands {
  CLI::App* simulate = nullptr;
  CLI::App* worker = nullptr;
  SimulateOptions options;
};
void AddSimulateCommands(CLI::App& app, SimulateCommands& commands);
std::optional<int> DispatchSimulate(SimulateCommands& commands, const char* argv0);

}  // namespace freeride
