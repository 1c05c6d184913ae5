// `freeride run --audio-out`: the session's sound as a WAV file, in the session's own time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "helpers/audio_measure.h"
#include "platform/engine/temp_dir.h"

namespace freeride {
namespace {

TEST(AudioOutTest, RunWritesTheSessionsSoundInVirtualTime) {
  TempDir dir;
  auto script = dir.Write("s.frs", R"(fill mediation app-open off
fill admob app-open off
wait 5
frames 1
tap SettingsButton
wait 1.5
)");
  const auto wav = dir.path() / "mix.wav";
  std::string cmd = std::string(FREERIDE_BINARY) + " run " + script.string() + " --audio-out " +
                    wav.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int rate = 0;
  test::Stereo mix = test::ReadWav(wav, &rate);
  EXPECT_EQ(rate, 48000);
  EXPECT_EQ(mix.frames(), 391u * 800) << "800 frames of sound for each frame of 1/60 s";
  EXPECT_LT(mix.Rms(2, 0, 5 * 48000), 1e-4) << "the splash is silent";
  EXPECT_GT(mix.Rms(2, 5 * 48000 + 800, 5 * 48000 + 4800), mix.Rms(2, 6 * 48000, 6 * 48000 + 4000))
      << "the click over the menu music";
  EXPECT_GT(mix.Rms(2, 6 * 48000), 0.01) << "the menu music";
  EXPECT_LT(mix.Peak(), 0.99f);

  // A file that cannot be made stops the run before it starts.
  cmd = std::string(FREERIDE_BINARY) + " run " + script.string() + " --audio-out " +
        (dir.path() / "no" / "such" / "dir.wav").string() + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace freeride
