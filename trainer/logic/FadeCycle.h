#pragma once
// The about window's fade: a counter that walks through a delay, the fade-in, the hold and
// the fade-out, one step per timer tick. Plain logic; the window only applies the results.
//
//   counter 0..200      delay (only the first showing runs through it)
//   counter 201..455    fade-in: opacity = counter - 200
//   counter 456..1500   hold (kept there while waiting for a click)
//   counter 1501..1755  fade-out: opacity = 1755 - counter
//   above 1755          the window closes
#include <optional>

struct TFadeStep {
  bool Close = false;          // end the modal showing
  bool StopTimer = false;      // the cycle is over: hide the window and stop the timer
  std::optional<int> Opacity;  // 0..255 when this tick sets the opacity
};

class TFadeCycle {
public:
  // Timer interval in milliseconds for a fade-speed position (0 slowest .. 15 fastest).
  static int IntervalFor(int speedPosition);

  // A new showing: remembers whether the splash setting is on; every showing after the
  // first starts directly at the end of the delay.
  void Start(bool splashOn);
  // One timer tick; `holdUntilClick` is read at every tick.
  TFadeStep Tick(bool holdUntilClick);
  // A click: any phase before the fade-out jumps into it, one step below the opacity.
  void Click();

  int Counter() const { return counter_; }
  int Opacity() const { return opacity_; }  // the 8-bit opacity last set
  bool SplashOn() const { return splashOn_; }

private:
  int counter_ = 0;
  int opacity_ = 0;
  bool splashOn_ = true;
};
