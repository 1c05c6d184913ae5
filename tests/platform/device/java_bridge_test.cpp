/*
 * Reaches Java-style classes by name at run time and converts what they return to the C++ type
 * asked for. The first test follows a memory query from the activity to its ActivityManager and
 * into a MemoryInfo record, with the figures coming from Device. The second collects lookups and
 * type mismatches that must throw, and the third registers a class built from lambdas and calls it
 * through the same handles. Device state is static, so the fixture resets it around each test, and
 * the registered class is removed by the test that adds it.
 */
#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/device/java_bridge.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

constexpr int64_t kMiB = 1024 * 1024;

class JavaBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { Device::Reset(); }
  void TearDown() override { Device::Reset(); }
  World world;
};

// The calls the memory advisor makes, in its order.
TEST_F(JavaBridgeTest, MemoryAdvisorCallsReadTheDevice) {
  AndroidJavaClass version("android.os.Build$VERSION");
  EXPECT_EQ(version.GetStatic<int>("SDK_INT"), 33);
  Device::SetSdkLevel(21);
  EXPECT_EQ(version.GetStatic<int>("SDK_INT"), 21);  // a static field follows the device

  AndroidJavaClass clsRuntime("java.lang.Runtime");
  AndroidJavaObject objRuntime = clsRuntime.CallStatic<AndroidJavaObject>("getRuntime");
  ASSERT_TRUE(objRuntime);
  EXPECT_EQ(objRuntime.className(), "java.lang.Runtime");

  AndroidJavaClass playerClass("com.unity3d.player.UnityPlayer");
  AndroidJavaObject currentActivity = playerClass.GetStatic<AndroidJavaObject>("currentActivity");
  // The service is chosen by its name. An unknown name gives an empty handle, which tests false,
  // and no exception.
  AndroidJavaObject systemService = currentActivity.Call<AndroidJavaObject>("getSystemService", "activity");
  ASSERT_TRUE(systemService);
  EXPECT_EQ(systemService.className(), "android.app.ActivityManager");
  EXPECT_FALSE(currentActivity.Call<AndroidJavaObject>("getSystemService", "wifi"));  // not on this phone

  // Makes a blank record, its availMem at zero until getMemoryInfo fills it.
  AndroidJavaObject memoryInfo("android.app.ActivityManager$MemoryInfo");
  EXPECT_EQ(memoryInfo.Get<int64_t>("availMem"), 0);

  // Overridden figures.
  Device::SetAvailableMemoryBytes(419430399);
  Device::SetHeap(200, 256);
  // Nothing is returned: the answer arrives in the fields of the record passed in, so the same
  // handle is read afterwards.
  systemService.Call("getMemoryInfo", memoryInfo);
  EXPECT_EQ(memoryInfo.Get<int64_t>("availMem"), 419430399);
  EXPECT_EQ(memoryInfo.Get<int64_t>("totalMem"), Device::Ram().totalBytes);
  EXPECT_FALSE(memoryInfo.Get<bool>("lowMemory"));
  EXPECT_EQ(objRuntime.Call<int64_t>("maxMemory"), 256 * kMiB);
  // 200 is the used figure given to SetHeap, found again as total minus free.
  EXPECT_EQ(objRuntime.Call<int64_t>("totalMemory") - objRuntime.Call<int64_t>("freeMemory"), 200 * kMiB);

  // Real figures once the overrides are gone; the record is filled again in place.
  Device::ClearMemoryOverrides();
  // Copying a handle does not copy the Java object. Both names refer to one record, so a fill
  // through memoryInfo shows through sameRecord.
  AndroidJavaObject sameRecord = memoryInfo;
  systemService.Call("getMemoryInfo", memoryInfo);
  EXPECT_EQ(sameRecord.Get<int64_t>("totalMem"), Device::RealRam().totalBytes);
  int64_t avail = sameRecord.Get<int64_t>("availMem");
  EXPECT_GT(avail, 0);
  EXPECT_LE(avail, sameRecord.Get<int64_t>("totalMem"));
  EXPECT_EQ(objRuntime.Call<int64_t>("maxMemory"), 512 * kMiB);
  EXPECT_LE(objRuntime.Call<int64_t>("freeMemory"), objRuntime.Call<int64_t>("totalMemory"));

  // Handles made again reach the same runtime and activity.
  EXPECT_EQ(AndroidJavaClass("java.lang.Runtime").CallStatic<AndroidJavaObject>("getRuntime"), objRuntime);
  EXPECT_EQ(playerClass.GetStatic<AndroidJavaObject>("currentActivity"), currentActivity);
}

