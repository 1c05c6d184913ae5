#include "ads/admob/admob_controller_support.h"

#include <stdexcept>

#include "ads/admob/admob_manager_wrapper.h"
#include "ads/ads_manager_wrapper.h"
#include "platform/engine/log.h"
#include "platform/sdk/analytics/design_event_service.h"
#include "services/analytics_events.h"

namespace freeride {

void ReportAdValueError(const std::string& message) {
  std::string text = std::string(AnalyticsEvents::AdValueErrorPrefix) + message;
  Log::Error("{}", text);
  DesignEvents::NewErrorEvent(ErrorSeverity::Debug, text);
}

void SendAdmobRevenue(const admob::AdValue& adValue, const std::string& adUnit) {
  auto* manager = AdmobManagerWrapper::Instance();
  if (!manager) throw std::runtime_error("the AdMob manager (AdmobManagerWrapper) is missing");
  manager->SendAppsflyerRevenueEvent(&adValue, adUnit);
}

// The flag lives on the mediation manager, which is expected to exist from the first scene on; without
// it there is nothing to set or consume.
void MarkAdShown() {
  if (auto* m = AdsManagerWrapper::Instance()) {
    m->AdShown = true;
  } else {
    Log::Warning("AdsManagerWrapper is missing: AdShown not set");
  }
}

bool ConsumeAdShown() {
  auto* m = AdsManagerWrapper::Instance();
  if (!m || !m->AdShown) return false;
  m->AdShown = false;
  return true;
}

void DestroyBannerView(std::shared_ptr<admob::BannerView>& view) {
  if (!view) return;
  Log::Info("Destroying banner view.");
  view->Destroy();
  view = nullptr;
}

}  // namespace freeride
