/*
 * Converts unlock lists between numbers and comma-joined text and keeps them in the preferences
 * store. Parse cuts the text and lets ParsePiece judge each piece alone, so one bad piece does not
 * affect its neighbours. Add changes the caller's list and the stored text together, which keeps
 * the two in step.
 */
#include "garage/unlock_list.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/engine/world.h"

namespace freeride::UnlockList {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Writes `out` only on success. " +7 " reads as 7; "+-7", "1 2" and a lone sign fail.
bool ParsePiece(std::string_view piece, int& out) {
  while (!piece.empty() && IsBlank(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && IsBlank(piece.back())) piece.remove_suffix(1);
  bool negative = false;
  if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
    negative = piece.front() == '-';
    piece.remove_prefix(1);
  }
  // from_chars would stop quietly at the x of "12x", so the digits are checked first.
  if (piece.empty() || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), magnitude);
  if (ec != std::errc() || end != piece.data() + piece.size()) return false;  // too long for 64 bits
  // The negative side reaches one further: -2147483648 is kept, 2147483648 is dropped.
  const uint64_t limit = negative ? uint64_t{1} << 31 : uint64_t{std::numeric_limits<int32_t>::max()};
  if (magnitude > limit) return false;
  // Negated in 64 bits, because 2147483648 does not fit an int before the sign is applied.
  out = negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

}  // namespace

std::string Format(const std::vector<int>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(list[i]);
  }
  return out;
}

std::vector<int> Parse(std::string_view text) {
  std::vector<int> out;
  if (text.empty()) return out;
  size_t start = 0;
  // "3,,5," gives the pieces "3", "", "5" and "", and so the list 3, 5.
  while (true) {
    size_t comma = text.find(',', start);
    std::string_view piece =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    int value = 0;
    if (ParsePiece(piece, value)) out.push_back(value);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

std::vector<int> Read(std::string_view key) {
  return Parse(Prefs::GetString(key, ""));
}

void Write(std::string_view key, const std::vector<int>& list) {
  Prefs::SetString(key, Format(list));
}

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool Add(std::string_view key, std::vector<int>& list, int value) {
  if (Contains(list, value)) return false;
  list.push_back(value);
  Write(key, list);
  return true;
}

}  // namespace freeride::UnlockList
