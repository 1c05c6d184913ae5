/*
 * Tests the monkey on three levels: its invariant checks on hand-made values and in-memory stores,
 * whole runs inside the test process through RunMonkey, and the host binary by exit status alone.
 * The checks return an empty optional while the rule holds and a message when it is broken, so
 * most expectations are on that message. The runs in the process use a fixed seed and write to
 * string streams; in the planted ones a callback after each action breaks one rule at a known
 * step, which ties the report to its cause.
 */
#include "app/monkey.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "app/session.h"
#include "platform/engine/memory_pref_store.h"
#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

using namespace monkey;

TEST(MonkeyInvariantsTest, TimeStopsOnlyForThePauseAndRateUsPanels) {
  struct Case {
    float scale;
    bool pause, rateUs, breach;
  };
  // Either panel excuses a scale of 0, while a scale of 1 is fine with or without the pause panel.
  // NaN must be a breach even with the pause panel open: it is neither equal to 0 nor below it, so
  // plain comparisons with 0 would let it pass.
  const Case cases[] = {
      {1, false, false, false}, {0, true, false, false}, {0, false, true, false},  {0, true, true, false},
      {1, true, false, false},  {0, false, false, true}, {-1, false, false, true}, {NAN, true, false, true},
  };
  for (auto& c : cases)
    EXPECT_EQ(CheckTimeScale(c.scale, c.pause, c.rateUs).has_value(), c.breach)
        << c.scale << " pause " << c.pause << " rate-us " << c.rateUs;
}

TEST(MonkeyInvariantsTest, UnlocksMayOnlyGrow) {
  MemoryPrefStore prefs;
  UnlockLedger ledger;
  EXPECT_FALSE(ledger.Observe(ReadUnlocks(prefs)));  // a fresh device: nothing stored, nothing unlocked

  prefs.SetString("UnlockedCars", "0, 3,x,,3");  // junk pieces are no unlocks; duplicates count once
  prefs.SetInt("Unlocked_Hair", 1);
  prefs.SetInt("Unlocked_Cap", 0);
  auto state = ReadUnlocks(prefs);
  EXPECT_EQ(state["UnlockedCars"], (std::set<int>{0, 3}));
  EXPECT_EQ(state["Unlocked_Hair"], (std::set<int>{1}));
  EXPECT_TRUE(state["Unlocked_Cap"].empty());
  // The ledger now holds cars 0 and 3 and the hair; later observations are judged against what it
  // has seen.
  EXPECT_FALSE(ledger.Observe(state));

  prefs.SetString("UnlockedCars", "3,0,4");  // order does not matter, growth is fine
  EXPECT_FALSE(ledger.Observe(ReadUnlocks(prefs)));

  // The ledger last saw 0, 3 and 4, so exactly 3 is missing, and the message has to name that one.
  prefs.SetString("UnlockedCars", "0,4");
  auto lost = ledger.Observe(ReadUnlocks(prefs));
  ASSERT_TRUE(lost);
  EXPECT_NE(lost->find("UnlockedCars lost 3"), std::string::npos) << *lost;

  // A new ledger has no memory of the loss above. Its first observation sets the baseline, so the
  // only thing that can go missing next is the hair.
  UnlockLedger outfit;
  prefs.SetString("UnlockedCars", "0,3,4");
  EXPECT_FALSE(outfit.Observe(ReadUnlocks(prefs)));
  prefs.DeleteKey("Unlocked_Hair");  // a missing key reads as locked
  auto relocked = outfit.Observe(ReadUnlocks(prefs));
  ASSERT_TRUE(relocked);
  EXPECT_NE(relocked->find("Unlocked_Hair"), std::string::npos) << *relocked;
}

TEST(MonkeyInvariantsTest, ChoicesMustComeBackUnchanged) {
  MemoryPrefStore before;
  before.SetInt("SelectedCar", 2);
  before.SetFloat("TyreSize", 1.25f);
  before.SetString("UnlockedTyres", "0,1");
  before.SetInt("RateUsShown", 1);  // written without a flush by design, so not a choice
  MemoryPrefStore after;
  after.SetInt("SelectedCar", 2);
  after.SetFloat("TyreSize", 1.25f);
  after.SetString("UnlockedTyres", "0,1");
  EXPECT_FALSE(CompareChoices(SnapshotChoices(before), SnapshotChoices(after)));

  // One changed value and one key that only the later store has: both must be in the same message,
  // so the comparison may not stop at the first difference.
  after.SetFloat("TyreSize", 1.0f);
  after.SetInt("MusicOn", 0);
  auto diff = CompareChoices(SnapshotChoices(before), SnapshotChoices(after));
  ASSERT_TRUE(diff);
  EXPECT_NE(diff->find("TyreSize was \"1.25\", came back \"1\""), std::string::npos) << *diff;
  EXPECT_NE(diff->find("MusicOn was missing, came back \"0\""), std::string::npos) << *diff;
}

