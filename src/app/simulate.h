// `freeride simulate`: what a remote configuration does to players, from many sessions of the real game
// on the virtual clock with a model of players.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace freeride {

struct SimulateOptions {
  std::filesystem::path config;       // the remote configuration under test
  std::filesystem::path versus;       // optional second configuration
  std::filesystem::path players;      // the player model; empty: assets/players.json
  int sessions = 100;
  double minutes = 10;                // upper bound of a session's length
  unsigned long long seed = 1;
  int jobs = 0;                       // worker processes; 0: the number of cores
  std::filesystem::path json;         // optional machine-readable report
  std::filesystem::path self;         // this executable, for the worker processes
};

int RunSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace freeride
