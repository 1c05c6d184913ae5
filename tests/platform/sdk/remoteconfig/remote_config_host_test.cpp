#include "platform/sdk/remoteconfig/remote_config_host.h"

#include <gtest/gtest.h>

#include "platform/sdk/remoteconfig/remote_config_test_support.h"

namespace freeride {
namespace {

class RemoteConfigHostTest : public ::testing::Test {
 protected:
  void SetUp() override { rc_test::ResetHostWideState(); }
  void TearDown() override { rc_test::ResetHostWideState(); }
};

TEST_F(RemoteConfigHostTest, ScriptCommandsDriveTheSimulatorAndRefuseMalformedLines) {
  rc_test::TempDir assets;
  assets.Write("remote-config.json", R"({"AdTime": 180, "InGameAd": true})");
  RemoteConfigHost::BeginSession(assets.path());
  auto& sim = *RemoteConfigSimulator::Instance();
  EXPECT_EQ(sim.published(), Json::parse(R"({"AdTime": 180, "InGameAd": true})"));

  std::string why;
  ASSERT_TRUE(RemoteConfigHost::RunScriptCommand({"set", "AdTime", "30"}, &why)) << why;
  ASSERT_TRUE(RemoteConfigHost::RunScriptCommand({"unset", "InGameAd"}, &why)) << why;
  ASSERT_TRUE(RemoteConfigHost::RunScriptCommand({"fail", "on"}, &why)) << why;
  EXPECT_EQ(sim.published(), Json::parse(R"({"AdTime": 30})"));
  EXPECT_TRUE(sim.fail());
  ASSERT_TRUE(RemoteConfigHost::RunScriptCommand({"fail", "off"}, &why)) << why;
  EXPECT_FALSE(sim.fail());

  const std::vector<std::vector<std::string>> bad = {
      {},        {"sett", "A", "1"}, {"set", "A"},    {"set", "", "1"}, {"set", "A", "1", "2"},
      {"unset"}, {"fail"},           {"fail", "yes"},
  };
  for (const auto& line : bad) {
    why.clear();
    EXPECT_FALSE(RemoteConfigHost::RunScriptCommand(line, &why)) << ::testing::PrintToString(line);
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(sim.published(), Json::parse(R"({"AdTime": 30})"));

  // A new session starts again from the published file.
  RemoteConfigHost::BeginSession(assets.path());
  EXPECT_EQ(sim.published()["AdTime"], 180);
}

TEST_F(RemoteConfigHostTest, CommandLineSourceOverridesTheSettings) {
  std::string why;
  EXPECT_FALSE(RemoteConfigHost::SelectSource("http://192.168.1.5/rc", "/tmp", &why));
  EXPECT_NE(why.find("--remote-config"), std::string::npos);
  EXPECT_FALSE(RemoteConfigService::sourceOverride());

  ASSERT_TRUE(RemoteConfigHost::SelectSource("values.json", "/srv/qa", &why)) << why;
  EXPECT_EQ(RemoteConfigService::sourceOverride(),
            (RemoteConfigSourceChoice{RemoteConfigSourceChoice::Kind::File, "/srv/qa/values.json"}));
  ASSERT_TRUE(RemoteConfigHost::SelectSource("https://config.example.com/freeride", "/", &why)) << why;
  EXPECT_EQ(RemoteConfigService::sourceOverride()->kind, RemoteConfigSourceChoice::Kind::Http);
  RemoteConfigHost::ClearSourceOverride();
  EXPECT_FALSE(RemoteConfigService::sourceOverride());
}

}  // namespace
}  // namespace freeride
