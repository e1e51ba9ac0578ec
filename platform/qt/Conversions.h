#pragma once
// Small conversions between the programs' own values and Qt's, written once for every window.
#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

// UTF-8 text of the data layer as a QString.
QString Q(const std::string& text);

// A Windows colour value (low byte red, then green, then blue), the form the colours of the
// logic code take (the result bars, the run's answer labels).
QColor WindowsColour(uint32_t value);
