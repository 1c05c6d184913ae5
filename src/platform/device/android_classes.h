// The natively implemented Android classes the bridge starts with.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/device/java_bridge.h"

namespace freeride {

namespace android {
inline constexpr const char* BuildVersion = "android.os.Build$VERSION";
inline constexpr const char* Runtime = "java.lang.Runtime";
inline constexpr const char* UnityPlayer = "com.unity3d.player.UnityPlayer";
inline constexpr const char* UnityPlayerActivity = "com.unity3d.player.UnityPlayerActivity";
inline constexpr const char* ActivityManager = "android.app.ActivityManager";
inline constexpr const char* MemoryInfo = "android.app.ActivityManager$MemoryInfo";

// Below this much available RAM the activity manager reports lowMemory.
inline constexpr int64_t kLowMemoryThresholdBytes = 256LL * 1024 * 1024;
}  // namespace android

// Build$VERSION.SDK_INT (the device's level); Runtime.getRuntime() with maxMemory, totalMemory and
// freeMemory (the device's heap); UnityPlayer.currentActivity with getSystemService("activity") (the
// activity manager; other services are null); ActivityManager.getMemoryInfo(MemoryInfo), which fills
// totalMem, availMem, threshold and lowMemory from the device's RAM.
std::vector<std::pair<std::string, JavaClass>> BuiltInJavaClasses();

}  // namespace freeride
