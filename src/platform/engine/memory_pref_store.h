// Preferences held in memory only: a World's store when it is given none (tests, tools, a session without
// a data directory), and the value map the SQLite store keeps its live state in.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/pref_store.h"

namespace freeride {

using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// Int in decimal, float in its shortest round-trip form (1 -> "1", 0.25 -> "0.25"), string as is.
std::string DescribePrefValue(const PrefValue& value);

// Same type and same bits: a NaN equals itself, -0 differs from 0.
bool SamePrefValue(const PrefValue& a, const PrefValue& b);

// A typed read of a key that holds another type returns the default, with one warning per key.
class MemoryPrefStore final : public PrefStore {
 public:
  int GetInt(std::string_view key, int def = 0) const override;
  float GetFloat(std::string_view key, float def = 0) const override;
  std::string GetString(std::string_view key, std::string_view def = "") const override;
  bool HasKey(std::string_view key) const override;

  void SetInt(std::string_view key, int value) override { Put(key, value); }
  void SetFloat(std::string_view key, float value) override { Put(key, value); }
  void SetString(std::string_view key, std::string_view value) override { Put(key, std::string(value)); }
  void DeleteKey(std::string_view key) override { Erase(key); }
  void DeleteAll() override { values_.clear(); }

  bool Save() override {
    ++saveCount_;
    return true;
  }

  std::optional<std::string> Describe(std::string_view key) const override;

  // Raw access for stores layered on this one. Put returns false when the key already held exactly
  // `value`; Erase returns false when the key was missing.
  const PrefValue* Find(std::string_view key) const;
  bool Put(std::string_view key, PrefValue value);
  bool Erase(std::string_view key);
  const PrefMap& values() const { return values_; }

  // How often Save() ran, so game-code tests can check that something flushed.
  int saveCount() const { return saveCount_; }

 private:
  // The value under `key` if it has type T; a value of another type is warned about once.
  template <class T>
  const T* Typed(std::string_view key) const;

  PrefMap values_;
  int saveCount_ = 0;
  mutable std::set<std::string, std::less<>> warned_;  // keys read as another type than they hold
};

}  // namespace freeride
