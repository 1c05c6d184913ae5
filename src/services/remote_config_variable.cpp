/*
 * Turns one authored JSON object into a variable record. The object's shape and its two required
 * keys are checked first, then each key is passed to the loader of its field's type, and an
 * unknown key is an error.
 */
#include "services/remote_config_variable.h"

namespace freeride {

void FieldTraits<RemoteConfigVariable>::Load(RemoteConfigVariable& out, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) throw LoadError("expected a remote config variable object");
  if (!j.contains("placeholderName")) throw LoadError("remote config variable without a placeholderName");
  if (!j.contains("variableType")) throw LoadError("remote config variable without a variableType");
  // Filled apart from `out`, so a throw halfway leaves the caller's record as it was.
  RemoteConfigVariable v;
  for (auto& [key, value] : j.items()) {
    try {
      if (key == "placeholderName")
        FieldTraits<AD_Placeholders>::Load(v.placeholderName, value, ctx);
      else if (key == "variableType")
        FieldTraits<RemoteConfigVariableType>::Load(v.variableType, value, ctx);
      else if (key == "boolValue")
        FieldTraits<bool>::Load(v.boolValue, value, ctx);
      else if (key == "integerValue")
        FieldTraits<int32_t>::Load(v.integerValue, value, ctx);
      else if (key == "floatValue")
        FieldTraits<float>::Load(v.floatValue, value, ctx);
      else if (key == "stringValue")
        FieldTraits<std::string>::Load(v.stringValue, value, ctx);
      else if (key == "jsonValue")
        FieldTraits<std::string>::Load(v.jsonValue, value, ctx);
      else
        throw LoadError("unknown field");
    } catch (const LoadError& e) {
      // Prefixes the key so the message names the failing field: a stray "speed" gives "speed:
      // unknown field".
      throw LoadError(key + ": " + e.what());
    }
  }
  out = std::move(v);
}

}  // namespace freeride
