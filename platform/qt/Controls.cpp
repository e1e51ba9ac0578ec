#include "platform/qt/Controls.h"

#include <algorithm>

// ---------------------------------------------------------------- TDigitSpinBox

namespace {
// Nine digits always make an int: the number typed never overflows.
constexpr int kMostDigits = 9;

bool AllDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

QValidator::State TDigitSpinBox::validate(QString& text, int&) const {
  if (text.isEmpty()) return QValidator::Intermediate;
  if (text.size() > kMostDigits || !AllDigits(text)) return QValidator::Invalid;
  const int value = text.toInt();
  return value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                  : QValidator::Intermediate;
}

void TDigitSpinBox::fixup(QString& text) const {
  if (text.isEmpty()) {
    if (EmptyAsMinimum) text = QString::number(minimum());
    return;
  }
  if (text.size() > kMostDigits || !AllDigits(text)) return;
  text = QString::number(std::clamp(text.toInt(), minimum(), maximum()));
}
