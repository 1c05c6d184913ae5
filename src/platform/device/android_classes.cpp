/*
 * Builds the table of Java classes that C++ lambdas answer, as pairs of class name and JavaClass.
 * A caller goes from UnityPlayer's currentActivity through getSystemService to the activity
 * manager, then passes it a MemoryInfo to fill. Runtime, activity and manager are single shared
 * objects held by the lambdas, while each MemoryInfo is constructed anew. Device figures are read
 * when a lambda runs, not when the table is built.
 */
#include "platform/device/android_classes.h"

#include "platform/device/device.h"

namespace freeride {

std::vector<std::pair<std::string, JavaClass>> BuiltInJavaClasses() {
  std::vector<std::pair<std::string, JavaClass>> out;

  JavaClass version;
  version.staticFields["SDK_INT"] = [] { return JavaValue(static_cast<int32_t>(Device::SdkLevel())); };
  out.emplace_back(android::BuildVersion, std::move(version));

  // One runtime, one activity and one activity manager for the life of the process, as on the phone.
  auto runtimeObject = std::make_shared<JavaInstance>(android::Runtime);
  JavaClass runtime;
  // Capturing the shared_ptr by value keeps the object alive after this function returns, and each
  // call hands out the same one.
  runtime.staticMethods["getRuntime"] = [runtimeObject](const JavaArgs& args) {
    java::ExpectArgs(android::Runtime, "getRuntime", args, {});
    return JavaValue(AndroidJavaObject(runtimeObject));
  };
  // The member pointer picks which heap figure to return. The lambda keeps only the name's
  // pointer, so pass string literals.
  auto heapMethod = [](const char* name, int64_t HeapFigures::*figure) {
    return [name, figure](JavaInstance&, const JavaArgs& args) {
      java::ExpectArgs(android::Runtime, name, args, {});
      return JavaValue(Device::Heap().*figure);
    };
  };
  runtime.methods["maxMemory"] = heapMethod("maxMemory", &HeapFigures::maxBytes);
  runtime.methods["totalMemory"] = heapMethod("totalMemory", &HeapFigures::totalBytes);
  runtime.methods["freeMemory"] = heapMethod("freeMemory", &HeapFigures::freeBytes);
  out.emplace_back(android::Runtime, std::move(runtime));

  auto managerObject = std::make_shared<JavaInstance>(android::ActivityManager);
  JavaClass manager;
  manager.methods["getMemoryInfo"] = [](JavaInstance&, const JavaArgs& args) {
    java::ExpectArgs(android::ActivityManager, "getMemoryInfo", args, {android::MemoryInfo});
    const auto& info = std::get<AndroidJavaObject>(args[0]);
    if (!info) throw AndroidJavaException("java.lang.NullPointerException: getMemoryInfo(null)");
    // Read once, so that availMem and lowMemory come from the same reading.
    RamFigures ram = Device::Ram();
    auto& f = info.instance()->fields;
    f["totalMem"] = ram.totalBytes;
    f["availMem"] = ram.availableBytes;
    f["threshold"] = android::kLowMemoryThresholdBytes;
    // The limit itself counts as low: exactly 268435456 bytes available gives true.
    f["lowMemory"] = ram.availableBytes <= android::kLowMemoryThresholdBytes;
    return JavaValue();
  };
  out.emplace_back(android::ActivityManager, std::move(manager));

  JavaClass memoryInfo;
  memoryInfo.construct = [](const JavaArgs& args) {
    java::ExpectArgs(android::MemoryInfo, "<init>", args, {});
    auto info = std::make_shared<JavaInstance>(android::MemoryInfo);
    // The fields exist with their Java types, long and boolean, even before getMemoryInfo fills
    // them; a plain 0 would be an int.
    info->fields = {
        {"totalMem", int64_t{0}}, {"availMem", int64_t{0}}, {"threshold", int64_t{0}}, {"lowMemory", false}};
    return info;
  };
  out.emplace_back(android::MemoryInfo, std::move(memoryInfo));

  auto activityObject = std::make_shared<JavaInstance>(android::UnityPlayerActivity);
  JavaClass activity;
  activity.methods["getSystemService"] = [managerObject](JavaInstance&, const JavaArgs& args) {
    java::ExpectArgs(android::UnityPlayerActivity, "getSystemService", args, {"java.lang.String"});
    if (std::get<std::string>(args[0]) == "activity") return JavaValue(AndroidJavaObject(managerObject));
    return JavaValue(AndroidJavaObject());  // a service this phone does not offer
  };
  out.emplace_back(android::UnityPlayerActivity, std::move(activity));

  JavaClass player;
  player.staticFields["currentActivity"] = [activityObject] {
    return JavaValue(AndroidJavaObject(activityObject));
  };
  out.emplace_back(android::UnityPlayer, std::move(player));

  return out;
}

}  // namespace freeride