TEST_F(JavaBridgeTest, UnknownOrMismatchedMembersThrowNamingThem) {
  AndroidJavaClass version("android.os.Build$VERSION");
  AndroidJavaClass runtimeClass("java.lang.Runtime");
  AndroidJavaObject runtime = runtimeClass.CallStatic<AndroidJavaObject>("getRuntime");
  AndroidJavaObject activity =
      AndroidJavaClass("com.unity3d.player.UnityPlayer").GetStatic<AndroidJavaObject>("currentActivity");
  AndroidJavaObject manager = activity.Call<AndroidJavaObject>("getSystemService", "activity");
  AndroidJavaObject info("android.app.ActivityManager$MemoryInfo");

  struct Case {
    const char* what;
    std::function<void()> call;
    const char* expected;  // in the message
  };
  // Types must match exactly and are named as in Java: int64_t is long, and a long is not narrowed
  // to int. Argument types are part of the lookup, so a wrong type or count is reported as a
  // missing signature such as maxMemory(int).
  const std::vector<Case> cases{
      {"class", [] { AndroidJavaClass("com.example.Missing"); },
       "ClassNotFoundException: com.example.Missing"},
      {"new", [] { AndroidJavaObject("com.example.Missing"); }, "com.example.Missing"},
      {"no constructor", [] { AndroidJavaObject("java.lang.Runtime"); }, "no constructor"},
      {"static method", [&] { runtimeClass.CallStatic("gc"); }, "gc()"},
      {"static field", [&] { version.GetStatic<int>("SDK"); }, "'SDK'"},
      {"method", [&] { runtime.Call<int64_t>("usedMemory"); }, "usedMemory()"},
      {"field", [&] { info.Get<int64_t>("freeMem"); }, "'freeMem'"},
      {"result type", [&] { runtime.Call<int>("maxMemory"); }, "returns long, not int"},
      {"field type", [&] { info.Get<int>("totalMem"); }, "is long, not int"},
      {"argument type", [&] { activity.Call<AndroidJavaObject>("getSystemService", 5); },
       "getSystemService(int)"},
      {"argument count", [&] { runtime.Call<int64_t>("maxMemory", 1); }, "maxMemory(int)"},
      {"wrong record", [&] { manager.Call("getMemoryInfo", runtime); }, "getMemoryInfo(java.lang.Runtime)"},
      {"null record", [&] { manager.Call("getMemoryInfo", AndroidJavaObject()); }, "NullPointerException"},
      {"null object", [] { AndroidJavaObject().Call<int64_t>("maxMemory"); }, "NullPointerException"},
  };
  for (auto& c : cases) {
    try {
      c.call();
      // Reached when the call returns normally. The failure is recorded without leaving the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const AndroidJavaException& e) {
      // Looks for a fragment, so the rest of the message may change as long as it names the class
      // or member at fault.
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // Callers that only know the standard exceptions still catch it.
  EXPECT_THROW(AndroidJavaClass("Nope"), std::runtime_error);
}

TEST_F(JavaBridgeTest, RegisteredClassesAreReachedByName) {
  int created = 0, started = 0;
  JavaClass watchdog;
  // The lambdas count through references to locals of this test, so the class has to be
  // unregistered before the test returns.
  watchdog.staticMethods["create"] = [&](const JavaArgs& args) {
    java::ExpectArgs("com.example.Watchdog", "create", args, {});
    ++created;
    // An empty JavaValue serves as the result of a method that returns nothing.
    return JavaValue();
  };
  watchdog.staticMethods["start"] = [&](const JavaArgs&) {
    ++started;
    return JavaValue();
  };
  // An instance method is handed its own object and reads state from its fields, here the value
  // the constructor stored.
  watchdog.methods["interval"] = [](JavaInstance& self, const JavaArgs&) { return self.fields["ms"]; };
  watchdog.construct = [](const JavaArgs& args) {
    // "<init>" is Java's internal name for a constructor. The check comes before args[0] is read,
    // since std::get throws its own exception if the argument holds another type.
    java::ExpectArgs("com.example.Watchdog", "<init>", args, {"int"});
    auto self = std::make_shared<JavaInstance>("com.example.Watchdog");
    self->fields["ms"] = std::get<int32_t>(args[0]);
    return self;
  };
  // The description is moved into the registry, so its methods must all be in place by now.
  JavaClassRegistry::Register("com.example.Watchdog", std::move(watchdog));

  AndroidJavaClass cls("com.example.Watchdog");
  cls.CallStatic("create");
  cls.CallStatic("start");
  EXPECT_EQ(created, 1);
  EXPECT_EQ(started, 1);
  // 5000 travels as a Java int to the constructor, into the field "ms" and back out through
  // interval.
  AndroidJavaObject obj("com.example.Watchdog", 5000);
  EXPECT_EQ(obj.Call<int>("interval"), 5000);
  obj.CallStatic("start");  // statics through an instance reach its class
  EXPECT_EQ(started, 2);

  EXPECT_TRUE(JavaClassRegistry::Unregister("com.example.Watchdog"));
  // With the class gone, making a handle by that name throws as for a class that was not
  // registered.
  EXPECT_THROW(AndroidJavaClass("com.example.Watchdog"), AndroidJavaException);
}

}  // namespace
}  // namespace freeride
