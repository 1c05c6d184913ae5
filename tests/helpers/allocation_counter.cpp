#include "helpers/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int counting = 0;
thread_local int allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace freeride::test {

AllocationCounter::AllocationCounter() : start_(allocations) {
  ++counting;
}
AllocationCounter::~AllocationCounter() {
  --counting;
}
int AllocationCounter::count() const {
  return allocations - start_;
}

}  // namespace freeride::test
