// What a World needs from a preference store: string keys; int, float and string values; an explicit
// save. The World keeps them in memory (MemoryPrefStore) unless the host gives it a store that persists
// them (platform/prefs: SqlitePrefStore), so the engine depends on no store of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace freeride {

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  // A read returns `def` when the key is missing or holds a value of another type (which the stores
  // warn about once per key: the caller's next save replaces it).
  virtual int GetInt(std::string_view key, int def = 0) const = 0;
  virtual float GetFloat(std::string_view key, float def = 0) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view def = "") const = 0;
  virtual bool HasKey(std::string_view key) const = 0;

  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // The explicit flush: writes every change since the last successful Save. Returns false when the
  // write failed; the values stay in memory and go out with the next Save that succeeds.
  virtual bool Save() = 0;

  // The stored value as text, for the host's `expect pref` ("1", "0.25", "0,3,5"); nullopt when missing.
  virtual std::optional<std::string> Describe(std::string_view key) const = 0;
};

}  // namespace freeride
