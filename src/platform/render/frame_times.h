// Frame times of a run: the wall time from the start of one drawn frame to the next, and the draw calls
// of each, summed up as `frames N median MS p99 MS draws N`.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace freeride {

// The value that `share` of the values are at or below (nearest rank); 0 for none.
double NearestRank(std::vector<double> values, double share);

class FrameTimes {
 public:
  // A frame starts drawing at `seconds` (any steady clock) and takes `drawCalls`.
  void FrameStarted(double seconds, int drawCalls);
  int frames() const { return static_cast<int>(draws_.size()); }
  // The last frame times in milliseconds, oldest first (at most `count`).
  std::vector<double> Recent(size_t count) const;
  std::string Summary() const;
  // The next frame starts no interval (it follows a gap: another scene's frames).
  void Resume() { last_ = -1; }

 private:
  std::vector<double> intervalsMs_;
  std::vector<double> draws_;
  double last_ = -1;
};

// Frame times kept apart per scene, so that gameplay's figures leave out the splash's and the menu's
// (which draw far faster). A scene's first frame after another scene's starts no interval.
class SceneFrameTimes {
 public:
  void FrameStarted(const std::string& scene, double seconds, int drawCalls);
  // A line a scene, in the order first drawn: `GamePlay: frames N median MS p99 MS draws N`.
  std::string Summary() const;

 private:
  std::vector<std::pair<std::string, FrameTimes>> scenes_;
  size_t last_ = ~size_t{0};
};

}  // namespace freeride
