// JSON text from files and the network, parsed in one linear pass with a nesting limit.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace freeride {

struct JsonParseFailure {
  bool tooDeep = false;  // false: the text is not JSON
};

// The document, or nullopt (and why in `failure`) for bad text or more than `maxNesting` objects and
// lists open at once. Refusing deep nesting keeps whatever walks the document later off the end of the
// stack. The work is linear in the text's length; the library's filtering parser is not (it scans each
// parent again whenever a child ends), which a long list of small objects turns into minutes.
std::optional<nlohmann::json> ParseJsonLimited(std::string_view text, int maxNesting,
                                               JsonParseFailure* failure = nullptr);

}  // namespace freeride
