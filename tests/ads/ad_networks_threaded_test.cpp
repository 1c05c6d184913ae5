// Both networks deliver their callbacks on their own worker threads while the main loop runs; rewards
// still reach the game once each, on the main thread. Run under tsan too.
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/main_thread.h"

#include "ads/admob/admob_test_support.h"
#include "ads/ads_manager_wrapper.h"

namespace freeride {
namespace {

using namespace ads_test;

class AdNetworksThreadedTest : public AdmobTest {
 protected:
  AdNetworksThreadedTest() {
    AdNetworkSimSettings::Mediation().callbackThread = AdCallbackThread::Worker;
    AdNetworkSimSettings::Admob().callbackThread = AdCallbackThread::Worker;
    AdNetworkSimSettings::Mediation().loadLatency = 0.05;
    AdNetworkSimSettings::Admob().loadLatency = 0.05;
  }
};

TEST_F(AdNetworksThreadedTest, RewardsFromWorkerThreadsRunOnceEachOnTheMainThread) {
  BuildManagers();
  auto* manager = mediation;
  manager->adType = AdsType::TestAds;
  manager->SdkKey = "key-for-tests";
  manager->SetEnabled(true);
  const auto mainThread = std::this_thread::get_id();
  ASSERT_TRUE(StepUntilRealtime([&] { return manager->InitSucceded && wrapper->Initialized; }));
  EXPECT_EQ(AdsManagerWrapper::Instance(), manager);

  constexpr int kRounds = 12;
  int mediationRewards = 0, admobRewards = 0;
  bool offMain = false;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(StepUntilRealtime([&] { return manager->IsRewardedVideoAvailable(); }));
    manager->ShowRewardedVideo([&] {
      offMain = offMain || std::this_thread::get_id() != mainThread;
      ++mediationRewards;
    });
    ASSERT_TRUE(AdDisplay::Instance()->Finish(AdOutcome::Watched));
    ASSERT_TRUE(StepUntilRealtime([&] { return mediationRewards == round + 1; }));

    ASSERT_TRUE(StepUntilRealtime([&] { return rewarded->IsAdmobRewardedAdAvailable(); }));
    rewarded->ShowRewardedAd([&] {
      offMain = offMain || std::this_thread::get_id() != mainThread;
      ++admobRewards;
    });
    ASSERT_TRUE(AdDisplay::Instance()->Finish(AdOutcome::Watched));
    ASSERT_TRUE(StepUntilRealtime([&] { return admobRewards == round + 1; }));
  }
  // Whatever was still on its way has arrived; nothing ran twice.
  ASSERT_TRUE(StepUntilRealtime(
      [&] { return MediationSimulator::Instance()->Idle() && sim().Idle() && MainThread::Pending() == 0; }));
  Steps(5);
  EXPECT_EQ(mediationRewards, kRounds);
  EXPECT_EQ(admobRewards, kRounds);
  EXPECT_FALSE(offMain);
}

TEST_F(AdNetworksThreadedTest, ARewardArrivingAfterTheManagerIsGoneDoesNothing) {
  auto* manager = world->CreateObject("Mediation")->AddComponent<AdsManagerWrapper>();
  manager->adType = AdsType::TestAds;
  manager->SdkKey = "key-for-tests";
  ASSERT_TRUE(StepUntilRealtime([&] { return manager->IsRewardedVideoAvailable(); }));
  world->Destroy(manager->gameObject());
  Steps(1);
  // The SDK still holds the dead manager's handlers; the showing pays, rewards and hides on the worker.
  MediationSdk::ShowRewardedAd(MediationTestUnits::Rewarded);
  ASSERT_TRUE(AdDisplay::Instance()->Finish(AdOutcome::Watched));
  ASSERT_TRUE(StepUntilRealtime(
      [&] { return MediationSimulator::Instance()->Idle() && MainThread::Pending() == 0; }));
  Steps(5);
  EXPECT_TRUE(attribution().reports().empty());
  EXPECT_EQ(MediationSimulator::Instance()->loadRequests("rewarded", MediationTestUnits::Rewarded),
            1);  // no reload
}

}  // namespace
}  // namespace freeride
