#include "platform/sdk/ads/ad_display.h"

#include <map>
#include <mutex>

namespace freeride {

bool AdDisplay::Open(std::string network, std::string format, std::function<void(AdOutcome)> finish) {
  if (open_) return false;
  open_ = true;
  network_ = std::move(network);
  format_ = std::move(format);
  finish_ = std::move(finish);
  World::Get().SetBackground(true);
  return true;
}

bool AdDisplay::Finish(AdOutcome outcome) {
  if (!open_) return false;
  auto finish = std::move(finish_);
  open_ = false;
  finish_ = nullptr;
  if (finish) finish(outcome);
  World::Get().SetBackground(false);
  return true;
}

namespace {
struct FillTable {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, bool> off;
};
FillTable& Fills() {
  static FillTable t;
  return t;
}
}  // namespace

bool AdFill::Get(const std::string& network, const std::string& format) {
  auto& t = Fills();
  std::lock_guard lock(t.mutex);
  auto it = t.off.find({network, format});
  return it == t.off.end() || it->second;
}

void AdFill::Set(const std::string& network, const std::string& format, bool fills) {
  auto& t = Fills();
  std::lock_guard lock(t.mutex);
  t.off[{network, format}] = fills;
}

void AdFill::Restore() {
  auto& t = Fills();
  std::lock_guard lock(t.mutex);
  t.off.clear();
}

bool AdFill::KnownFormat(const std::string& format) {
  for (const char* f : {"interstitial", "rewarded", "rewarded-interstitial", "app-open", "banner", "mrec"})
    if (format == f) return true;
  return false;
}

}  // namespace freeride
