// Scene text that once crashed the loader instead of failing with a LoadError (found by fuzzing and by
// probing its recursion): a name of the wrong JSON type, and nesting deep enough to exhaust the stack.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/world.h"

namespace freeride {
namespace {

std::string Nested(int depth, const std::string& open, const std::string& close, const std::string& inner) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(SceneLoaderHostileInput, FailsWithALoadErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::string json;
    const char* message;
  };
  const Case cases[] = {
      {"a name that is a number", R"({"objects": [{"name": 5}]})", "Bad.json: object without a name"},
      {"children nested 20000 deep",
       R"({"objects": [)" + Nested(20000, R"({"name": "A", "children": [)", "]}", "") + "]}",
       "Bad.json: nested more than 128 levels deep"},
      {"a field value nested 100000 deep",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tag": )" +
           Nested(100000, "[", "]", "1") + "}]}]}",
       "Bad.json: nested more than 128 levels deep"},
  };
  World world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      world.LoadSceneFromJson("Bad", c.json, "Bad.json");
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(world.Find("A", true), nullptr);
  }
}

}  // namespace
}  // namespace freeride
