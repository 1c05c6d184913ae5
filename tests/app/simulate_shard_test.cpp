#include "app/simulate_shard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/simulate.h"
#include "helpers/sim_scratch.h"

namespace freeride {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using Dir = test::SimScratch;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The text report without the run's timing line, which a merge cannot know.
std::string WithoutTiming(const std::string& text) {
  size_t end = text.rfind("\n\n");
  return end == std::string::npos ? text : text.substr(0, end + 1);
}

struct Shards {
  const Dir& dir;
  SimulateOptions base;

  // Plays shards 0..n-1 of the run into NAME-K.json; their paths.
  std::vector<fs::path> Play(int n, const std::string& name) {
    std::vector<fs::path> files;
    for (int k = 0; k < n; ++k) {
      SimulateOptions o = base;
      o.shard = std::to_string(k) + "/" + std::to_string(n);
      o.json = dir.path() / (name + "-" + std::to_string(k) + ".json");
      std::ostringstream out, err;
      EXPECT_EQ(RunSimulate(o, out, err), 0) << err.str();
      files.push_back(o.json);
    }
    return files;
  }
  // The merge's status; its text in `out`, its JSON report as text in `report`, its page in `page` when
  // asked for one.
  int Merge(const std::vector<fs::path>& files, std::string* out, std::string* report, std::string* err,
            std::string* page = nullptr) {
    SimulateMergeOptions m{
        files, dir.path() / "merged.json", page ? dir.path() / "merged.html" : fs::path(), {}};
    fs::remove(m.json);
    if (page) fs::remove(m.html);
    std::ostringstream o, e;
    int status = RunSimulateMerge(m, o, e);
    *out = o.str();
    *err = e.str();
    if (report) *report = fs::exists(m.json) ? Read(m.json) : "";
    if (page) *page = fs::exists(m.html) ? Read(m.html) : "";
    return status;
  }
};

TEST(SimulateShardTest, AThousandSessionsInOneThreeOrEightShardsMergeToTheReportAndPageOfOneRun) {
  Dir dir;
  Shards shards{dir, {}};
  shards.base.config = dir.Write("config.json", test::ShippedRemoteConfig());
  shards.base.sessions = 1000;
  shards.base.minutes = 0.1;  // the report's layout and arithmetic do not need long sessions
  shards.base.seed = 11;
  shards.base.jobs = 4;

  SimulateOptions whole = shards.base;
  whole.json = dir.path() / "whole.json";
  whole.html = dir.path() / "whole.html";
  std::ostringstream wholeOut, wholeErr;
  ASSERT_EQ(RunSimulate(whole, wholeOut, wholeErr), 0) << wholeErr.str();
  std::string wantText = WithoutTiming(wholeOut.str()), wantJson = Read(whole.json),
              wantPage = Read(whole.html);
  ASSERT_NE(wantText.find("Ad policy, A"), std::string::npos) << wantText;
  // The merge's page has its median session played again too, not "no session was played again".
  ASSERT_NE(wantPage.find("A: session "), std::string::npos);

  for (int n : {1, 3, 8}) {
    std::string text, report, err, page;
    // The page costs a merge two sessions more; two shard counts show it is the same page.
    ASSERT_EQ(
        shards.Merge(shards.Play(n, "s" + std::to_string(n)), &text, &report, &err, n < 8 ? &page : nullptr),
        0)
        << err;
    EXPECT_EQ(text, wantText) << n << " shards";
    EXPECT_EQ(report, wantJson) << n << " shards";
    if (n < 8) {
      EXPECT_TRUE(page == wantPage) << n << " shards: the page differs";
    }
  }
}

TEST(SimulateShardTest, ShardsOfTwoConfigurationsMergeAndShardsOfDifferentRunsAreRefused) {
  Dir dir;
  json other = test::ShippedRemoteConfig();
  other["GamesAdTimer"] = 20;
  Shards shards{dir, {}};
  shards.base.config = dir.Write("a.json", test::ShippedRemoteConfig());
  shards.base.versus = dir.Write("b.json", other);
  shards.base.sessions = 5;
  shards.base.minutes = 0.3;
  shards.base.jobs = 2;
  // A policy in force: a merge judges it as one run would, with its status.
  shards.base.policy = dir.Write("policy.json", json::parse(R"({"checks": {"too_soon": "fail"}})"));
  shards.base.players = dir.Write("players.json", json::parse(R"({"returningShare": 1})"));

  SimulateOptions whole = shards.base;
  whole.json = dir.path() / "whole.json";
  std::ostringstream wholeOut, wholeErr;
  ASSERT_EQ(RunSimulate(whole, wholeOut, wholeErr), 3) << wholeErr.str();
  auto three = shards.Play(3, "three");
  std::string text, report, err;
  EXPECT_EQ(shards.Merge(three, &text, &report, &err), 3) << err;
  EXPECT_EQ(text, WithoutTiming(wholeOut.str()));
  EXPECT_EQ(report, Read(whole.json));
  std::string wantErr = wholeErr.str();
  for (size_t at = 0; (at = wantErr.find("freeride simulate:", at)) != std::string::npos; at += 24)
    wantErr.replace(at, 18, "freeride simulate-merge:");
  EXPECT_EQ(err, wantErr) << "the same breaches named";

  Shards reseeded = shards;
  reseeded.base.seed = 2;
  auto otherSeed = reseeded.Play(3, "seed2");
  auto two = shards.Play(2, "two");
  fs::path notShard = dir.Write("not-a-shard.json", json::parse(R"({"sessions": 5})"));
  struct Bad {
    std::vector<fs::path> files;
    std::string reason;
  };
  const Bad bad[] = {
      {{three[0], three[1], otherSeed[2]},
       "seed2-2.json: another run than " + three[0].string() + " (seed not the same)"},
      {{three[0], three[1], two[1]},
       "two-1.json: one of 2 shards, but " + three[0].string() + " is one of 3"},
      {{three[0], three[1], three[1]}, "three-1.json are both shard 1/3"},
      {{three[0], three[2]}, "shards missing: 1/3"},
      {{three[0], notShard}, "not-a-shard.json: not a shard file"},
  };
  for (auto& b : bad) {
    EXPECT_EQ(shards.Merge(b.files, &text, nullptr, &err), 2) << b.reason;
    EXPECT_NE(err.find(b.reason), std::string::npos) << err;
    EXPECT_EQ(text, "");
  }

  // A page that would overwrite a shard or the JSON report is refused before anything is merged.
  for (auto& [html, says] : std::vector<std::pair<fs::path, std::string>>{
           {three[1], "three-1.json: is also the page to write"},
           {dir.path() / "merged.json", "merged.json: is also the JSON report"}}) {
    std::string before = Read(three[1]);
    std::ostringstream mo, me;
    EXPECT_EQ(RunSimulateMerge({three, dir.path() / "merged.json", html, {}}, mo, me), 2) << html;
    EXPECT_NE(me.str().find(says), std::string::npos) << me.str();
    EXPECT_EQ(mo.str(), "");
    EXPECT_EQ(Read(three[1]), before);
  }

  SimulateOptions o = shards.base;
  o.shard = "3/3";
  o.json = dir.path() / "x.json";
  std::ostringstream out, e;
  EXPECT_EQ(RunSimulate(o, out, e), 2);
  EXPECT_NE(e.str().find("--shard: '3/3' is not K/N with 0 <= K < N"), std::string::npos) << e.str();
}

}  // namespace
}  // namespace freeride
