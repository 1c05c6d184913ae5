// A simulation split across processes or machines: `simulate --shard K/N` plays the sessions i with
// i mod N == K and writes their figures to a shard file; `simulate-merge` reads the N files back and writes
// the report one run of all the sessions would have written.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/simulate_report.h"

namespace CLI {
class App;
}

namespace freeride {

struct ShardPart {
  int index = 0, count = 1;
  bool Holds(int session) const { return session % count == index; }
};

// "K/N" with 0 <= K < N.
std::optional<ShardPart> ParseShardPart(std::string_view text, std::string* error);

// What makes two shards parts of one run: every input that changes a session's figures or the report.
struct RunIdentity {
  ReportHeader header;
  nlohmann::json model;                 // the player model as played (defaults and patch merged)
  std::vector<nlohmann::json> configs;  // the configurations as published, A then B
};

// A shard file: the run's identity, which shard, and the shard's sessions of each configuration.
nlohmann::json ShardFile(const ShardPart& shard, const RunIdentity& identity,
                         const std::vector<ConfigRun>& runs);

// The whole run back from its shard files: its identity (the report's header among it) and runs, every
// session in index order. None, with the reason naming the file, when the files are not the N shards of one
// run.
struct MergedRun {
  RunIdentity identity;
  std::vector<ConfigRun> runs;
};
std::optional<MergedRun> MergeShardFiles(const std::vector<std::filesystem::path>& files, std::string* error);

struct SimulateMergeOptions {
  std::vector<std::filesystem::path> files;
  std::filesystem::path json;
  std::filesystem::path html;    // optional page of charts, as `simulate --html` writes it
  std::filesystem::path assets;  // for the page's median sessions, played again; empty: the build's
};

// Exit status as `simulate`'s: 0 the report was written, 3 a check set to fail is breached, 2 bad files,
// 1 a session played again for the page failed.
int RunSimulateMerge(const SimulateMergeOptions& options, std::ostream& out, std::ostream& err);

struct SimulateMergeCommand {
  CLI::App* merge = nullptr;
  SimulateMergeOptions options;
};
void AddSimulateMergeCommand(CLI::App& app, SimulateMergeCommand& command);
std::optional<int> DispatchSimulateMerge(SimulateMergeCommand& command);

}  // namespace freeride
