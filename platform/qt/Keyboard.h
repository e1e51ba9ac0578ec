#pragma once
// Switches keyboard input to a Russian layout where the desktop offers one (on X11 the XKB
// group whose layout is "ru"); elsewhere nothing happens. Returns whether it switched.
bool ActivateRussianLayout();

#include <string>

// The XKB group (0-based) that an XKB symbols name such as "pc+us+ru:2+inet(evdev)" gives
// to the layout "ru"; -1 when it has none.
int RussianGroupInSymbols(const std::string& symbols);
