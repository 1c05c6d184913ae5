/*
 * Checks the conversion between integer lists and comma-separated text, first alone and then
 * through a preference store on disk. Parsing is lenient and drops bad pieces one by one, while
 * formatting writes a single plain form that parses back to the same list.
 */
#include "garage/unlock_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/world.h"
#include "platform/prefs/sqlite_pref_store.h"

namespace freeride {
namespace {

TEST(UnlockListTest, ParseKeepsEveryPieceThatReadsAsA32BitInteger) {
  struct Case {
    const char* text;
    std::vector<int> list;
  };
  // A piece counts whole or not at all: "3x" does not yield 3, and 2147483648 is dropped, not
  // clamped. White space is ignored around a number but not inside it, so "1 2" is dropped too.
  const Case cases[] = {
      {"", {}},
      {"0", {0}},
      {"0,3,5", {0, 3, 5}},
      {"2,,x,5", {2, 5}},  // empty and letters dropped
      {" 3", {3}},
      {"\t4 ,  7\r\n", {4, 7}},
      {"+6,-2,-0", {6, -2, 0}},
      {"+-1,--1,+,-,1 2,3x,0x10,1.5,1e3", {}},  // one sign, digits only, one number a piece
      {"2147483647,-2147483648", {2147483647, -2147483648}},
      {"2147483648,-2147483649,99999999999999999999999", {}},  // out of range
      {"1,1,0,1", {1, 1, 0, 1}},                               // duplicates kept, order kept
      {",", {}},
      {",,9,", {9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(UnlockList::Parse(c.text), c.list);
  }
}

TEST(UnlockListTest, FormatWritesPlainDecimalsJoinedByCommas) {
  EXPECT_EQ(UnlockList::Format({}), "");
  EXPECT_EQ(UnlockList::Format({0}), "0");
  EXPECT_EQ(UnlockList::Format({0, 3, 5}), "0,3,5");
  EXPECT_EQ(UnlockList::Format({4, -1, 4, 2147483647}), "4,-1,4,2147483647");
}

TEST(UnlockListTest, ListsSurviveTheStoreOnDiskAndAMissingKeyReadsEmpty) {
  // The process id keeps test processes running at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("garage-list-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  {
    World world;
    world.SetPrefs(SqlitePrefStore::Open(dir));
    EXPECT_TRUE(UnlockList::Read("UnlockedCars").empty());
    UnlockList::Write("UnlockedCars", {0, 3, 3, -7});
    UnlockList::Write("UnlockedModes", {});
    // Without a successful save the second half would have nothing to read, so the test stops here
    // on failure.
    ASSERT_TRUE(Prefs::Save());
  }
  {
    World world;
    // The first World is gone by now, so what is read below comes from the files.
    world.SetPrefs(SqlitePrefStore::Open(dir));
    EXPECT_EQ(Prefs::GetString("UnlockedCars"), "0,3,3,-7");
    EXPECT_EQ(UnlockList::Read("UnlockedCars"), (std::vector<int>{0, 3, 3, -7}));
    // An empty list still leaves its key behind, unlike a list never written, though both read as
    // empty.
    EXPECT_TRUE(Prefs::HasKey("UnlockedModes"));
    EXPECT_TRUE(UnlockList::Read("UnlockedModes").empty());
    // A key holding another type reads as the default, an empty list.
    Prefs::SetInt("UnlockedTyres", 5);
    EXPECT_TRUE(UnlockList::Read("UnlockedTyres").empty());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace freeride
