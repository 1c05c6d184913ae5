// One remote configuration variable as authored in the store's list: its identifier, which value field is
// live, and the value fields. Scene data gives it as an object, e.g.
//   {"placeholderName": "RateUsTimer", "variableType": "IntegerType", "integerValue": 120}
// placeholderName and variableType are required; value fields left out keep a new record's values.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/type_table.h"
#include "services/ad_placeholders.h"
#include "services/remote_config_variable_type.h"

namespace freeride {

struct RemoteConfigVariable {
  AD_Placeholders placeholderName = AD_Placeholders::HideAllAds;
  RemoteConfigVariableType variableType = RemoteConfigVariableType::BoolType;
  bool boolValue = true;
  int32_t integerValue = 0;
  float floatValue = 0;
  std::string stringValue;
  std::string jsonValue;
};

template <>
struct FieldTraits<RemoteConfigVariable> {
  static void Load(RemoteConfigVariable& out, const Json& j, LoadContext& ctx);
  static void Copy(RemoteConfigVariable& dst, const RemoteConfigVariable& src, const RefRemap&) { dst = src; }
};

}  // namespace freeride
