// Session scripts: any text either parses into lines of tokens or is refused with a ScriptError naming
// a line of the text; nothing else escapes, and a parsed line tokenizes the same again.
#include <algorithm>
#include <cstdint>

#include "app/script.h"
#include "fuzz_support.h"

using namespace freeride;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);
  int lineCount = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  std::vector<ScriptLine> lines;
  try {
    lines = ParseScript(text);
  } catch (const ScriptError& e) {
    FUZZ_CHECK(e.line >= 1 && e.line <= lineCount, "error on line %d of %d", e.line, lineCount);
    FUZZ_CHECK(e.what()[0] != '\0', "an error without a message");
    return 0;
  }
  int previous = 0;
  for (const ScriptLine& line : lines) {
    FUZZ_CHECK(line.number > previous && line.number <= lineCount, "line %d after %d", line.number, previous);
    previous = line.number;
    FUZZ_CHECK(!line.tokens.empty(), "line %d kept without tokens", line.number);
    FUZZ_CHECK(line.text.find('\n') == std::string::npos, "line %d holds a line break", line.number);
    FUZZ_CHECK(TokenizeLine(line.text, line.number) == line.tokens, "line %d tokenizes differently again",
               line.number);
  }
  return 0;
}
