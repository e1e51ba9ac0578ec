// The about window's fade cycle as plain logic: intervals, tick counts, the opacities of each
// phase, the hold and the click.
#include <gtest/gtest.h>

#include <vector>

#include "trainer/logic/FadeCycle.h"

namespace {

struct TRun {
  std::vector<int> Opacities;  // every opacity set, in order
  int TransparentTicks = 0;    // ticks before the first opacity is set
  int CloseTick = 0;           // 1-based tick that ended the showing; 0 when none did
};

// Ticks until the showing ends (or `limit` ticks), with `onTick` run before each tick.
template <class F>
TRun RunShowing(TFadeCycle& cycle, bool hold, int limit, F onTick) {
  TRun run;
  for (int tick = 1; tick <= limit; ++tick) {
    onTick(tick);
    const TFadeStep step = cycle.Tick(hold);
    if (step.Opacity)
      run.Opacities.push_back(*step.Opacity);
    else if (run.Opacities.empty())
      ++run.TransparentTicks;
    if (step.Close) {
      run.CloseTick = tick;
      break;
    }
  }
  return run;
}

TRun RunShowing(TFadeCycle& cycle, bool hold = false, int limit = 5000) {
  return RunShowing(cycle, hold, limit, [](int) {});
}

}  // namespace

TEST(FadeCycle, IntervalPerSpeedPosition) {
  const int expected[16] = {64, 45, 42, 39, 36, 33, 20, 18, 16, 14, 12, 5, 4, 3, 2, 1};
  for (int position = 0; position <= 15; ++position)
    EXPECT_EQ(TFadeCycle::IntervalFor(position), expected[position]) << "position " << position;
  // The track bar never leaves 0..15; a value outside is taken at the nearest end.
  EXPECT_EQ(TFadeCycle::IntervalFor(-5), 64);
  EXPECT_EQ(TFadeCycle::IntervalFor(40), 1);
}

TEST(FadeCycle, FirstShowingDelaysFadesHoldsAndClosesAtTick566) {
  TFadeCycle cycle;
  cycle.Start(true);
  const TRun run = RunShowing(cycle);
  EXPECT_EQ(run.TransparentTicks, 67);
  EXPECT_EQ(run.CloseTick, 566);
  // Fade-in 1, 4, ... 253 over 85 ticks, then the fade-out 252, 248, ... from the hold.
  ASSERT_GE(run.Opacities.size(), 86u);
  EXPECT_EQ(run.Opacities[0], 1);
  EXPECT_EQ(run.Opacities[1], 4);
  EXPECT_EQ(run.Opacities[84], 253);
  EXPECT_EQ(run.Opacities[85], 252);
  EXPECT_EQ(run.Opacities[86], 248);
  EXPECT_EQ(run.Opacities.back(), 0);
  EXPECT_EQ(run.Opacities.size(), 85u + 64u);
}

TEST(FadeCycle, LaterShowingsSkipTheDelayReachFullOpacityAndCloseAtTick499) {
  TFadeCycle cycle;
  cycle.Start(true);
  RunShowing(cycle);
  const int closedAt = cycle.Opacity();
  EXPECT_LE(closedAt, 3);

  cycle.Start(true);
  EXPECT_EQ(cycle.Counter(), 200);
  EXPECT_EQ(cycle.Opacity(), closedAt);  // never reset between showings
  const TRun run = RunShowing(cycle);
  EXPECT_EQ(run.TransparentTicks, 1);
  EXPECT_EQ(run.CloseTick, 499);
  EXPECT_EQ(run.Opacities[0], 3);
  EXPECT_EQ(run.Opacities[84], 255);
  EXPECT_EQ(run.Opacities[85], 253);  // the fade-out starts at counter 1502

  cycle.Start(true);
  EXPECT_EQ(RunShowing(cycle).CloseTick, 499);
}

TEST(FadeCycle, SplashOffClosesAtTheFirstTickWithoutChangingOpacity) {
  TFadeCycle cycle;
  cycle.Start(false);
  TFadeStep step = cycle.Tick(false);
  EXPECT_TRUE(step.Close);
  EXPECT_FALSE(step.Opacity);
  // The counter moved on, so the next showing skips the delay, and closes again at once.
  cycle.Start(false);
  EXPECT_EQ(cycle.Counter(), 200);
  step = cycle.Tick(false);
  EXPECT_TRUE(step.Close);
}

TEST(FadeCycle, HoldWaitsForAClickThenFadesOutFromOneStepBelow) {
  TFadeCycle cycle;
  cycle.Start(true);
  const TRun held = RunShowing(cycle, true, 3000);
  EXPECT_EQ(held.CloseTick, 0);
  EXPECT_EQ(cycle.Counter(), 456);  // the first showing holds at 253
  EXPECT_EQ(held.Opacities.back(), 253);

  cycle.Click();
  EXPECT_EQ(cycle.Counter(), 1503);
  const TRun after = RunShowing(cycle, true);
  ASSERT_FALSE(after.Opacities.empty());
  EXPECT_EQ(after.Opacities[0], 252);
  EXPECT_EQ(after.Opacities[1], 248);
  EXPECT_GT(after.CloseTick, 0);

  // A later showing holds at full opacity; a click there gives 254, 250, 246.
  cycle.Start(true);
  RunShowing(cycle, true, 3000);
  EXPECT_EQ(cycle.Counter(), 455);
  cycle.Click();
  const TRun full = RunShowing(cycle, true);
  EXPECT_EQ(std::vector<int>(full.Opacities.begin(), full.Opacities.begin() + 3),
            (std::vector<int>{254, 250, 246}));
}

TEST(FadeCycle, ClicksInEachPhase) {
  // During the delay the opacity is 0: the window closes at the next tick.
  {
    TFadeCycle cycle;
    cycle.Start(true);
    for (int i = 0; i < 10; ++i) cycle.Tick(false);
    cycle.Click();
    EXPECT_EQ(cycle.Counter(), 1756);
    EXPECT_TRUE(cycle.Tick(false).Close);
  }
  // During the fade-in at opacity x: x - 1, then x - 5.
  {
    TFadeCycle cycle;
    cycle.Start(true);
    while (cycle.Opacity() < 100) cycle.Tick(false);
    const int x = cycle.Opacity();
    cycle.Click();
    EXPECT_EQ(*cycle.Tick(false).Opacity, x - 1);
    EXPECT_EQ(*cycle.Tick(false).Opacity, x - 5);
  }
  // During the fade-out a click changes nothing.
  {
    TFadeCycle cycle;
    cycle.Start(true);
    while (cycle.Counter() <= 1500) cycle.Tick(false);
    cycle.Tick(false);
    const int counter = cycle.Counter();
    cycle.Click();
    EXPECT_EQ(cycle.Counter(), counter);
  }
}
