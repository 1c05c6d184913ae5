// FREERIDE_ASSERT(condition) states an invariant of the platform's own bookkeeping (a lifecycle state, a
// physics record, a handle) that no input can break. Builds without NDEBUG (the debug, sanitize and tsan
// presets) check it and stop at the first broken one, naming the place; optimised builds compile it away,
// condition and all, so it must never carry a side effect the program needs.
#pragma once

namespace freeride {

[[noreturn]] void AssertFailed(const char* condition, const char* file, int line, const char* function);

}  // namespace freeride

#ifdef NDEBUG
#define FREERIDE_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#else
#define FREERIDE_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::freeride::AssertFailed(#condition, __FILE__, __LINE__, __func__))
#endif
