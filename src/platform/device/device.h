// The simulated phone the game runs on: memory, Android level, network and how addresses are opened.
// It belongs to the outside world (outside_world.h), not to the game's World: the host's `restart`
// keeps every setting, and each session has its own phone. Real figures come from the OS until the host
// overrides them; Reset() goes back to that (a test), UseSimulatedPhone() to a stated phone (a scripted
// session).
#pragma once

#include <cstdint>
#include <string>

namespace freeride {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// System RAM as the activity manager reports it, in bytes.
struct RamFigures {
  int64_t totalBytes = 0;
  int64_t availableBytes = 0;
};

// The Java heap as java.lang.Runtime reports it, in bytes: the ceiling, the heap obtained so far, and
// the free part of that. In use = total - free.
struct HeapFigures {
  int64_t maxBytes = 0;
  int64_t totalBytes = 0;
  int64_t freeBytes = 0;
};

// Static: the phone of the calling thread's outside world. Thread-safe. "MB" is 1,048,576 bytes throughout,
// as the phone's own figures are.
class Device {
 public:
  static constexpr int kDefaultSdkLevel = 33;
  static constexpr int64_t kDefaultHeapCeilingMB = 512;

  // Drops every override: real memory and network, SDK 33, a 512 MB heap ceiling, addresses recorded only.
  static void Reset();

  // The phone of scripted runs, the monkey and the simulator, the same on every machine and build (a
  // sanitizer's resident set would otherwise read as a heap near its ceiling): 4,096 MB of RAM with
  // 2,048 MB available, and 64 MB of the heap in use under the 512 MB ceiling, which the memory advisor
  // classes OK. Reset, then these figures as overrides; the network is left as Reset leaves it.
  static constexpr int kSimulatedMemoryMB = 4096;
  static constexpr int64_t kSimulatedAvailableMB = 2048;
  static constexpr int64_t kSimulatedHeapUsedMB = 64;
  static void UseSimulatedPhone();

  // ---- memory
  static int SystemMemoryMB();            // MemTotal, or the override
  static bool SetSystemMemoryMB(int mb);  // false (and no change) unless mb > 0
  // Total and available RAM. The total follows SetSystemMemoryMB; with only the total overridden, the
  // real available figure is capped at it, and an available override above the total raises the total.
  static RamFigures Ram();
  static bool SetAvailableMemoryMB(int64_t mb);  // false unless mb >= 0
  static bool SetAvailableMemoryBytes(int64_t bytes);
  // Real heap: this process's malloc heap in use under the ceiling. Overridden: used and ceiling as given,
  // with the whole heap obtained in use (total = used, free = 0).
  static HeapFigures Heap();
  static bool SetHeap(int64_t usedMB, int64_t maxMB);  // false unless used >= 0 and max > 0
  static bool SetHeapBytes(int64_t usedBytes, int64_t maxBytes);
  static bool SetHeapCeilingMB(int64_t maxMB);  // keeps the real heap in use
  static void ClearMemoryOverrides();

  // ---- Android
  static int SdkLevel();
  static void SetSdkLevel(int level);

  // ---- network: detected from the OS (an interface other than loopback that is up and has an address
  // means a local network) unless set.
  static NetworkReachability Reachability();
  static void SetReachability(NetworkReachability r);
  static void ClearReachabilityOverride();

  // ---- opening addresses: with no opener (the default) an accepted address is only recorded; otherwise
  // the named program (looked up on PATH, e.g. "xdg-open") is started with the address as its one argument.
  static void SetUrlOpener(std::string program);
  static std::string UrlOpener();

  // The OS's own figures, without overrides.
  static RamFigures RealRam();
  static int64_t RealHeapInUseBytes();
  static NetworkReachability DetectReachability();
};

}  // namespace freeride
