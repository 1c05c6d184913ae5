#include "platform/engine/json_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace freeride {
namespace {

TEST(JsonParseTest, OnlyAWholeDocumentWithinTheNestingLimitReads) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    bool reads;
  } cases[] = {
      {"{}\n", true},
      {R"({"a": [1, {"b": "\u0000"}]})", true},  // an escaped NUL is a character like any other
      {"{}\n\0\0\0\0\0\0\0\x07"s, false},        // a raw NUL does not end the text
      {"{\"a\": 1\0}"s, false},
      {"{} {}", false},
      {"[[[[1]]]]", true},
      {"[[[[[1]]]]]", false},  // deeper than the limit of 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    JsonParseFailure failure;
    EXPECT_EQ(ParseJsonLimited(c.text, 4, &failure).has_value(), c.reads);
  }
}

}  // namespace
}  // namespace freeride
