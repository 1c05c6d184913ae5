// Shared by the ad network tests: a clean process and outside world per test, a remote configuration
// store whose switches the test sets, and frame stepping.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "ads/ad_networks_registration.h"
#include "helpers/recording_ad_gate.h"
#include "platform/device/device.h"
#include "platform/engine/log.h"
#include "platform/engine/trail.h"
#include "platform/engine/world.h"
#include "platform/sdk/ads/ad_display.h"
#include "platform/sdk/analytics/analytics_service.h"
#include "platform/sdk/mediation/ad_sdk_support.h"
#include "platform/sdk/remoteconfig/remote_config_service.h"
#include "platform/sdk/remoteconfig/remote_config_simulator.h"
#include "platform/ui/registration.h"
#include "services/analytics_registration.h"
#include "services/remote_config_manager.h"
#include "services/remote_config_registration.h"

namespace freeride::ads_test {

constexpr auto kOnline = NetworkReachability::ReachableViaLocalAreaNetwork;
constexpr auto kOffline = NetworkReachability::NotReachable;

// The values a test starts from: every ad allowed, the mediation network for every format.
inline bool DefaultSwitch(AD_Placeholders p) {
  // Lists only the switches that start off, so a new identifier starts as true. The timers and
  // CurrentVersion fall into the default as well, but AddRemoteConfig and Publish give those fixed
  // values instead.
  switch (p) {
    case AD_Placeholders::HideAllAds:
    case AD_Placeholders::CanShowUpdatePanel:
    case AD_Placeholders::FlexibleNetworkCheck:
    case AD_Placeholders::UseAdmobAppOpen:
    case AD_Placeholders::UseAdmobBanner:
    case AD_Placeholders::UseAdmobAdaptive:
    case AD_Placeholders::UseAdmobInterstitial:
    case AD_Placeholders::UseAdmobRewarded:
      return false;
    default:
      return true;
  }
}

// AddRemoteConfig authors these as IntegerType with 60. Publish names the same three by hand, so a
// further integer identifier has to be added there too.
inline bool IsIntegerVariable(AD_Placeholders p) {
  return p == AD_Placeholders::RateUsTimer || p == AD_Placeholders::GamesAdTimer ||
         p == AD_Placeholders::AdTime;
}

class AdNetworkTest : public ::testing::Test {
 protected:
  // The simulators are reset and the component types registered before the World is built; the
  // gate is installed once the World exists.
  AdNetworkTest() {
    ResetOutsideWorld();
    RegisterUiComponents(*ComponentRegistry::Instance());
    RegisterAnalyticsComponents(*ComponentRegistry::Instance());
    RegisterRemoteConfigComponents(*ComponentRegistry::Instance());
    RegisterAdNetworkComponents(*ComponentRegistry::Instance());
    world = std::make_unique<World>();
    gate = &RecordingAdGate::Install();
  }
  // The World goes first, so its components are torn down against the settings the test ran with;
  // the reset then leaves nothing behind for the next test.
  ~AdNetworkTest() override {
    world.reset();
    ResetOutsideWorld();
  }
  // Runs before and after each test, because these settings live in statics and singletons that
  // outlast the World. The empty object is published after the simulator's reset and stays until
  // AddRemoteConfig publishes real values.
  static void ResetOutsideWorld() {
    Device::Reset();
    Device::SetReachability(kOnline);
    AdFill::Restore();
    AdNetworkSimSettings::RestoreAll();
    AnalyticsSimSettings::Restore();
    RemoteConfigSimulator::Instance()->Reset();
    RemoteConfigSimulator::Instance()->Publish(Json::object());
    RemoteConfigService::SetSourceOverride(std::nullopt);
    RemoteConfigService::SetDefaultConnectivityCheck(nullptr);
  }

