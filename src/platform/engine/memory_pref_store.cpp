/*
 * Keeps preferences in a map from key to int, float or string and never converts between those
 * types. The getters go through Typed, which yields a value only when the stored type is the one
 * asked for; otherwise the caller's default stands. The setters go through Put, which also reports
 * whether the stored value changed.
 */
#include "platform/engine/memory_pref_store.h"

#include <fmt/format.h>

#include <bit>
#include <cstdint>

#include "platform/engine/log.h"

namespace freeride {

std::string DescribePrefValue(const PrefValue& value) {
  if (auto* i = std::get_if<int>(&value)) return fmt::format("{}", *i);
  if (auto* f = std::get_if<float>(&value)) return fmt::format("{}", *f);
  return std::get<std::string>(value);
}

bool SamePrefValue(const PrefValue& a, const PrefValue& b) {
  // Checked first so that std::get below cannot throw; int 1 and float 1 count as different.
  if (a.index() != b.index()) return false;
  // With == a change from 0 to -0 would go unnoticed, and storing the same NaN again would count
  // as a change each time.
  if (auto* f = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

const PrefValue* MemoryPrefStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

bool MemoryPrefStore::Put(std::string_view key, PrefValue value) {
  // Runs before the comparison, so even setting an unchanged value lets the next mismatched read
  // warn again.
  if (auto w = warned_.find(key); w != warned_.end()) warned_.erase(w);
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

namespace {

const char* TypeName(const PrefValue& value) {
  // Indexed by the variant's position, so the order must follow PrefValue's alternatives.
  static constexpr const char* kNames[] = {"an int", "a float", "a string"};
  return kNames[value.index()];
}

}  // namespace

template <class T>
const T* MemoryPrefStore::Typed(std::string_view key) const {
  auto* v = Find(key);
  if (!v) return nullptr;
  if (auto* t = std::get_if<T>(v)) return t;
  // Readable, but not as asked: the caller's default takes its place and, once the caller saves, the
  // stored value is gone. Said once per key (until the key is set again).
  if (warned_.emplace(key).second)
    Log::Warning("prefs: '{}' holds {}, not {}; reading the default instead", key, TypeName(*v),
                 TypeName(PrefValue(T{})));
  return nullptr;
}

// A key holding the float 2 gives `def`, not 2.
int MemoryPrefStore::GetInt(std::string_view key, int def) const {
  auto* i = Typed<int>(key);
  return i ? *i : def;
}

float MemoryPrefStore::GetFloat(std::string_view key, float def) const {
  auto* f = Typed<float>(key);
  return f ? *f : def;
}

std::string MemoryPrefStore::GetString(std::string_view key, std::string_view def) const {
  auto* s = Typed<std::string>(key);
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
