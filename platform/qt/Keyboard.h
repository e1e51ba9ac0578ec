#pragma once
// Switches keyboard input to a Russian layout where the desktop offers one (on X11 the XKB
// group whose layout is "ru"); elsewhere nothing happens. Returns whether it switched.
bool ActivateRussianLayout();
