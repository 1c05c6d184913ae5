// Counts the heap allocations the current thread makes while a counter is alive (the test binary's global
// operator new counts them), so a test can show a path allocates nothing.
#pragma once

namespace freeride::test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  int count() const;

 private:
  int start_;
};

}  // namespace freeride::test
