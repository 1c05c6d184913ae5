#include "platform/sdk/remoteconfig/remote_config_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/engine/log.h"
#include "platform/sdk/remoteconfig/remote_config_simulator.h"
#include "platform/sdk/remoteconfig/remote_config_test_support.h"

namespace freeride {
namespace {

using rc_test::StepUntil;
using rc_test::TempDir;

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RemoteConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { rc_test::ResetHostWideState(); }
  void TearDown() override { rc_test::ResetHostWideState(); }

  static WorldOptions Options(const std::filesystem::path& assets, const std::filesystem::path& data = {}) {
    WorldOptions o;
    o.assetsDir = assets;
    o.dataDir = data;
    return o;
  }
  // Initialises and signs in; the service's completions arrive at later frames.
  static void SignIn(World& world, RemoteConfigService& service) {
    service.InitializeAsync();
    ASSERT_TRUE(StepUntil(world, [&] { return service.initialized(); }));
    service.SignInAnonymouslyAsync();
    ASSERT_TRUE(StepUntil(world, [&] { return service.IsSignedIn(); }));
  }
  // One fetch, as the notification reports it.
  static std::optional<ConfigResponse> Fetch(World& world, RemoteConfigService& service) {
    std::optional<ConfigResponse> seen;
    int token = service.FetchCompleted.Subscribe([&](const ConfigResponse& r) { seen = r; });
    service.FetchConfigsAsync({}, {});
    EXPECT_FALSE(seen) << "a fetch completes at a later frame, never inside the call";
    StepUntil(world, [&] { return seen.has_value(); });
    service.FetchCompleted.Unsubscribe(token);
    return seen;
  }

  TempDir assets;  // no settings and no published values unless a test writes them
};

TEST_F(RemoteConfigServiceTest, TypedReadsReturnValuesAndFallBackOnMissingOrWrongTypes) {
  World world(Options(assets.path()));
  auto& service = *RemoteConfigService::Instance();
  RemoteConfigSimulator::Instance()->Publish(Json::parse(R"({
    "flag": true, "count": 30, "big": 3000000000, "ratio": 0.25, "huge": 1e300, "name": "v1.2",
    "obj": {"a": [1, 2]}, "list": [1], "nothing": null
  })"));
  SignIn(world, service);
  auto r = Fetch(world, service);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->requestStatus, ConfigRequestStatus::Success);
  EXPECT_EQ(r->requestOrigin, ConfigOrigin::Remote);

  LogCapture log;
  EXPECT_TRUE(service.GetBool("flag", false));
  EXPECT_EQ(service.GetInt("count", -1), 30);
  EXPECT_FLOAT_EQ(service.GetFloat("ratio", -1), 0.25f);
  EXPECT_FLOAT_EQ(service.GetFloat("count", -1), 30.f);  // an integer is a number too
  EXPECT_EQ(service.GetString("name", "x"), "v1.2");
  EXPECT_EQ(service.GetJson("obj"), R"({"a":[1,2]})");
  EXPECT_EQ(service.GetJson("list"), "[1]");
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

  // Missing keys: the fallback, silently.
  EXPECT_TRUE(service.GetBool("absent", true));
  EXPECT_EQ(service.GetInt("absent", 7), 7);
  EXPECT_EQ(service.GetJson("absent"), "{}");
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

  // Wrong JSON types: the fallback, with one warning naming the key however often it is read.
  struct Case {
    std::function<bool()> readsFallback;
    const char* key;
  };
  const Case cases[] = {
      {[&] { return service.GetBool("count", true) == true; }, "count"},
      {[&] { return service.GetInt("ratio", 5) == 5; }, "ratio"},
      {[&] { return service.GetInt("big", 5) == 5; }, "big"},      // beyond 32 bits
      {[&] { return service.GetFloat("huge", 2) == 2; }, "huge"},  // beyond float
      {[&] { return service.GetString("flag", "fb") == "fb"; }, "flag"},
      {[&] { return service.GetJson("name", "{}") == "{}"; }, "name"},
      {[&] { return service.GetBool("nothing", true) == true; }, "nothing"},
  };
  for (const auto& c : cases) {
    log.Clear();
    EXPECT_TRUE(c.readsFallback()) << c.key;
    EXPECT_TRUE(c.readsFallback()) << c.key;
    ASSERT_EQ(log.Count(LogLevel::Warning), 1u) << c.key;
    EXPECT_NE(log.lines()[0].message.find(std::string("'") + c.key + "'"), std::string::npos) << c.key;
  }

