// A list of callbacks raised together: the platform's events and the game's static ones. Raising is safe
// while callbacks subscribe or unsubscribe: each raise works on the list as it was when it started.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace freeride {

template <class... Args>
class Notification {
 public:
  using Callback = std::function<void(Args...)>;

  int Subscribe(Callback cb) {
    int token = ++next_;
    subscribers_.emplace_back(token, std::move(cb));
    return token;
  }
  void Unsubscribe(int token) {
    std::erase_if(subscribers_, [token](auto& s) { return s.first == token; });
  }
  void Raise(Args... args) const {
    auto snapshot = subscribers_;
    for (auto& [token, cb] : snapshot)
      if (IsSubscribed(token)) cb(args...);
  }
  bool IsSubscribed(int token) const {
    for (auto& s : subscribers_)
      if (s.first == token) return true;
    return false;
  }
  size_t size() const { return subscribers_.size(); }
  void Clear() { subscribers_.clear(); }

 private:
  std::vector<std::pair<int, Callback>> subscribers_;
  int next_ = 0;
};

}  // namespace freeride