TEST(MonkeyInvariantsTest, GrowthThatDoesNotLevelOffIsALeak) {
  // Feeds one sample a minute from minute 6 on and stops at the first report; the result is empty
  // when all samples went in without one.
  auto run = [](auto figure, int minutes) {
    GrowthDetector d("memory in use", "MB", 0.05, 1.0);
    std::optional<std::string> first;
    for (int m = 6; m < 6 + minutes && !first; ++m) {
      d.Add(m, figure(m));
      first = d.Check();
    }
    return first;
  };
  // Depends on the minute alone, so each run sees the same series. 7919 leaves 2 when divided by
  // 13: minute 6 gives 12/13 * 1.5 = 1.38, minute 7 gives 1/13 * 1.5 = 0.12, and the pattern
  // repeats every 13 minutes.
  auto noise = [](int m) { return ((m * 7919) % 13) / 13.0 * 1.5; };  // up to 1.5 MB either way, no trend
  EXPECT_FALSE(run([&](int m) { return 40 + noise(m); }, 480));
  EXPECT_FALSE(run([&](int m) { return (m < 30 ? 40 : 48) + noise(m); }, 480)) << "one step is no leak";
  // The saw climbs to 19 * 0.04 = 0.76 MB and drops back to 0 every 20 minutes, so it rises again
  // and again without a lasting trend.
  EXPECT_FALSE(run([&](int m) { return 40 + (m % 20) * 0.04 + noise(m); }, 480)) << "a small sawtooth";
  auto leak = run([&](int m) { return 40 + 0.3 * m + noise(m); }, 480);
  ASSERT_TRUE(leak);
  EXPECT_NE(leak->find("memory in use keeps growing"), std::string::npos) << *leak;
  // 0.06 MB a minute comes to about 29 MB over the 480 samples, with the noise cut to at most 0.42
  // MB.
  EXPECT_TRUE(run([&](int m) { return 40 + 0.06 * m + noise(m) * 0.3; }, 480))
      << "a slow leak, seen in a long run";
  // Minutes 6 to 13 only: 35 MB of steady growth, yet eight samples must not be enough for a
  // verdict.
  EXPECT_FALSE(run([&](int m) { return 40 + 5.0 * m; }, 8)) << "too few samples to judge";
}

// A short run of the real game: every invariant holds, and progress and the summary are printed.
TEST(MonkeyTest, ShortRunIsClean) {
  MonkeyOptions options;
  options.minutes = 2;
  options.seed = 11;
  std::ostringstream out, err;
  EXPECT_EQ(RunMonkey(options, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  // The progress line of the first minute, printed on the way through a run of two.
  EXPECT_NE(out.str().find("monkey seed 11: 1 simulated minutes"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("2.00 simulated minutes clean"), std::string::npos) << out.str();
}

// Faults planted in a real run are reported at the step they appear, with the seed.
TEST(MonkeyTest, PlantedBreachesAreReportedWithSeedAndStep) {
  struct Plant {
    const char* name;
    std::function<void(Session&, long long)> fault;
    const char* message;
  };
  // Each fault takes effect at step 30, so one expected step serves them all; what has to exist
  // before it can be lost is planted at step 10.
  const Plant plants[] = {
      {"time stopped with no panel open",
       [](Session& s, long long step) {
         // The panels are closed first because the monkey's own actions may have opened one, and a
         // scale of 0 under an open pause or rate-us panel is allowed.
         if (step != 30) return;
         for (const char* panel : {"PausePanel", "OptionsPanel", "RateUsPanel"})
           if (GameObject* obj = s.world().Find(panel, true)) obj->SetActive(false);
         s.world().time().timeScale = 0;
       },
       "the time scale is 0 while neither PausePanel nor RateUsPanel is open"},
      {"an unlock list shrinks",
       [](Session& s, long long step) {
         if (step == 10) s.world().prefs().SetString("UnlockedCars", "0,3");
         if (step == 30) s.world().prefs().SetString("UnlockedCars", "0");
       },
       "UnlockedCars lost 3"},
      {"an unlock is gone after a restart",
       [](Session& s, long long step) {
         // The commas keep the whole chain under its if, so the restart too happens only at step
         // 30. The deletion is saved before the restart, so the new start finds the store without
         // the key.
         if (step == 10) s.world().prefs().SetInt("Unlocked_Cap", 1), s.world().prefs().Save();
         if (step == 30) s.world().prefs().DeleteKey("Unlocked_Cap"), s.world().prefs().Save(), s.Restart();
       },
       "Unlocked_Cap was unlocked and is not any more"},
  };
  for (auto& p : plants) {
    TempDir dir("freeride-monkey-test");  // a breach keeps a temporary data directory; this one goes
    MonkeyOptions options;
    options.dataDir = dir.path();
    options.minutes = 30;
    options.seed = 5;
    options.afterAction = p.fault;
    std::ostringstream out, err;
    EXPECT_EQ(RunMonkey(options, out, err), 1) << p.name;
    EXPECT_NE(err.str().find("breach at step 30 (seed 5,"), std::string::npos) << p.name << ":\n"
                                                                               << err.str();
    EXPECT_NE(err.str().find(p.message), std::string::npos) << p.name << ":\n" << err.str();
    EXPECT_NE(err.str().find("again: freeride monkey --seed 5 --minutes 30"), std::string::npos) << err.str();
  }
}

// The host's subcommand: exit status 0 for a clean run, 2 for bad arguments.
TEST(MonkeyTest, HostSubcommand) {
  // Gives -1 when the host did not exit by itself, which no expected status equals, so a crash
  // fails the test.
  auto run = [](const std::string& args) {
    int status = std::system((std::string(FREERIDE_BINARY) + " monkey " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("--minutes 1 --seed 2"), 0);
  EXPECT_EQ(run("--minutes -1"), 2);
  EXPECT_EQ(run("--seed x"), 2);
  // Opening /dev/full works but writing to it fails with "no space left", so the run itself starts
  // normally and only its trail is lost.
  EXPECT_EQ(run("--minutes 1 --trail /dev/full"), 2);  // a trail with lines missing is no evidence
}

}  // namespace
}  // namespace freeride
