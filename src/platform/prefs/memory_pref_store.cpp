/*
 * Keeps preferences in memory as int, float or string values under text keys. Reads go through
 * Find, and the typed getters return the caller's default when the key is missing or holds another
 * type. Put and Erase report whether anything changed, and SqlitePrefStore marks a key for its
 * next save only then.
 */
#include "platform/prefs/memory_pref_store.h"

#include <fmt/format.h>

#include <bit>
#include <cstdint>

namespace freeride {

std::string DescribePrefValue(const PrefValue& value) {
  if (auto* i = std::get_if<int>(&value)) return fmt::format("{}", *i);
  if (auto* f = std::get_if<float>(&value)) return fmt::format("{}", *f);
  return std::get<std::string>(value);
}

bool SamePrefValue(const PrefValue& a, const PrefValue& b) {
  // An int 1 and a float 1 differ, so Put also stores a change of type alone.
  if (a.index() != b.index()) return false;
  if (auto* f = std::get_if<float>(&a)) {
    // Compares bits: putting the same NaN again is no change, while 0 and -0 differ. A plain ==
    // would answer the other way in both cases.
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

const PrefValue* MemoryPrefStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

bool MemoryPrefStore::Put(std::string_view key, PrefValue value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
    return true;
  }
  if (SamePrefValue(it->second, value)) return false;
  it->second = std::move(value);
  return true;
}

bool MemoryPrefStore::Erase(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

int MemoryPrefStore::GetInt(std::string_view key, int def) const {
  auto* v = Find(key);
  auto* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : def;
}

float MemoryPrefStore::GetFloat(std::string_view key, float def) const {
  auto* v = Find(key);
  auto* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : def;
}

std::string MemoryPrefStore::GetString(std::string_view key, std::string_view def) const {
  auto* v = Find(key);
  auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(def);
}

bool MemoryPrefStore::HasKey(std::string_view key) const {
  return Find(key) != nullptr;
}

std::optional<std::string> MemoryPrefStore::Describe(std::string_view key) const {
  auto* v = Find(key);
  if (!v) return std::nullopt;
  return DescribePrefValue(*v);
}

}  // namespace freeride
