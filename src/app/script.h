// Session scripts (.frs): one command a line, `#` comments, blank-separated tokens, double quotes for
// tokens with blanks (\" and \\ escape).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace freeride {

struct ScriptLine {
  int number = 0;  // 1-based line in the file
  std::vector<std::string> tokens;
  std::string text;  // the line as written, for messages
};

struct ScriptError : std::runtime_error {
  int line;
  ScriptError(int line_, const std::string& what) : std::runtime_error(what), line(line_) {}
};

// Splits one line into tokens; throws ScriptError for an unterminated quote or a bad escape.
std::vector<std::string> TokenizeLine(std::string_view line, int number);

// Tokens as one line that TokenizeLine reads back to the same tokens (quoted where they need it).
std::string JoinTokens(const std::vector<std::string>& tokens);

// Parses a whole script; lines without tokens are skipped, and so is a UTF-8 byte-order mark at the start
// (editors on some systems write one).
std::vector<ScriptLine> ParseScript(std::string_view text);

// Script text quoted in a message, Printable: whole up to `max` bytes; longer, its start (cut at a
// character boundary), "…" and its length, so that a runaway line does not fill the terminal.
std::string Excerpt(std::string_view text, size_t max = 120);

// Text from a script made safe for a terminal: control bytes (a NUL, an escape sequence) are shown as
// \xNN; line breaks and tabs stay.
std::string Printable(std::string_view text);

}  // namespace freeride
