#include "platform/device/device.h"

#include <ifaddrs.h>
#include <malloc.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#include <net/if.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/engine/outside_world.h"

namespace freeride {
namespace {

constexpr int64_t kMiB = 1024 * 1024;

struct DeviceState {
  std::optional<int> systemMemoryMB;
  std::optional<int64_t> availableBytes;
  std::optional<int64_t> heapUsedBytes;
  int64_t heapMaxBytes = Device::kDefaultHeapCeilingMB * kMiB;
  int sdkLevel = Device::kDefaultSdkLevel;
  std::optional<NetworkReachability> reachability;
  std::string urlOpener;
};

// The calling thread's outside world's phone: each session has its own; its threads read it too.
struct Phone {
  std::mutex mutex;
  DeviceState state;
};
Phone& ThePhone() {
  return OutsideWorld::Current().Get<Phone>();
}

// MB * 1 MiB without overflow for any figure the host can give.
bool MBToBytes(int64_t mb, int64_t& bytes) {
  if (mb < 0 || mb > INT64_MAX / kMiB) return false;
  bytes = mb * kMiB;
  return true;
}

}  // namespace

void Device::Reset() {
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state = DeviceState{};
}

void Device::UseSimulatedPhone() {
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state = DeviceState{};
  d.state.systemMemoryMB = kSimulatedMemoryMB;
  d.state.availableBytes = kSimulatedAvailableMB * kMiB;
  d.state.heapUsedBytes = kSimulatedHeapUsedMB * kMiB;
}

RamFigures Device::RealRam() {
  RamFigures r;
  std::ifstream in("/proc/meminfo");
  int64_t total = -1, available = -1, freeKb = 0, buffers = 0, cached = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string key;
    int64_t kb = 0;
    if (!(ls >> key >> kb)) continue;
    if (key == "MemTotal:")
      total = kb;
    else if (key == "MemAvailable:")
      available = kb;
    else if (key == "MemFree:")
      freeKb = kb;
    else if (key == "Buffers:")
      buffers = kb;
    else if (key == "Cached:")
      cached = kb;
  }
  if (total >= 0) {
    // Kernels before 3.14 have no MemAvailable; free plus reclaimable caches is the old estimate.
    if (available < 0) available = freeKb + buffers + cached;
    r.totalBytes = total * 1024;
    r.availableBytes = std::min(available, total) * 1024;
    return r;
  }
#if defined(__GLIBC__)
  struct sysinfo si {};
  if (sysinfo(&si) == 0) {
    r.totalBytes = static_cast<int64_t>(si.totalram) * si.mem_unit;
    r.availableBytes = static_cast<int64_t>(si.freeram + si.bufferram) * si.mem_unit;
  }
#elif defined(__EMSCRIPTEN__)
  // A page has neither /proc nor sysinfo. The browser tells the device's memory roughly (whole GiB, and
  // only some browsers: 4 GiB where it says nothing); what the game's own heap holds is not available.
  // Unknown figures would rate every phone's memory critical and stop its ads.
  double gib = EM_ASM_DOUBLE({ return navigator.deviceMemory || 4; });
  double heap = EM_ASM_DOUBLE({ return HEAP8.length; });
  r.totalBytes = static_cast<int64_t>(gib * 1024) * kMiB;
  r.availableBytes = std::max<int64_t>(0, r.totalBytes - static_cast<int64_t>(heap));
#endif
  return r;
}

int64_t Device::RealHeapInUseBytes() {
#if defined(__GLIBC__)
  struct mallinfo2 mi = mallinfo2();
#else  // the browser's allocator has only the older call, whose int fields are plenty for its heap
  struct mallinfo mi = mallinfo();
#endif
  int64_t used = static_cast<int64_t>(mi.uordblks + mi.hblkhd);
  if (used > 0) return used;
  // Allocators that replace malloc (the sanitizers) leave mallinfo empty: the resident set is the
  // nearest honest figure then.
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  if (statm >> size >> resident) return resident * sysconf(_SC_PAGESIZE);
  return 0;
}

