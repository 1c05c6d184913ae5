#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/tween/fill_amount.h"
#include "platform/tween/registration.h"
#include "platform/tween/sequence.h"
#include "platform/ui/registration.h"

namespace freeride {
namespace {

// Starts a flip-book loop each time it is enabled, linked to its object, as a logo animation would.
class LoopOnEnable : public Component {
 public:
  float step = 0.5f;
  std::vector<std::string>* log = nullptr;
  Sequence loop;
  void OnEnable() override {
    auto* out = log;
    loop = Sequence::Create()
               .AppendCallback([out] { out->push_back(fmt::format("B@{}", Time::frameCount())); })
               .AppendInterval(step)
               .AppendCallback([out] { out->push_back(fmt::format("A@{}", Time::frameCount())); })
               .AppendInterval(step)
               .SetLoops(-1)
               .SetLink(*gameObject());
  }
  static void Describe(TypeTable<LoopOnEnable>&) {}
};

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponents(*ComponentRegistry::Instance());
    RegisterTweenComponents(*ComponentRegistry::Instance());
    ComponentRegistry::Instance()->Register<LoopOnEnable>("TweenTestLoopOnEnable");
  }
  Image* MakeImage(float fill) {
    auto* image = world.CreateObject("FillBar")->AddComponent<Image>();
    image->SetFillAmount(fill);
    return image;
  }
  World world;
};

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndOutQuadIsThreeQuartersAtHalfTime) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine}) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_FLOAT_EQ(EaseValue(e, 0), 0);
    EXPECT_FLOAT_EQ(EaseValue(e, 1), 1);
    EXPECT_FLOAT_EQ(EaseValue(e, -1), 0);  // outside 0..1 holds the end
    EXPECT_FLOAT_EQ(EaseValue(e, 2), 1);
  }
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::Linear, 0.3f), 0.3f);
}

TEST_F(TweenTest, FillTweenGoesFromItsStartToTheExactTargetWithOutQuadByDefault) {
  Image* bar = MakeImage(0.2f);
  int completed = 0;
  Tweener tween = DOFillAmount(*bar, 1, 1).OnComplete([&] { ++completed; });
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.2f);  // nothing moves before the next frame
  world.StepFrames(30);                      // half of the second
  EXPECT_NEAR(bar->fillAmount(), 0.2f + 0.8f * 0.75f, 1e-5);
  world.StepFrames(29);
  EXPECT_LT(bar->fillAmount(), 1);
  EXPECT_EQ(completed, 0);
  world.Step();
  EXPECT_EQ(bar->fillAmount(), 1.f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_TRUE(tween.IsComplete());
  world.StepFrames(10);
  EXPECT_EQ(completed, 1);

  // Another ease, a target outside 0..1 (clamped), and the paused game stops it.
  bar->SetFillAmount(0);
  DOFillAmount(*bar, 3, 0.5f).SetEase(Ease::Linear);
  Time::SetTimeScale(0);
  world.StepFrames(10);
  EXPECT_EQ(bar->fillAmount(), 0.f);
  Time::SetTimeScale(1);
  world.StepFrames(15);
  EXPECT_NEAR(bar->fillAmount(), 0.5f, 1e-5);
  world.StepFrames(15);
  EXPECT_EQ(bar->fillAmount(), 1.f);
}

TEST_F(TweenTest, FillTweenDiesWithItsImageAndAKillStopsItWhereItIs) {
  Image* bar = MakeImage(0);
  int completed = 0;
  Tweener tween = DOFillAmount(*bar, 1, 1).OnComplete([&] { ++completed; });
  world.StepFrames(10);
  world.Destroy(bar->gameObject());
  world.StepFrames(70);  // the tween must not touch the dead image (the sanitizer build checks)
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);

  Image* other = MakeImage(0);
  Tweener second = DOFillAmount(*other, 1, 1).SetEase(Ease::Linear);
  world.StepFrames(30);
  second.Kill();
  float at = other->fillAmount();
  world.StepFrames(60);
  EXPECT_EQ(other->fillAmount(), at);
  EXPECT_NEAR(at, 0.5f, 1e-5);
  Tweener().Kill();  // an empty handle ignores calls
}

TEST_F(TweenTest, EndlessSequenceRunsItsCallbacksAtTheIntervalsAndDiesWithItsLinkedObject) {
  std::vector<std::string> log;
  auto* obj = world.CreateObject("AdBreakLogo");
  obj->SetActive(false);
  auto* anim = obj->AddComponent<LoopOnEnable>();
  anim->log = &log;
  obj->SetActive(true);  // frame 0: the loop first moves in frame 1, whose end is 1/60 s in
  world.StepFrames(121);
  EXPECT_EQ(log, (std::vector<std::string>{"B@1", "A@30", "B@60", "A@90", "B@120"}));

  // Off and on again before the next frame: the old loop is gone, exactly one new one runs.
  log.clear();
  obj->SetActive(false);
  obj->SetActive(true);
  EXPECT_EQ(Tweens::TotalActiveTweens(), 1);
  world.StepFrames(31);
  EXPECT_EQ(log, (std::vector<std::string>{"B@122", "A@151"}));

  // Disabled: killed at once, and nothing runs while it is off.
  Sequence running = anim->loop;
  obj->SetActive(false);
  EXPECT_FALSE(running.IsActive());
  log.clear();
  world.StepFrames(60);
  EXPECT_TRUE(log.empty());

  // Destroyed while running.
  obj->SetActive(true);
  world.Step();
  Sequence last = anim->loop;
  world.Destroy(obj);
  world.StepFrames(60);
  EXPECT_FALSE(last.IsActive());
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TweenTest, FiniteAndZeroLengthSequencesAndMisuse) {
  int calls = 0, completed = 0;
  Sequence twice =
      Sequence::Create().AppendInterval(0.25f).AppendCallback([&] { ++calls; }).SetLoops(2).OnComplete([&] {
        ++completed;
      });
  world.StepFrames(60);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(twice.CompletedLoops(), 2);

  // An endless loop with no length runs once a frame instead of spinning.
  int spins = 0;
  Sequence::Create().AppendCallback([&] { ++spins; }).SetLoops(-1);
  world.StepFrames(5);
  EXPECT_EQ(spins, 5);

  // A callback that throws is reported and ends its sequence; one that kills its own sequence is safe.
  LogCapture log;
  Sequence bad = Sequence::Create().AppendCallback([] { throw std::runtime_error("boom"); }).SetLoops(-1);
  Sequence self;
  self = Sequence::Create().AppendCallback([&] { self.Kill(); }).AppendInterval(1).SetLoops(-1);
  world.Step();
  EXPECT_FALSE(bad.IsActive());
  EXPECT_FALSE(self.IsActive());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Tween callback failed: boom"));
  // Steps cannot be added once the sequence has started.
  twice.AppendInterval(-1);
  Sequence started = Sequence::Create().AppendInterval(1);
  world.Step();
  started.AppendCallback([] {});
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "A sequence that has started takes no more steps"));
}

}  // namespace
}  // namespace freeride
