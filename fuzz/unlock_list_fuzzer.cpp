// The garage's stored unlock lists ("0,3,5"): any stored text reads without a crash, and what the garage
// writes back reads as the same list again.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "garage/unlock_list.h"

using namespace freeride;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);
  std::vector<int> list = UnlockList::Parse(text);

  // One entry at most per comma-separated piece.
  size_t pieces = static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1;
  FUZZ_CHECK(list.size() <= pieces, "%zu entries from %zu pieces", list.size(), pieces);

  std::string stored = UnlockList::Format(list);
  FUZZ_CHECK(UnlockList::Parse(stored) == list, "\"%s\" does not read back as the list it was written from",
             stored.c_str());
  FUZZ_CHECK(UnlockList::Format(UnlockList::Parse(stored)) == stored, "\"%s\" formats differently once read",
             stored.c_str());
  for (int v : list) FUZZ_CHECK(UnlockList::Contains(list, v), "Contains misses %d", v);
  return 0;
}
