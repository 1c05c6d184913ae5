/*
 * Records ad calls as text lines, in call order, for tests to compare; a reward is handed to the
 * main thread's queue, not run inside the call.
 */
#include "helpers/recording_ad_gate.h"

#include "platform/engine/main_thread.h"
#include "platform/engine/type_table.h"

namespace freeride {

RecordingAdGate& RecordingAdGate::Install() {
  auto gate = std::make_unique<RecordingAdGate>();
  RecordingAdGate& ref = *gate;
  // The slot takes ownership, so the returned reference lasts only as long as the slot keeps this
  // gate.
  World::Get().System<AdGateSlot>().Set(std::move(gate));
  return ref;
}

void RecordingAdGate::ShowInterstitial(AD_Placeholders sequenceID, bool showAdaptive,
                                       const std::string& eventName) {
  calls.push_back(std::string("ShowInterstitial ") + EnumName(sequenceID) +
                  (showAdaptive ? " true " : " false ") + eventName);
}

void RecordingAdGate::ShowRewardedVideo(RewardCallback rewardedFuction) {
  calls.push_back("ShowRewardedVideo");
  if (grantRewards && rewardedFuction) MainThread::Post(std::move(rewardedFuction));
}

void RecordingAdGate::ShowAppOpen(AD_Placeholders sequenceID) {
  calls.push_back(std::string("ShowAppOpen ") + EnumName(sequenceID));
}

}  // namespace freeride
