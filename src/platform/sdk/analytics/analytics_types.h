// Values the analytics, design-event and attribution services take: typed event parameters, the
// dependency status of the analytics platform, error severities and ad-revenue networks.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/type_table.h"

namespace freeride {

// What the dependency check of the analytics platform yields; only Available lets it run.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};

template <>
struct EnumNames<DependencyStatus> {
  static constexpr std::array values = {
      std::pair{"Available", DependencyStatus::Available},
      std::pair{"UnavailableDisabled", DependencyStatus::UnavailableDisabled},
      std::pair{"UnavailableInvalid", DependencyStatus::UnavailableInvalid},
      std::pair{"UnavailableMissing", DependencyStatus::UnavailableMissing},
      std::pair{"UnavailablePermission", DependencyStatus::UnavailablePermission},
      std::pair{"UnavailableUpdateRequired", DependencyStatus::UnavailableUpdateRequired},
      std::pair{"UnavailableUpdating", DependencyStatus::UnavailableUpdating},
      std::pair{"UnavailableOther", DependencyStatus::UnavailableOther},
  };
};

// One event parameter: a string, an integer or a floating-point value.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, long long, double> value;

  AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
  AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
  AnalyticsParameter(std::string n, long long v) : name(std::move(n)), value(v) {}
  AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<long long>(v)) {}
  AnalyticsParameter(std::string n, long v) : name(std::move(n)), value(static_cast<long long>(v)) {}
  AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}

  bool operator==(const AnalyticsParameter&) const = default;
};

// Severity of a design error event.
enum class ErrorSeverity { Undefined, Debug, Info, Warning, Error, Critical };

template <>
struct EnumNames<ErrorSeverity> {
  static constexpr std::array values = {
      std::pair{"Undefined", ErrorSeverity::Undefined}, std::pair{"Debug", ErrorSeverity::Debug},
      std::pair{"Info", ErrorSeverity::Info},           std::pair{"Warning", ErrorSeverity::Warning},
      std::pair{"Error", ErrorSeverity::Error},         std::pair{"Critical", ErrorSeverity::Critical},
  };
};

// The ad network an attribution revenue report comes from.
enum class MediationNetwork { GoogleAdMob, ApplovinMax, IronSource, Custom };

template <>
struct EnumNames<MediationNetwork> {
  static constexpr std::array values = {
      std::pair{"GoogleAdMob", MediationNetwork::GoogleAdMob},
      std::pair{"ApplovinMax", MediationNetwork::ApplovinMax},
      std::pair{"IronSource", MediationNetwork::IronSource},
      std::pair{"Custom", MediationNetwork::Custom},
  };
};

// The extra string parameters of a revenue report, in the order they were added; a key added again
// replaces its earlier value, as in a dictionary.
class AdRevenueParams {
 public:
  AdRevenueParams() = default;
  AdRevenueParams(std::initializer_list<std::pair<std::string, std::string>> entries) {
    for (auto& [k, v] : entries) Set(k, v);
  }
  void Set(const std::string& key, std::string value) {
    for (auto& e : entries_)
      if (e.first == key) {
        e.second = std::move(value);
        return;
      }
    entries_.emplace_back(key, std::move(value));
  }
  const std::string* Find(std::string_view key) const {
    for (auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  bool operator==(const AdRevenueParams&) const = default;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace freeride
