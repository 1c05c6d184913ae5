// The listener list of a button click or a slider change: persistent calls authored in the scene run
// first, in authored order, then the listeners added in code, in the order they were added.
#pragma once

#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/type_table.h"

namespace freeride {

template <class... Args>
class UiEvent {
  static_assert(sizeof...(Args) <= 1, "a UI event hands over at most one value");

 public:
  using Listener = std::function<void(Args...)>;

  // Returns a token for RemoveListener.
  int AddListener(Listener fn) {
    int token = ++nextToken_;
    listeners_.emplace_back(token, std::move(fn));
    return token;
  }
  void RemoveListener(int token) {
    std::erase_if(listeners_, [token](auto& l) { return l.first == token; });
  }
  // Removes the listeners added in code; the authored calls stay.
  void RemoveAllListeners() { listeners_.clear(); }

  int GetPersistentEventCount() const { return static_cast<int>(persistentCalls.size()); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  // A listener added while the event runs waits for the next run; one removed does not run again. A
  // listener that throws is reported and the others still run. A run started from inside a run of the
  // same event (a slider's listener that sets the slider, two sliders that set each other) is refused
  // with a warning: the control keeps the new value, its listeners are not told. Cycles of listeners
  // would otherwise recurse until the stack runs out.
  void Invoke(Args... args) const {
    if (running_) {
      Log::Warning(
          "UI event: a listener changed the control it listens to while it ran; that change is "
          "kept but not passed on");
      return;
    }
    running_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{running_};
    OpArg dynamicValue;
    if constexpr (sizeof...(Args) == 1) dynamicValue = OpArg(args...);
    auto calls = persistentCalls;
    for (auto& call : calls) call.Run(dynamicValue);
    auto snapshot = listeners_;
    for (auto& [token, fn] : snapshot) {
      if (!IsListening(token)) continue;
      try {
        fn(args...);
      } catch (const std::exception& e) {
        Log::Error("UI listener failed: {}", e.what());
      }
    }
  }

  std::vector<PersistentCall> persistentCalls;  // authored

 private:
  bool IsListening(int token) const {
    for (auto& l : listeners_)
      if (l.first == token) return true;
    return false;
  }
  std::vector<std::pair<int, Listener>> listeners_;
  int nextToken_ = 0;
  mutable bool running_ = false;
};

using ButtonClickedEvent = UiEvent<>;
using SliderEvent = UiEvent<float>;

namespace detail {
// A click hands over no value, so an authored call to a float operation must give its argument.
void CheckClickCalls(const std::vector<PersistentCall>& calls);
}  // namespace detail

// Authored as the list of persistent calls: [{"target": PATH, "type": TYPE, "op": NAME, "arg": VALUE}].
// Code listeners are not copied by Instantiate, as they belong to the code that added them.
template <class... Args>
struct FieldTraits<UiEvent<Args...>> {
  static void Load(UiEvent<Args...>& out, const Json& j, LoadContext& ctx) {
    FieldTraits<std::vector<PersistentCall>>::Load(out.persistentCalls, j, ctx);
    if constexpr (sizeof...(Args) == 0) {
      // Runs after the calls' own checks, which are deferred too.
      ctx.Defer([&out] { detail::CheckClickCalls(out.persistentCalls); });
    }
  }
  static void Copy(UiEvent<Args...>& dst, const UiEvent<Args...>& src, const RefRemap& map) {
    FieldTraits<std::vector<PersistentCall>>::Copy(dst.persistentCalls, src.persistentCalls, map);
  }
};

}  // namespace freeride
