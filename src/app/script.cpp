/*
 * Turns script text into numbered token lists and back, and prepares script text for messages.
 * ParseScript cuts the text at newlines and passes each piece to TokenizeLine, which puts the
 * given number into its errors. JoinTokens writes by the quoting rules TokenizeLine reads, so a
 * change to one needs the other. No state is kept between calls.
 */
#include "app/script.h"

#include <fmt/format.h>

namespace freeride {

std::vector<std::string> TokenizeLine(std::string_view line, int number) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A # counts only where a token would begin: `a#b` is one token, while `a #b` gives just `a`.
    if (c == '#') break;
    std::string token;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
            throw ScriptError(number, "bad escape in quoted token (only \\\" and \\\\)");
          token += line[i++];
          continue;
        }
        token += d;
      }
      if (!closed) throw ScriptError(number, "unterminated quoted token");
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        throw ScriptError(number, "a quoted token must end at a blank");
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        if (line[i] == '"') throw ScriptError(number, "quote inside an unquoted token");
        token += line[i++];
      }
    }
    // A quoted `""` is kept as an empty token, so a line holding nothing else is not skipped.
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::string JoinTokens(const std::vector<std::string>& tokens) {
  std::string line;
  for (auto& token : tokens) {
    if (!line.empty()) line += ' ';
    // Written bare, an empty token would vanish on reading back.
    if (!token.empty() && token.find_first_of(" \t\r\"\\#") == std::string::npos) {
      line += token;
      continue;
    }
    line += '"';
    for (char c : token) {
      if (c == '"' || c == '\\') line += '\\';
      line += c;
    }
    line += '"';
  }
  return line;
}

std::vector<ScriptLine> ParseScript(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<ScriptLine> lines;
  int number = 0;
  size_t start = 0;
  // With <=, text ending in a newline gets one last empty piece, which yields no tokens.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string_view raw =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++number;
    auto tokens = TokenizeLine(raw, number);
    if (!tokens.empty()) lines.push_back({number, std::move(tokens), std::string(raw)});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string Excerpt(std::string_view text, size_t max) {
  if (text.size() <= max) return Printable(text);
  // If bytes 119 and 120 form one character, a limit of 120 cuts at 119.
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return Printable(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " bytes)";
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // The unsigned value matters: where char is signed, UTF-8 bytes from 0x80 up would compare
    // below 0x20.
    if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7f) {
      out += fmt::format("\\x{:02x}", byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace freeride
