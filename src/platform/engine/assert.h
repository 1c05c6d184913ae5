// FREERIDE_ASSERT(condition) states an invariant of the platform's own bookkeeping (a lifecycle state, a
// physics record, a handle, which thread may call) that no input can break. Builds with FREERIDE_ASSERTS
// (the default, debug, sanitize and tsan presets) or without NDEBUG check it and stop at the first broken
// one, naming the place; release builds compile it away, condition and all, so it must never carry a
// side effect the program needs.
#pragma once

namespace freeride {

[[noreturn]] void AssertFailed(const char* condition, const char* file, int line, const char* function);

}  // namespace freeride

#if defined(FREERIDE_ASSERTS) || !defined(NDEBUG)
#define FREERIDE_ASSERTS_CHECKED 1
#define FREERIDE_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::freeride::AssertFailed(#condition, __FILE__, __LINE__, __func__))
#else
#define FREERIDE_ASSERTS_CHECKED 0
#define FREERIDE_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