  // New values: a wrong type is worth a warning again.
  ASSERT_TRUE(Fetch(world, service));
  log.Clear();
  service.GetBool("count", false);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(RemoteConfigServiceTest, FailedFetchReportsItsOutcomeAndKeepsTheLastGoodValues) {
  World world(Options(assets.path()));
  auto& service = *RemoteConfigService::Instance();
  bool online = true;
  service.SetConnectivityCheck([&] { return online; });

  // Before sign-in nothing is fetched.
  auto early = Fetch(world, service);
  ASSERT_TRUE(early);
  EXPECT_EQ(early->requestStatus, ConfigRequestStatus::Failed);
  EXPECT_EQ(early->requestOrigin, ConfigOrigin::Default);
  EXPECT_EQ(RemoteConfigSimulator::Instance()->fetchCount(), 0);

  SignIn(world, service);
  RemoteConfigSimulator::Instance()->Publish({{"AdTime", 90}});
  ASSERT_EQ(Fetch(world, service)->requestStatus, ConfigRequestStatus::Success);

  RemoteConfigSimulator::Instance()->SetValue("AdTime", 10);
  RemoteConfigSimulator::Instance()->SetFail(true);
  LogCapture log;
  auto failed = Fetch(world, service);
  EXPECT_EQ(failed->requestStatus, ConfigRequestStatus::Failed);
  EXPECT_EQ(failed->requestOrigin, ConfigOrigin::Remote);  // still the values of the last good fetch
  EXPECT_FALSE(failed->error.empty());
  EXPECT_EQ(service.GetInt("AdTime"), 90);
  EXPECT_TRUE(log.ContainsText("Remote config fetch failed"));

  RemoteConfigSimulator::Instance()->SetFail(false);
  online = false;
  EXPECT_FALSE(service.CheckForInternetConnection());
  auto offline = Fetch(world, service);
  EXPECT_EQ(offline->requestStatus, ConfigRequestStatus::Failed);
  EXPECT_NE(offline->error.find("internet"), std::string::npos);
  EXPECT_EQ(service.GetInt("AdTime"), 90);

  online = true;
  EXPECT_EQ(Fetch(world, service)->requestStatus, ConfigRequestStatus::Success);
  EXPECT_EQ(service.GetInt("AdTime"), 10);
}

TEST_F(RemoteConfigServiceTest, SimulatorSwitchesFailInitialiseAndSignIn) {
  World world(Options(assets.path()));
  auto& service = *RemoteConfigService::Instance();
  RemoteConfigSimulator::Instance()->SetFailInitialize(true);
  RemoteConfigSimulator::Instance()->SetFailSignIn(true);
  bool initDone = false, signInDone = false;
  auto init = service.InitializeAsync();
  auto signIn = service.SignInAnonymouslyAsync();
  StepUntil(world, [&] { return (initDone = init.done()) && (signInDone = signIn.done()); });
  EXPECT_TRUE(initDone && signInDone);
  EXPECT_FALSE(service.initialized());
  EXPECT_FALSE(service.IsSignedIn());
}

TEST_F(RemoteConfigServiceTest, BadPayloadsFailTheFetch) {
  TempDir data;
  auto file = data.path() / "values.json";
  std::string big = R"({"pad": ")" + std::string(kMaxConfigPayloadBytes, 'x') + "\"}";
  std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    const char* name;
    std::optional<std::string> body;  // nullopt: no file at all
    const char* error;
  } cases[] = {
      {"not JSON", "{\"AdTime\": ", "file is not valid JSON"},
      {"a list", "[1, 2]", "not a JSON object"},
      {"a string", "\"AdTime\"", "not a JSON object"},
      {"over 1 MiB", big, "too large"},
      {"nested too deeply", "{\"a\": " + deep + "}", "nested too deeply"},
      {"missing file", std::nullopt, "not found"},
  };
  World world(Options(assets.path()));
  auto& service = *RemoteConfigService::Instance();
  service.UseSource(MakeRemoteConfigSource({RemoteConfigSourceChoice::Kind::File, file.string()}));
  SignIn(world, service);
  data.Write("values.json", R"({"AdTime": 90})");
  ASSERT_EQ(Fetch(world, service)->requestStatus, ConfigRequestStatus::Success);

  for (const auto& c : cases) {
    std::filesystem::remove(file);
    if (c.body) data.Write("values.json", *c.body);
    auto r = Fetch(world, service);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->requestStatus, ConfigRequestStatus::Failed) << c.name;
    EXPECT_NE(r->error.find(c.error), std::string::npos) << c.name << ": " << r->error;
    EXPECT_EQ(service.GetInt("AdTime"), 90) << c.name;
  }
  // A payload of exactly the limit is still fine.
  std::string exact = R"({"AdTime": 5, "pad": ")";
  exact += std::string(kMaxConfigPayloadBytes - exact.size() - 2, 'x') + "\"}";
  ASSERT_EQ(exact.size(), kMaxConfigPayloadBytes);
  data.Write("values.json", exact);
  EXPECT_EQ(Fetch(world, service)->requestStatus, ConfigRequestStatus::Success);
  EXPECT_EQ(service.GetInt("AdTime"), 5);
}

