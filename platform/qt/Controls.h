#pragma once
// Controls that behave as the windows need where Qt's own differ.
#include <QSpinBox>

// A spin edit into which any run of digits can be typed, also a number outside its range;
// when typing ends (Enter, leaving the box) the number is brought into the range. An emptied
// box then counts as the minimum with EmptyAsMinimum, and shows its last value otherwise.
class TDigitSpinBox : public QSpinBox {
public:
  using QSpinBox::QSpinBox;
  bool EmptyAsMinimum = false;

protected:
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;
};
