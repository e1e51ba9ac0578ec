/*
 * Turns data-layer UTF-8 text into QString and packed Windows colour values into QColor.
 */
#include "platform/qt/Conversions.h"

QString Q(const std::string& text) { return QString::fromStdString(text); }

QColor WindowsColour(uint32_t value) {
  // Each channel is one byte, and the top byte is dropped: 0x00332211 gives red 0x11, green 0x22,
  // blue 0x33.
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}
