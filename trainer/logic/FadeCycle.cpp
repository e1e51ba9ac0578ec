/*
 * Steps the about window's fade counter and reports what each tick must do to the window.
 */
#include "trainer/logic/FadeCycle.h"

#include <algorithm>

int TFadeCycle::IntervalFor(int speedPosition) {
  // Position 15 gives a = 1 and 1 ms; position 0 gives a = 16 and 16 * 4 = 64 ms.
  const int a = 16 - std::clamp(speedPosition, 0, 15);
  return a * ((a + 4) / 5);
}

void TFadeCycle::Start(bool splashOn) {
  splashOn_ = splashOn;
  // Only the first showing, with the counter still 0, runs through the delay.
  if (counter_ > 0) counter_ = 200;
}

TFadeStep TFadeCycle::Tick(bool holdUntilClick) {
  TFadeStep step;
  // With the splash off the window closes at once; the counter still moves on.
  if (!splashOn_) step.Close = true;
  if (counter_ > 1755) {
    step.Close = true;
    step.StopTimer = true;
  } else if (counter_ > 1500) {
    opacity_ = 1755 - counter_;
    step.Opacity = opacity_;
    // During the fade-out the counter moves 4 per tick: this step and the 3 below.
    ++counter_;
  } else if (counter_ > 200 && counter_ <= 455) {
    opacity_ = counter_ - 200;
    step.Opacity = opacity_;
  }
  if (holdUntilClick && counter_ >= 455 && counter_ <= 1500) return step;
  counter_ += 3;
  return step;
}

void TFadeCycle::Click() {
  // With opacity 100 the counter becomes 1656, so the next tick sets 1755 - 1656 = 99.
  if (counter_ < 1500) counter_ = 1756 - opacity_;
}
