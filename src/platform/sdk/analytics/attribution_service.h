// The attribution service's ad-revenue connector. The simulator records every report in memory, on the
// trail and as JSON lines in the data directory (attribution.jsonl).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/sdk/analytics/analytics_types.h"
#include "platform/sdk/analytics/json_lines_file.h"

namespace freeride {

class AttributionService {
 public:
  virtual ~AttributionService() = default;
  // `monetizationNetwork` names the report ("af_ad_revenue"); `params` are extra string parameters such
  // as "ad_unit" and "ad_type".
  virtual void LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork network, double revenue,
                            const std::string& currency, const AdRevenueParams& params) = 0;

  static AttributionService* Instance();  // the current World's
};

// The current World's attribution service, called like the platform's static API. Main thread only.
class Attribution {
 public:
  static void LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork network, double revenue,
                           const std::string& currency, const AdRevenueParams& params) {
    AttributionService::Instance()->LogAdRevenue(monetizationNetwork, network, revenue, currency, params);
  }
};

struct AttributionRecord {
  double time = 0;  // UTC seconds since the Unix epoch
  std::string eventName;
  MediationNetwork network = MediationNetwork::Custom;
  double revenue = 0;
  std::string currency;
  AdRevenueParams params;
};

class AttributionSimulator : public AttributionService, public WorldSystem {
 public:
  AttributionSimulator();  // on the current World

  void LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork network, double revenue,
                    const std::string& currency, const AdRevenueParams& params) override;

  const std::vector<AttributionRecord>& reports() const { return reports_; }
  const std::filesystem::path& filePath() const { return file_.path(); }

 private:
  JsonLinesFile file_;
  std::vector<AttributionRecord> reports_;
};

}  // namespace freeride
