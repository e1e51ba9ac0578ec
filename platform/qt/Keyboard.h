#pragma once
// Switches keyboard input to a Russian layout where the desktop offers one (on X11 the XKB
// group whose layout is "ru"); elsewhere nothing happens. Returns whether it switched.
bool ActivateRussianLayout();

#include <string>

#include <QString>

class QKeyEvent;

// The characters a key press types, as a window's character keys see them: Delete types
// none, though on X11 its event carries the text "\x7f".
QString TypedText(const QKeyEvent& event);

// The XKB group (0-based) that an XKB symbols name such as "pc+us+ru:2+inet(evdev)" gives
// to the layout "ru"; -1 when it has none.
int RussianGroupInSymbols(const std::string& symbols);