  // A remote configuration store on its own root object, holding every switch; `overrides` win over
  // DefaultSwitch. The service publishes the same values, so a fetch changes nothing.
  RemoteConfigManager* AddRemoteConfig(const std::map<AD_Placeholders, bool>& overrides = {}) {
    for (auto& [name, id] : EnumNames<AD_Placeholders>::values) {
      (void)name;
      // Rewrites the entry of every identifier, so an earlier SetSwitch is lost here; pass such
      // values as `overrides` or call SetSwitch afterwards.
      switches_[id] = overrides.count(id) ? overrides.at(id) : DefaultSwitch(id);
    }
    auto* obj = world->CreateObject("RemoteConfigManager");
    // Kept inactive until the list is filled and the values are published, so the store starts
    // with both in place.
    obj->SetActive(false);
    auto* store = obj->AddComponent<RemoteConfigManager>();
    for (auto& [name, id] : EnumNames<AD_Placeholders>::values) {
      (void)name;
      RemoteConfigVariable v;
      v.placeholderName = id;
      if (IsIntegerVariable(id)) {
        v.variableType = RemoteConfigVariableType::IntegerType;
        v.integerValue = 60;
      } else if (id == AD_Placeholders::CurrentVersion) {
        v.variableType = RemoteConfigVariableType::StringType;
        v.stringValue = "1.0";
      } else {
        // The type stays BoolType, the default of a new record.
        v.boolValue = switches_[id];
      }
      store->remoteConfigVariables.push_back(v);
    }
    Publish();
    obj->SetActive(true);
    return store;
  }
  // Changes the live variable and the published set together; with only the first, a later fetch
  // would bring the old value back. Meant for bool switches: for a timer or CurrentVersion the
  // published value stays the fixed one.
  void SetSwitch(AD_Placeholders p, bool value) {
    switches_[p] = value;
    if (auto* store = RemoteConfigManager::Instance())
      for (auto& v : store->remoteConfigVariables)
        if (v.placeholderName == p) v.boolValue = value;
    Publish();
  }

  void Steps(int frames) { world->StepFrames(frames); }
  void Seconds(double s) { world->StepSeconds(s); }
  // Steps frames until `done` holds; false when it did not within `maxFrames`.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
    // Tests before each step, so a condition that already holds costs no frame; the check after
    // the loop covers the last step.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      world->Step();
    }
    return done();
  }
  // For callbacks from a worker thread: steps and also waits in real time.
  bool StepUntilRealtime(const std::function<bool()>& done, double seconds = 20) {
    // The limit is wall-clock time, not frames, since worker threads don't advance with the World.
    // The short sleep gives them room to run between frames.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      world->Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  size_t LogCount(const std::string& message) const {
    size_t n = 0;
    // Counts exact matches of the whole message, not substrings; each comparison adds 0 or 1.
    for (auto& l : log.lines()) n += l.message == message;
    return n;
  }
  size_t TrailCount(const std::string& line) const {
    size_t n = 0;
    for (auto& l : trail.lines()) n += l == line;
    return n;
  }

  // Both captures are declared before `world`, so they are recording before the constructor's body
  // runs and are destroyed after the World.
  TrailCapture trail;
  LogCapture log;
  std::unique_ptr<World> world;
  RecordingAdGate* gate = nullptr;

 private:
  void Publish() {
    Json published = Json::object();
    for (auto& [id, value] : switches_) published[PlaceholderKey(id)] = value;
    // Written after the loop because switches_ holds a bool for these four identifiers too. The
    // values repeat the 60 and "1.0" authored in AddRemoteConfig, which keeps a fetch from
    // changing anything.
    published["RateUsTimer"] = 60;
    published["GamesAdTimer"] = 60;
    published["AdTime"] = 60;
    published["CurrentVersion"] = "1.0";
    RemoteConfigSimulator::Instance()->Publish(published);
  }
  // One entry per identifier once AddRemoteConfig has run; the source of each published set.
  std::map<AD_Placeholders, bool> switches_;
};

}  // namespace freeride::ads_test
