// Classes the phone's memory situation (Java heap and system RAM, read through the Java bridge) as OK,
// ApproachingLimit or Critical, so that full-screen ads are not shown when they could get the game
// killed. One instance survives scene loads; it measures at start and then only when asked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/java_bridge.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/type_table.h"

namespace freeride {

class MemoryAdvisor : public Component {
 public:
  enum class MemoryState : int32_t { OK = 0, ApproachingLimit = 1, Critical = 2 };
  // (the new state, the available RAM in bytes that led to it, or -1 on an unsupported SDK level)
  using MemoryStateChanged = std::function<void(MemoryState _memoryState, int64_t avlRam)>;

  // Android levels on which measuring is done.
  std::vector<int32_t> _advisorSDKs{33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22};
  static constexpr double CRITICAL_HEAP = 0.2;
  static constexpr int64_t CRITICAL_RAM_MB = 400;
  static constexpr double NEAR_CRITICAL_HEAP = 0.3;
  static constexpr int64_t NEAR_CRITICAL_RAM_MB = 500;

  static MemoryAdvisor* Instance();  // the current World's one, or null
  MemoryState memoryState = MemoryState::OK;
  bool isAwakeDone = false;

  // Java handles, made once on the first call on a supported level; memoryInfo marks set-up as done.
  std::optional<AndroidJavaClass> clsRuntime;
  AndroidJavaObject objRuntime;
  std::optional<AndroidJavaClass> playerClass;
  AndroidJavaObject currentActivity;
  AndroidJavaObject systemService;
  AndroidJavaObject memoryInfo;

  int32_t _sdkVer = -1;
  int64_t _maxHeap = 0, _totalMemory = 0, _freeMemory = 0, _usedMemory = 0;
  double _availableHeapPercentage = 0;  // a fraction 0..1, despite the name
  int64_t _maxRam = 0, _avlRam = 0;
  int64_t _avlRamMb = 0;
  int64_t _usedRamInBytes = 0;
  double _availableRamInPercentage = 0;  // a fraction 0..1; read only, not used for classing

  // The Java names the advisor uses.
  static constexpr const char* kBuildVersionClass = "android.os.Build$VERSION";
  static constexpr const char* kSdkIntField = "SDK_INT";
  static constexpr const char* kRuntimeClass = "java.lang.Runtime";
  static constexpr const char* kGetRuntime = "getRuntime";
  static constexpr const char* kPlayerClass = "com.unity3d.player.UnityPlayer";
  static constexpr const char* kCurrentActivity = "currentActivity";
  static constexpr const char* kActivityService = "activity";
  static constexpr const char* kGetSystemService = "getSystemService";
  static constexpr const char* kMemoryInfoClass = "android.app.ActivityManager$MemoryInfo";
  static constexpr const char* kGetMemoryInfo = "getMemoryInfo";
  static constexpr const char* kMaxMemory = "maxMemory";
  static constexpr const char* kTotalMemory = "totalMemory";
  static constexpr const char* kFreeMemory = "freeMemory";
  static constexpr const char* kTotalMem = "totalMem";
  static constexpr const char* kAvailMem = "availMem";

  // Sets up if needed, measures, classes and notifies. A failing Java call throws AndroidJavaException
  // to the caller; the state is then left as it was.
  void calculateForAndroid();
  void CalculateMemoryState() { calculateForAndroid(); }
  MemoryState GetMemoryState(bool recalculate);
  void OnRemoteConfigLoad() { calculateForAndroid(); }
  bool isSDKMatched(int32_t _sdkVer) const;

  // Safe from any of the game's threads (World::StartThread). Subscribers are called on the main thread,
  // before memoryState changes.
  // Add returns the subscription that Remove takes; Remove is false for one that is not there.
  static int AddOnMemoryStateChanged(MemoryStateChanged callback);
  static bool RemoveOnMemoryStateChanged(int subscription);

  static void Describe(TypeTable<MemoryAdvisor>& t);

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void SetUp();
  static bool HasSubscribers();
  static void RaiseMemoryStateChanged(MemoryState state, int64_t avlRam);
};

template <>
struct EnumNames<MemoryAdvisor::MemoryState> {
  static constexpr std::array values{
      std::pair{"OK", MemoryAdvisor::MemoryState::OK},
      std::pair{"ApproachingLimit", MemoryAdvisor::MemoryState::ApproachingLimit},
      std::pair{"Critical", MemoryAdvisor::MemoryState::Critical},
  };
};

}  // namespace freeride