NetworkReachability Device::DetectReachability() {
#if defined(__EMSCRIPTEN__)
  // A page sees no network interfaces; the browser says whether it is online.
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                          : NetworkReachability::NotReachable;
#else
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    if (!a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = a->ifa_flags;
    up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
#endif
}

int Device::SystemMemoryMB() {
  {
    Phone& d = ThePhone();
    std::lock_guard lock(d.mutex);
    if (d.state.systemMemoryMB) return *d.state.systemMemoryMB;
  }
  return static_cast<int>(RealRam().totalBytes / kMiB);
}

bool Device::SetSystemMemoryMB(int mb) {
  if (mb <= 0) return false;
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state.systemMemoryMB = mb;
  return true;
}

RamFigures Device::Ram() {
  DeviceState s;
  {
    Phone& d = ThePhone();
    std::lock_guard lock(d.mutex);
    s = d.state;
  }
  RamFigures r;
  if (!s.systemMemoryMB || !s.availableBytes) r = RealRam();
  if (s.systemMemoryMB) {
    r.totalBytes = static_cast<int64_t>(*s.systemMemoryMB) * kMiB;
    r.availableBytes = std::min(r.availableBytes, r.totalBytes);
  }
  if (s.availableBytes) {
    r.availableBytes = *s.availableBytes;
    r.totalBytes = std::max(r.totalBytes, r.availableBytes);
  }
  return r;
}

bool Device::SetAvailableMemoryMB(int64_t mb) {
  int64_t bytes = 0;
  return MBToBytes(mb, bytes) && SetAvailableMemoryBytes(bytes);
}

bool Device::SetAvailableMemoryBytes(int64_t bytes) {
  if (bytes < 0) return false;
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state.availableBytes = bytes;
  return true;
}

HeapFigures Device::Heap() {
  int64_t maxBytes;
  std::optional<int64_t> used;
  {
    Phone& d = ThePhone();
    std::lock_guard lock(d.mutex);
    maxBytes = d.state.heapMaxBytes;
    used = d.state.heapUsedBytes;
  }
  HeapFigures h;
  h.maxBytes = maxBytes;
  if (used) {
    h.totalBytes = *used;
    h.freeBytes = 0;
    return h;
  }
  // The heap a JVM has obtained grows in steps and is never all in use: round the real figure up to the
  // next MB, within the ceiling.
  int64_t inUse = RealHeapInUseBytes();
  h.totalBytes = std::min(maxBytes, (inUse / kMiB + 1) * kMiB);
  h.freeBytes = std::max<int64_t>(0, h.totalBytes - inUse);
  return h;
}

bool Device::SetHeap(int64_t usedMB, int64_t maxMB) {
  int64_t used = 0, max = 0;
  return MBToBytes(usedMB, used) && MBToBytes(maxMB, max) && SetHeapBytes(used, max);
}

bool Device::SetHeapBytes(int64_t usedBytes, int64_t maxBytes) {
  if (usedBytes < 0 || maxBytes <= 0) return false;
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state.heapUsedBytes = usedBytes;
  d.state.heapMaxBytes = maxBytes;
  return true;
}

bool Device::SetHeapCeilingMB(int64_t maxMB) {
  int64_t max = 0;
  if (!MBToBytes(maxMB, max) || max == 0) return false;
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state.heapMaxBytes = max;
  return true;
}

void Device::ClearMemoryOverrides() {
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  DeviceState fresh;
  d.state.systemMemoryMB = fresh.systemMemoryMB;
  d.state.availableBytes = fresh.availableBytes;
  d.state.heapUsedBytes = fresh.heapUsedBytes;
  d.state.heapMaxBytes = fresh.heapMaxBytes;
}

int Device::SdkLevel() {
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  return d.state.sdkLevel;
}

void Device::SetSdkLevel(int level) {
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state.sdkLevel = level;
}

NetworkReachability Device::Reachability() {
  {
    Phone& d = ThePhone();
    std::lock_guard lock(d.mutex);
    if (d.state.reachability) return *d.state.reachability;
  }
  return DetectReachability();
}

void Device::SetReachability(NetworkReachability r) {
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state.reachability = r;
}

void Device::ClearReachabilityOverride() {
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state.reachability.reset();
}

void Device::SetUrlOpener(std::string program) {
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  d.state.urlOpener = std::move(program);
}

std::string Device::UrlOpener() {
  Phone& d = ThePhone();
  std::lock_guard lock(d.mutex);
  return d.state.urlOpener;
}

}  // namespace freeride
