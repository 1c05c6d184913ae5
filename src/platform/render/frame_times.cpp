/*
 * Collects frame start times and draw counts and sums them up by median and 99th percentile.
 * SceneFrameTimes routes each frame to its scene's FrameTimes, which turns successive starts into
 * intervals, so an unbroken run has one interval fewer than frames.
 */
#include "platform/render/frame_times.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace freeride {
double NearestRank(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Half of 5 values gives ceil(2.5) = 3, the third smallest, at index 2. The clamp lifts a share
  // of 0 to rank 1.
  size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

void FrameTimes::FrameStarted(double seconds, int drawCalls) {
  if (last_ >= 0) intervalsMs_.push_back((seconds - last_) * 1000);
  last_ = seconds;
  draws_.push_back(static_cast<double>(drawCalls));
}

std::vector<double> FrameTimes::Recent(size_t count) const {
  size_t n = std::min(count, intervalsMs_.size());
  return {intervalsMs_.end() - static_cast<std::ptrdiff_t>(n), intervalsMs_.end()};
}

std::string FrameTimes::Summary() const {
  return fmt::format("frames {} median {:.2f} p99 {:.2f} draws {}", frames(), NearestRank(intervalsMs_, 0.5),
                     NearestRank(intervalsMs_, 0.99), static_cast<int>(NearestRank(draws_, 0.5)));
}

void SceneFrameTimes::FrameStarted(const std::string& scene, double seconds, int drawCalls) {
  size_t i = 0;
  while (i < scenes_.size() && scenes_[i].first != scene) ++i;
  if (i == scenes_.size()) scenes_.emplace_back(scene, FrameTimes{});
  // On a change of scene the old start time is dropped, or the time spent elsewhere would count as
  // one long frame.
  if (i != last_) scenes_[i].second.Resume();
  last_ = i;
  scenes_[i].second.FrameStarted(seconds, drawCalls);
}

std::string SceneFrameTimes::Summary() const {
  std::string out;
  for (auto& [scene, times] : scenes_) out += scene + ": " + times.Summary() + "\n";
  return out;
}

}  // namespace freeride
