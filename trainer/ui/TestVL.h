#pragma once
#include <QDialog>

class TFTest : public QDialog {
public:
  explicit TFTest(QWidget* parent = nullptr);
};

extern TFTest* FTest;
