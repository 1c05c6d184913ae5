// Behaviour every preference store shares, run against the memory store, the SQLite store, and the SQLite
// store saved and reopened (so each case is also a round trip through the file).
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/memory_pref_store.h"
#include "platform/prefs/prefs_test_support.h"
#include "platform/prefs/sqlite_pref_store.h"

namespace freeride {
namespace {

namespace fs = std::filesystem;
using prefs_test::TempDir;

// Compares floats by representation, because == calls -0.0f equal to 0.0f and a NaN unequal even
// to itself.
std::uint32_t Bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

// One way of running the cases. `open` gets the case's own directory and, with `reopen` set, is
// called a second time on that same directory.
struct Flavour {
  const char* name;
  std::function<std::unique_ptr<PrefStore>(const fs::path&)> open;
  bool reopen;  // Save, drop the store and check what a fresh one reads back
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in Flavour's namespace;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const Flavour& f, std::ostream* os) {
  *os << f.name;
}

// Writing and checking are separate so that the store can be replaced in between. `check` must
// therefore hold both for unsaved values in a live store and for values read back from the file.
struct Case {
  const char* name;
  std::function<void(PrefStore&)> write;
  std::function<void(const PrefStore&)> check;
};

// A NaN (exponent bits all ones, quiet bit set) whose low bits 0xbeef would be lost if the value
// went through text such as "nan".
const float kNanWithPayload = std::bit_cast<float>(std::uint32_t{0x7fc0beef});
const std::string kLongString(100000, 'x');
// The explicit length keeps the zero byte: built from the pointer alone, the string would end
// after "a".
const std::string kWithNul("a\0b", 3);

const Case kCases[] = {
    {"three types",
     [](PrefStore& p) {
       p.SetInt("coins", 1250);
       p.SetFloat("volume", 0.25f);
       p.SetString("owned", "0,3,5");
     },
     [](const PrefStore& p) {
       EXPECT_EQ(p.GetInt("coins"), 1250);
       EXPECT_EQ(p.GetFloat("volume"), 0.25f);
       EXPECT_EQ(p.GetString("owned"), "0,3,5");
       EXPECT_TRUE(p.HasKey("coins"));
       EXPECT_EQ(p.Describe("coins"), "1250");
       EXPECT_EQ(p.Describe("volume"), "0.25");
       EXPECT_EQ(p.Describe("owned"), "0,3,5");
     }},
    {"missing key gives the default", [](PrefStore&) {},
     [](const PrefStore& p) {
       EXPECT_EQ(p.GetInt("none", 7), 7);
       EXPECT_EQ(p.GetFloat("none", 1.5f), 1.5f);
       EXPECT_EQ(p.GetString("none", "dflt"), "dflt");
       EXPECT_FALSE(p.HasKey("none"));
       EXPECT_EQ(p.Describe("none"), std::nullopt);
     }},
    {"wrong type gives the default",
     [](PrefStore& p) {
       p.SetInt("i", 3);
       p.SetFloat("f", 2.5f);
       p.SetString("s", "12");
     },
     [](const PrefStore& p) {
       // Numbers are not converted either: the stored int 3 gives the default 9, not 3.0.
       EXPECT_EQ(p.GetFloat("i", 9), 9);
       EXPECT_EQ(p.GetString("i", "d"), "d");
       EXPECT_EQ(p.GetInt("f", 9), 9);
       EXPECT_EQ(p.GetString("f", "d"), "d");
       EXPECT_EQ(p.GetInt("s", 9), 9);  // no parsing of "12"
       EXPECT_EQ(p.GetFloat("s", 9), 9);
       EXPECT_TRUE(p.HasKey("s"));
     }},
    {"overwrite with another type after a save",
     [](PrefStore& p) {
       p.SetInt("k", 1);
       p.SetInt("same", 4);
       // A failed ASSERT returns from this lambda only, so the Cases test still goes on to
       // `check`.
       ASSERT_TRUE(p.Save());
       // The row for "k" is already saved as an int, so the next save has to replace its type as
       // well as its value.
       p.SetString("k", "one");
       p.SetInt("same", 5);
       p.SetInt("same", 4);  // back to the saved value
     },
     [](const PrefStore& p) {
       EXPECT_EQ(p.GetString("k"), "one");
       EXPECT_EQ(p.GetInt("k", -1), -1);
       EXPECT_EQ(p.GetInt("same"), 4);
     }},
    {"delete saved and unsaved keys",
     [](PrefStore& p) {
       p.SetInt("saved", 1);
       p.SetInt("kept", 2);
       ASSERT_TRUE(p.Save());
       p.SetInt("fresh", 3);
       // This key is already in the file, so the deletion itself must be saved or the key would
       // come back on reopening; "fresh" has not been saved at this point.
       p.DeleteKey("saved");
       p.DeleteKey("fresh");
       p.DeleteKey("never there");
     },
     [](const PrefStore& p) {
       EXPECT_FALSE(p.HasKey("saved"));
       EXPECT_FALSE(p.HasKey("fresh"));
       EXPECT_EQ(p.GetInt("kept"), 2);
     }},
    {"DeleteAll then set again",
     [](PrefStore& p) {
       p.SetInt("a", 1);
       p.SetString("b", "x");
       ASSERT_TRUE(p.Save());
       p.SetInt("c", 2);
       // Has to drop the saved "a" and "b" as well as the unsaved "c". The "b" set afterwards must
       // outlive it: a save that applied the clearing last would lose the 5.
       p.DeleteAll();
       p.SetInt("b", 5);
     },
     [](const PrefStore& p) {
       EXPECT_FALSE(p.HasKey("a"));
       EXPECT_FALSE(p.HasKey("c"));
       EXPECT_EQ(p.GetInt("b"), 5);
     }},
    {"floats keep their exact bits",
     [](PrefStore& p) {
       p.SetFloat("one", 1.0f);
       p.SetFloat("tenth", 0.1f);
       p.SetFloat("big", 1e20f);
       p.SetFloat("negzero", -0.0f);
       p.SetFloat("nan", kNanWithPayload);
       p.SetFloat("inf", -std::numeric_limits<float>::infinity());
       p.SetFloat("denorm", std::numeric_limits<float>::denorm_min());
     },
     [](const PrefStore& p) {
       EXPECT_EQ(p.Describe("one"), "1");
       // 0.1f printed with a double's full digits would read 0.10000000149011612.
       EXPECT_EQ(p.Describe("tenth"), "0.1");
       EXPECT_EQ(p.Describe("big"), "1e+20");
       EXPECT_EQ(Bits(p.GetFloat("tenth")), Bits(0.1f));
       EXPECT_EQ(Bits(p.GetFloat("negzero")), Bits(-0.0f));
       EXPECT_EQ(Bits(p.GetFloat("nan")), Bits(kNanWithPayload));
       EXPECT_EQ(p.GetFloat("inf"), -std::numeric_limits<float>::infinity());
       EXPECT_EQ(Bits(p.GetFloat("denorm")), Bits(std::numeric_limits<float>::denorm_min()));
     }},
    {"int extremes, odd strings and odd keys",
     [](PrefStore& p) {
       p.SetInt("min", INT_MIN);
       p.SetInt("max", INT_MAX);
       p.SetString("empty", "");
       p.SetString("nul", kWithNul);
       p.SetString("long", kLongString);
       p.SetString("", "empty key");
       // Pasted unescaped into an SQL statement, this key would close the string literal and run
       // the rest as SQL; it must come back as an ordinary key.
       p.SetInt("it's'); DROP TABLE prefs; --", 42);
       p.SetString("ключ", "значение");
     },
     [](const PrefStore& p) {
       EXPECT_EQ(p.GetInt("min"), INT_MIN);
       EXPECT_EQ(p.GetInt("max"), INT_MAX);
       EXPECT_EQ(p.Describe("min"), "-2147483648");
       EXPECT_TRUE(p.HasKey("empty"));
       // The default "d" differs from the stored value, which tells an empty string from a missing
       // key.
       EXPECT_EQ(p.GetString("empty", "d"), "");
       EXPECT_EQ(p.GetString("nul"), kWithNul);
       EXPECT_EQ(p.GetString("long"), kLongString);
       EXPECT_EQ(p.GetString(""), "empty key");
       EXPECT_EQ(p.GetInt("it's'); DROP TABLE prefs; --"), 42);
       EXPECT_EQ(p.GetString("ключ"), "значение");
     }},
};

class PrefStoreBehaviour : public testing::TestWithParam<Flavour> {};

// Each case gets a new directory and store, so nothing carries over between cases. A failed ASSERT
// in this body, unlike one inside a case's lambdas, ends the whole loop.
TEST_P(PrefStoreBehaviour, Cases) {
  const Flavour& flavour = GetParam();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::unique_ptr<PrefStore> store = flavour.open(dir.path());
    ASSERT_NE(store, nullptr);
    c.write(*store);
    if (flavour.reopen) {
      ASSERT_TRUE(store->Save());
      // The old store must be gone before the directory is opened again. Assignment alone would
      // call `open` first, while the old store still held the directory, and a second SQLite store
      // there cannot save.
      store.reset();
      store = flavour.open(dir.path());
      ASSERT_NE(store, nullptr);
    }
    c.check(*store);
  }
}

// The memory store ignores the directory and has no file to read back, so it is never reopened.
// The last argument names each instance after its flavour, so the names must be unique and valid
// in a test name.
INSTANTIATE_TEST_SUITE_P(
    Stores, PrefStoreBehaviour,
    testing::Values(
        Flavour{"Memory", [](const fs::path&) { return std::make_unique<MemoryPrefStore>(); }, false},
        Flavour{"Sqlite", [](const fs::path& d) { return SqlitePrefStore::Open(d); }, false},
        Flavour{"SqliteReopened", [](const fs::path& d) { return SqlitePrefStore::Open(d); }, true},
        Flavour{"SqliteFullDurabilityReopened",
                [](const fs::path& d) { return SqlitePrefStore::Open(d, {.fullDurability = true}); }, true}),
    [](const testing::TestParamInfo<Flavour>& info) { return std::string(info.param.name); });

// A value that reads back as another type (an older build's, another tool's) gives way to the default,
// and a save of the key then replaces it: said once per key, again once the key was set.
TEST(PrefStoreTypes, ReadingAKeyAsAnotherTypeWarnsOncePerKey) {
  MemoryPrefStore p;
  p.SetString("AdTime", "45");
  p.SetFloat("SelectedCar", 2);
  LogCapture log;
  EXPECT_EQ(p.GetInt("AdTime", 180), 180);
  EXPECT_EQ(p.GetInt("AdTime", 180), 180);
  EXPECT_EQ(p.GetString("SelectedCar", "x"), "x");
  EXPECT_EQ(p.GetFloat("SelectedCar"), 2.f);
  // One for each mismatched key: the repeated read of "AdTime" and the matching float read of
  // "SelectedCar" add none.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "prefs: 'AdTime' holds a string, not an int; reading the default instead"));
  // Setting the key allows a new warning; the string set next restores the mismatch, so the read
  // below gives 0, the default when none is passed, and brings the count from 2 to 3.
  p.SetInt("AdTime", 45);
  p.SetString("AdTime", "45");
  EXPECT_EQ(p.GetInt("AdTime"), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
}

}  // namespace
}  // namespace freeride