TEST_F(RemoteConfigServiceTest, LastGoodValuesAreCachedPrivatelyAcrossLaunches) {
  TempDir data;
  auto cache = data.path() / RemoteConfigService::kCacheFile;
  {
    World world(Options(assets.path(), data.path()));
    auto& service = *RemoteConfigService::Instance();
    EXPECT_EQ(service.origin(), ConfigOrigin::Default);
    SignIn(world, service);
    RemoteConfigSimulator::Instance()->Publish({{"RateUsTimer", 30}});
    ASSERT_EQ(Fetch(world, service)->requestStatus, ConfigRequestStatus::Success);
  }
  struct stat st {};
  ASSERT_EQ(::stat(cache.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(cache.string() + ".tmp"));

  {
    // The next launch starts from the cache; a failed fetch keeps it.
    World world(Options(assets.path(), data.path()));
    auto& service = *RemoteConfigService::Instance();
    EXPECT_EQ(service.origin(), ConfigOrigin::Cached);
    EXPECT_EQ(service.GetInt("RateUsTimer"), 30);
    RemoteConfigSimulator::Instance()->SetFail(true);
    SignIn(world, service);
    auto r = Fetch(world, service);
    EXPECT_EQ(r->requestStatus, ConfigRequestStatus::Failed);
    EXPECT_EQ(r->requestOrigin, ConfigOrigin::Cached);
    EXPECT_EQ(service.GetInt("RateUsTimer"), 30);
  }

  // A damaged cache is ignored with a warning, not trusted and not fatal.
  for (const char* damaged : {"{\"values\": [1]}", "not json", "{\"RateUsTimer\": 30}"}) {
    rc_test::TempDir d;
    d.Write(RemoteConfigService::kCacheFile, damaged);
    LogCapture log;
    World world(Options(assets.path(), d.path()));
    auto& service = *RemoteConfigService::Instance();
    EXPECT_EQ(service.origin(), ConfigOrigin::Default) << damaged;
    EXPECT_TRUE(service.values().empty()) << damaged;
    EXPECT_TRUE(log.ContainsText("remote config cache")) << damaged;
  }
}

// Whatever a fetch accepted comes back at the next launch: a body that printing again would make longer
// than the cache may be (1e9 alone prints as 1000000000.0), and one nested as deep as a body may be.
TEST_F(RemoteConfigServiceTest, AnAcceptedBodyReadsBackFromTheCache) {
  std::string long1e9 = R"({"AdTime": 45, "pad": [)";
  while (long1e9.size() < kMaxConfigPayloadBytes - 8) long1e9 += "1e9,";
  long1e9 += "1e9]}";
  const int lists = kMaxConfigNesting - 1;  // inside the body's own object
  const std::string deep =
      R"({"AdTime": 45, "pad": )" + std::string(lists, '[') + std::string(lists, ']') + "}";
  const std::pair<const char*, std::string> bodies[] = {{"long", long1e9}, {"deep", deep}};
  for (const auto& [name, body] : bodies) {
    SCOPED_TRACE(name);
    ASSERT_LE(body.size(), kMaxConfigPayloadBytes);
    TempDir data, files;
    files.Write("values.json", body);
    {
      World world(Options(assets.path(), data.path()));
      auto& service = *RemoteConfigService::Instance();
      service.UseSource(MakeRemoteConfigSource(
          {RemoteConfigSourceChoice::Kind::File, (files.path() / "values.json").string()}));
      SignIn(world, service);
      ASSERT_EQ(Fetch(world, service)->requestStatus, ConfigRequestStatus::Success);
    }
    LogCapture log;
    World world(Options(assets.path(), data.path()));
    auto& service = *RemoteConfigService::Instance();
    EXPECT_EQ(service.origin(), ConfigOrigin::Cached);
    EXPECT_EQ(service.GetInt("AdTime"), 45);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  }
}

// The cache and its temporary file are the game's own names in its data directory: a link planted at
// either is not followed (the file it points at keeps its bytes and its mode), a pipe is not waited on.
TEST_F(RemoteConfigServiceTest, CacheWritesAndReadsNeverFollowLinksOrWaitOnPipes) {
  struct Case {
    const char* name;
    const char* planted;  // the name in the data directory
    bool fifo;            // a named pipe instead of a link
  } cases[] = {
      {"the cache linked to another file", RemoteConfigService::kCacheFile, false},
      {"the temporary file linked to another file", "remote-config-cache.json.tmp", false},
      {"a pipe as the temporary file", "remote-config-cache.json.tmp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data, elsewhere;
    const auto target = elsewhere.Write("notes.txt", R"({"values": {"AdTime": 1}})");
    ::chmod(target.c_str(), 0644);
    const auto planted = data.path() / c.planted;
    if (c.fifo)
      ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
    else
      std::filesystem::create_symlink(target, planted);
    {
      LogCapture log;
      World world(Options(assets.path(), data.path()));
      auto& service = *RemoteConfigService::Instance();
      EXPECT_EQ(service.origin(), ConfigOrigin::Default);  // a linked cache is not read either
      SignIn(world, service);
      RemoteConfigSimulator::Instance()->Publish({{"AdTime", 45}});
      ASSERT_EQ(Fetch(world, service)->requestStatus, ConfigRequestStatus::Success);
    }
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadText(target), R"({"values": {"AdTime": 1}})");
    EXPECT_FALSE(std::filesystem::is_symlink(data.path() / RemoteConfigService::kCacheFile));
    World world(Options(assets.path(), data.path()));
    EXPECT_EQ(RemoteConfigService::Instance()->GetInt("AdTime"), 45);
  }
}

TEST_F(RemoteConfigServiceTest, SourceChoicesParseAndRefuseUnsafeAddresses) {
  using Kind = RemoteConfigSourceChoice::Kind;
  struct Case {
    const char* text;
    std::optional<Kind> kind;  // nullopt: refused
  } cases[] = {
      {"simulator", Kind::Simulator},
      {"https://config.example.com/freeride", Kind::Http},
      {"HTTPS://config.example.com:8443/", Kind::Http},
      {"http://127.0.0.1:8080/rc", Kind::Http},
      {"http://127.3.4.5", Kind::Http},
      {"http://localhost:9000", Kind::Http},
      {"http://[::1]:9000/", Kind::Http},
      {"values.json", Kind::File},
      {"/etc/freeride/values.json", Kind::File},
      {"http://example.com/rc", std::nullopt},
      {"http://10.0.0.1/rc", std::nullopt},
      {"http://128.0.0.1/", std::nullopt},
      {"http://[::2]/", std::nullopt},
      {"http://127.0.0.1.example.com/", std::nullopt},
      {"ftp://127.0.0.1/rc", std::nullopt},
      {"https://user:secret@config.example.com/", std::nullopt},
      {"https://config.example.com/rc?key=1", std::nullopt},
      {"https://config.example.com:99999/", std::nullopt},
      {"https://config.example.com:/", std::nullopt},
      {"https://bad host/", std::nullopt},
      {"https://config.example.com/a b", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string why;
    auto choice = RemoteConfigSourceChoice::Parse(c.text, "/base", &why);
    ASSERT_EQ(choice.has_value(), c.kind.has_value()) << c.text << ": " << why;
    if (!choice) {
      EXPECT_FALSE(why.empty()) << c.text;
      EXPECT_EQ(why.find("secret"), std::string::npos) << "a refusal never echoes credentials";
      continue;
    }
    EXPECT_EQ(choice->kind, *c.kind) << c.text;
  }
  EXPECT_EQ(RemoteConfigSourceChoice::Parse("values.json", "/base", nullptr)->location, "/base/values.json");
}

TEST_F(RemoteConfigServiceTest, SourceComesFromTheOverrideOrTheSettings) {
  assets.Write("settings.json", R"({"remoteConfig": {"source": "published.json"}})");
  assets.Write("published.json", R"({"AdTime": 42})");
  {
    World world(Options(assets.path()));
    auto& service = *RemoteConfigService::Instance();
    EXPECT_EQ(service.sourceDescription(), "file " + (assets.path() / "published.json").string());
    SignIn(world, service);
    ASSERT_EQ(Fetch(world, service)->requestStatus, ConfigRequestStatus::Success);
    EXPECT_EQ(service.GetInt("AdTime"), 42);
  }
  {
    RemoteConfigService::SetSourceOverride(RemoteConfigSourceChoice{});
    World world(Options(assets.path()));
    EXPECT_EQ(RemoteConfigService::Instance()->sourceDescription(), "simulator");
    RemoteConfigService::SetSourceOverride(std::nullopt);
  }
  {
    // A refused source is a clear error, and the platform does not initialise.
    assets.Write("settings.json", R"({"remoteConfig": {"source": "http://example.com/rc"}})");
    LogCapture log;
    World world(Options(assets.path()));
    auto& service = *RemoteConfigService::Instance();
    EXPECT_TRUE(log.Contains(LogLevel::Error, service.sourceError()));
    EXPECT_NE(service.sourceError().find("loopback"), std::string::npos);
    auto init = service.InitializeAsync();
    StepUntil(world, [&] { return init.done(); });
    EXPECT_FALSE(service.initialized());
  }
}

TEST_F(RemoteConfigServiceTest, SimulatorOutlivesWorldsAndReadsScriptValues) {
  rc_test::TempDir seeded;
  seeded.Write("remote-config.json", R"({"AdTime": 180, "RateUsTimer": 120})");
  RemoteConfigSimulator::Instance()->Reset();
  {
    World world(Options(seeded.path()));
    // A script's `remote set` before the service exists seeds first, so the file does not undo it.
    RemoteConfigSimulator::Instance()->Set("RateUsTimer", "30");
    RemoteConfigService::Instance();
  }
  struct Case {
    const char* text;
    Json value;
  } cases[] = {
      {"true", true},   {"30", 30},         {"0.5", 0.5},
      {"v1.2", "v1.2"}, {"\"1.2\"", "1.2"}, {"{\"a\":1}", {{"a", 1}}},
  };
  for (const auto& c : cases) {
    RemoteConfigSimulator::Instance()->Set("K", c.text);
    EXPECT_EQ(RemoteConfigSimulator::Instance()->published()["K"], c.value) << c.text;
  }
  RemoteConfigSimulator::Instance()->Unset("K");
  EXPECT_FALSE(RemoteConfigSimulator::Instance()->Set("", "1"));

  // A new World (the host's restart) sees the same published values.
  World world(Options(seeded.path()));
  auto& service = *RemoteConfigService::Instance();
  SignIn(world, service);
  ASSERT_EQ(Fetch(world, service)->requestStatus, ConfigRequestStatus::Success);
  EXPECT_EQ(service.values(), Json::parse(R"({"AdTime": 180, "RateUsTimer": 30})"));
}

}  // namespace
}  // namespace freeride
