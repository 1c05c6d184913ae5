/*
 * Runs the program through four scripted sessions, then searches what they leave behind for the ad
 * identifiers. Trail and stderr text of all the sessions is gathered into one string and searched
 * first; the files under the data directory are read afterwards, along with their permission bits.
 * The search terms are taken from settings.json at run time, so no identifier is spelled out here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sessions that touch every ad format on both networks, analytics and the remote configuration leave
// the SDK key nowhere, and ad unit identifiers only in the records that carry them by design.
TEST(SecretsTest, KeysStayOutOfTheTrailTheLogAndTheDataDirectory) {
  TempDir dir("freeride-secrets");
  auto data = dir.path() / "data";
  auto trail = dir.path() / "trail.txt";
  const std::string tests = FREERIDE_TESTS_DIR;
  std::string all;
  int n = 0;
  std::filesystem::create_directories(data);
  // The walk at the end does not yield this top directory itself, so its mode is set here and not
  // checked there.
  std::filesystem::permissions(data, std::filesystem::perms::owner_all);
  for (const char* script : {"/../assets/demo/first-session.frs", "/scenarios/unlock_admob.frs",
                             "/scenarios/app_open_resume.frs", "/scenarios/remote_config.frs"}) {
    // Each session gets its own directory, data/0 to data/3, which the test does not create, so
    // the modes checked later are not the test's doing.
    std::string cmd = std::string(FREERIDE_BINARY) + " run " + tests + script + " --data-dir " +
                      (data / std::to_string(n++)).string() + " --trail " + trail.string() + " 2>" +
                      (dir.path() / "err.txt").string();
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << script << ": " << ReadAll(dir.path() / "err.txt");
    // Collected inside the loop because the next session's redirect truncates err.txt.
    all += ReadAll(trail) + ReadAll(dir.path() / "err.txt");
  }

  auto settings =
      nlohmann::json::parse(ReadAll(std::filesystem::path(FREERIDE_ASSETS_DIR) / "settings.json"));
  const std::string sdkKey = settings["ads"]["mediation"]["sdkKey"];
  std::vector<std::string> units;
  // Every entry except sdkKey counts as a unit, so a format added to the settings is covered
  // without a change here.
  for (auto* network : {"mediation", "admob"})
    for (auto& [format, id] : settings["ads"][network].items())
      if (format != "sdkKey") units.push_back(id);

  EXPECT_EQ(all.find(sdkKey), std::string::npos) << "the SDK key reached the trail or the log";
  std::istringstream lines(all);
  // Without this flag the loop below would also pass when no line held a unit.
  bool sawUnit = false;
  for (std::string line; std::getline(lines, line);) {
    for (auto& unit : units) {
      if (line.find(unit) == std::string::npos) continue;
      sawUnit = true;
      EXPECT_TRUE(line.starts_with("analytics ad_impression ") ||
                  line.starts_with("attribution af_ad_revenue "))
          << "an ad unit in: " << line;
    }
  }
  EXPECT_TRUE(sawUnit) << "the sessions reported no ad revenue at all";

  struct stat st {};
  for (auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    if (entry.is_directory()) {
      ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
      // The mask drops the file type bits; the rest must match exactly, so 0750 fails just as 0755
      // does.
      EXPECT_EQ(st.st_mode & 0777, 0700u) << entry.path();
      continue;
    }
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
    std::string text = ReadAll(entry.path());
    EXPECT_EQ(text.find(sdkKey), std::string::npos) << entry.path();
    // These two files are excused from the unit search only; the key search above covers them too.
    bool carriesUnits =
        entry.path().filename() == "analytics.jsonl" || entry.path().filename() == "attribution.jsonl";
    if (!carriesUnits) {
      for (auto& unit : units)
        EXPECT_EQ(text.find(unit), std::string::npos) << unit << " in " << entry.path();
    }
  }
}

}  // namespace
}  // namespace freeride
