#include "health/memory_advisor.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/single_instance.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

constexpr int64_t kBytesPerMB = 1024 * 1024;

// The current World's subscriber list. Any of the game's threads may subscribe or unsubscribe; raising
// works on a copy, so a callback may unsubscribe itself, and one removed meanwhile is skipped.
struct Subscribers {
  std::mutex mutex;
  std::vector<std::pair<int, std::shared_ptr<const MemoryAdvisor::MemoryStateChanged>>> list;
  int next = 0;  // never reused, so a stale subscription cannot remove a newer one
};

// The World's subscribers, made on the World's thread when an advisor is enabled, so the game's other
// threads only ever find them.
struct AdvisorState {
  Subscribers subscribers;
};

Subscribers& TheSubscribers() {
  return World::Get().Local<AdvisorState>().subscribers;
}

bool IsSubscribed(Subscribers& s, int subscription) {
  std::lock_guard lock(s.mutex);
  return std::any_of(s.list.begin(), s.list.end(), [&](auto& e) { return e.first == subscription; });
}

}  // namespace

MemoryAdvisor* MemoryAdvisor::Instance() {
  return InstanceOf<MemoryAdvisor>();
}

void MemoryAdvisor::Describe(TypeTable<MemoryAdvisor>& t) {
  t.Field("_advisorSDKs", &MemoryAdvisor::_advisorSDKs);
  t.Op("CalculateMemoryState", &MemoryAdvisor::CalculateMemoryState);
  t.Op("OnRemoteConfigLoad", &MemoryAdvisor::OnRemoteConfigLoad);
}

int MemoryAdvisor::AddOnMemoryStateChanged(MemoryStateChanged callback) {
  auto& s = TheSubscribers();
  auto shared = std::make_shared<const MemoryStateChanged>(std::move(callback));
  std::lock_guard lock(s.mutex);
  int subscription = ++s.next;
  s.list.emplace_back(subscription, std::move(shared));
  return subscription;
}

bool MemoryAdvisor::RemoveOnMemoryStateChanged(int subscription) {
  auto& s = TheSubscribers();
  std::lock_guard lock(s.mutex);
  return std::erase_if(s.list, [subscription](auto& e) { return e.first == subscription; }) > 0;
}

bool MemoryAdvisor::HasSubscribers() {
  auto& s = TheSubscribers();
  std::lock_guard lock(s.mutex);
  return !s.list.empty();
}

void MemoryAdvisor::RaiseMemoryStateChanged(MemoryState state, int64_t avlRam) {
  auto& s = TheSubscribers();
  decltype(s.list) snapshot;
  {
    std::lock_guard lock(s.mutex);
    snapshot = s.list;
  }
  // Called without the lock held: a callback may subscribe or unsubscribe.
  for (auto& [subscription, callback] : snapshot)
    if (*callback && IsSubscribed(s, subscription)) (*callback)(state, avlRam);
}

void MemoryAdvisor::OnEnable() {
  TheSubscribers();         // made now, on the World's thread
  if (isAwakeDone) return;  // the instance, enabled again
  isAwakeDone = ClaimInstanceOrDestroy(this, KeepAcrossLoads::Yes);
}

void MemoryAdvisor::Start() {
  if (gameObject()->destroyRequested()) return;  // a second copy, on its way out
  try {
    calculateForAndroid();
  } catch (const AndroidJavaException& e) {
    // The first reading is lost; the next request measures again.
    Log::Error("AndroidJavaException: {}", e.what());
  }
}

MemoryAdvisor::MemoryState MemoryAdvisor::GetMemoryState(bool recalculate) {
  if (recalculate) calculateForAndroid();
  return memoryState;
}

bool MemoryAdvisor::isSDKMatched(int32_t sdkVer) const {
  return std::find(_advisorSDKs.begin(), _advisorSDKs.end(), sdkVer) != _advisorSDKs.end();
}

void MemoryAdvisor::SetUp() {
  _sdkVer = AndroidJavaClass(kBuildVersionClass).GetStatic<int32_t>(kSdkIntField);
  if (!isSDKMatched(_sdkVer)) return;  // read the level again next time
  clsRuntime.emplace(kRuntimeClass);
  objRuntime = clsRuntime->CallStatic<AndroidJavaObject>(kGetRuntime);
  playerClass.emplace(kPlayerClass);
  currentActivity = playerClass->GetStatic<AndroidJavaObject>(kCurrentActivity);
  systemService = currentActivity.Call<AndroidJavaObject>(kGetSystemService, kActivityService);
  memoryInfo = AndroidJavaObject(kMemoryInfoClass);  // last: its presence means set-up is done
}

void MemoryAdvisor::calculateForAndroid() {
  if (!memoryInfo) SetUp();

  if (!isSDKMatched(_sdkVer)) {
    if (memoryState != MemoryState::OK && HasSubscribers()) RaiseMemoryStateChanged(MemoryState::OK, -1);
    memoryState = MemoryState::OK;
    return;
  }

  systemService.Call(kGetMemoryInfo, memoryInfo);
  _maxHeap = objRuntime.Call<int64_t>(kMaxMemory);
  _totalMemory = objRuntime.Call<int64_t>(kTotalMemory);
  _freeMemory = objRuntime.Call<int64_t>(kFreeMemory);
  _usedMemory = _totalMemory - _freeMemory;
  // The free share as (max - used) / max rather than 1 - used / max: the same figure, but a heap that is
  // exactly a fifth free reads as exactly 0.2 and so is not below the limit.
  _availableHeapPercentage = static_cast<double>(_maxHeap - _usedMemory) / static_cast<double>(_maxHeap);
  _maxRam = memoryInfo.Get<int64_t>(kTotalMem);
  _avlRam = memoryInfo.Get<int64_t>(kAvailMem);
  _avlRamMb = _avlRam / kBytesPerMB;
  _usedRamInBytes = _maxRam - _avlRam;
  _availableRamInPercentage = static_cast<double>(_maxRam - _usedRamInBytes) / static_cast<double>(_maxRam);

  MemoryState state = MemoryState::OK;
  if (_avlRam < CRITICAL_RAM_MB * kBytesPerMB || _availableHeapPercentage < CRITICAL_HEAP ||
      _avlRam < _maxHeap - _usedMemory) {
    // The last test: the heap could still grow by more than the RAM that is free.
    state = MemoryState::Critical;
  } else if (_avlRam < NEAR_CRITICAL_RAM_MB * kBytesPerMB || _availableHeapPercentage < NEAR_CRITICAL_HEAP) {
    state = MemoryState::ApproachingLimit;
  }

  // Subscribers hear of the change while memoryState still holds the old state.
  if (state != memoryState && HasSubscribers()) RaiseMemoryStateChanged(state, _avlRam);
  memoryState = state;
}

}  // namespace freeride
