#include "platform/qt/Keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Each "+"-separated part of a symbols name is a layout, optionally with ":n" naming its
// group (1-based); a layout without ":n" is the base one, group 1. Parts such as "pc",
// "inet(evdev)" or "group(alt_shift_toggle)" are no layouts.
int RussianGroupInSymbols(const std::string& symbols) {
  std::size_t start = 0;
  bool first = true;
  while (start <= symbols.size()) {
    std::size_t end = symbols.find('+', start);
    if (end == std::string::npos) end = symbols.size();
    std::string part = symbols.substr(start, end - start);
    start = end + 1;
    const std::size_t paren = part.find('(');
    std::string layout = part.substr(0, paren);
    int index = -1;
    const std::size_t colon = part.find(':');
    if (colon != std::string::npos) {
      index = std::atoi(part.c_str() + colon + 1) - 1;
      layout = part.substr(0, std::min(colon, paren));
    }
    // "pc", "inet", "group", "level3" and the like are not layouts.
    const bool isLayout = layout != "pc" && layout != "inet" && layout != "group" &&
                          layout != "compose" && layout != "level3" && layout != "ctrl" &&
                          layout != "altwin" && layout != "capslock" && !layout.empty();
    if (!isLayout) continue;
    if (index < 0) {
      if (!first) continue;  // only the base layout goes without an explicit group
      index = 0;
    }
    first = false;
    if (layout == "ru" && index >= 0 && index < XkbNumKbdGroups) return index;
  }
  return -1;
}

bool ActivateRussianLayout() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
  Display* display = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason);
  if (!display) return false;
  bool switched = false;
  XkbDescPtr desc = XkbAllocKeyboard();
  if (desc) {
    desc->dpy = display;
    if (XkbGetNames(display, XkbSymbolsNameMask | XkbGroupNamesMask, desc) == Success &&
        desc->names) {
      int target = -1;
      // The group names ("Russian") tell it most directly.
      for (int g = 0; g < XkbNumKbdGroups && target < 0; ++g) {
        if (!desc->names->groups[g]) continue;
        char* name = XGetAtomName(display, desc->names->groups[g]);
        if (name) {
          if (std::strncmp(name, "Russian", 7) == 0) target = g;
          XFree(name);
        }
      }
      if (target < 0 && desc->names->symbols) {
        char* symbols = XGetAtomName(display, desc->names->symbols);
        if (symbols) {
          target = RussianGroupInSymbols(symbols);
          XFree(symbols);
        }
      }
      if (target >= 0 && XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(target))) {
        XSync(display, False);
        switched = true;
      }
    }
    XkbFreeKeyboard(desc, 0, True);
  }
  XCloseDisplay(display);
  return switched;
}

QString TypedText(const QKeyEvent& event) {
  QString text = event.text();
  text.remove(QChar(0x7F));
  return text;
}
