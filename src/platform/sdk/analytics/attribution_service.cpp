/*
 * Fans each ad-revenue report out to the trail, the JSON lines file and the in-memory list, all
 * built from the same arguments and one call.
 */
#include "platform/sdk/analytics/attribution_service.h"

#include "platform/engine/log.h"
#include "platform/engine/trail.h"

namespace freeride {

using records::OneLine;
using records::ShortestNumber;
using records::UtcTimestamp;

AttributionService* AttributionService::Instance() {
  return &World::Get().System<AttributionSimulator>();
}

AttributionSimulator::AttributionSimulator() : file_(World::Get().dataDir(), "attribution.jsonl") {}

void AttributionSimulator::LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork network,
                                        double revenue, const std::string& currency,
                                        const AdRevenueParams& params) {
  // A nameless report stops here, before any of the three outputs; a zero or negative revenue is
  // not checked and goes through.
  if (monetizationNetwork.empty()) {
    Log::Warning("Ad revenue report without an event name dropped");
    return;
  }
  AttributionRecord record{Time::UtcNow(), monetizationNetwork, network, revenue, currency, params};

  // OneLine turns line breaks in caller-supplied text into spaces, so one report stays one trail
  // line.
  std::string line =
      fmt::format("attribution {} network={} revenue={} currency={}", OneLine(monetizationNetwork),
                  EnumName(network), ShortestNumber(revenue), OneLine(currency));
  for (auto& [k, v] : params.entries()) line += fmt::format(" {}={}", OneLine(k), OneLine(v));
  Trail::Emit(line);

  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  // AdRevenueParams holds each key once, so no entry overwrites another and their order carries
  // over.
  for (auto& [k, v] : params.entries()) extra[k] = v;
  file_.Append({{"time", UtcTimestamp(record.time)},
                {"name", monetizationNetwork},
                {"network", EnumName(network)},
                {"revenue", revenue},
                {"currency", currency},
                {"parameters", extra}});
  // Moved last, since the file line above still reads the record's time.
  reports_.push_back(std::move(record));
}

}  // namespace freeride
