// The stored form of the garage's unlocked lists ("0,3,5"), shared by cars, tyres and modes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace freeride::UnlockList {

// Decimal integers joined by single commas, no blanks; an empty list is the empty string.
std::string Format(const std::vector<int>& list);

// Splits at every comma and keeps, in order and with duplicates, each piece that reads as a 32-bit
// decimal integer (blanks around it and one leading sign allowed). Other pieces are dropped quietly:
// a damaged list loses only its bad entries, and the next save writes the corrected list back.
std::vector<int> Parse(std::string_view text);

// The list stored under `key` (empty when missing), and storing one. Storing does not flush.
std::vector<int> Read(std::string_view key);
void Write(std::string_view key, const std::vector<int>& list);

bool Contains(const std::vector<int>& list, int value);

// Appends `value` unless the list holds it already, and then stores the list under `key`; true when it
// was appended. A list read from the store may hold an item twice (earlier versions recorded a second
// reward for the same item again); it is read and used as it is.
bool Add(std::string_view key, std::vector<int>& list, int value);

}  // namespace freeride::UnlockList
