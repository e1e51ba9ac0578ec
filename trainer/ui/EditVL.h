#pragma once
#include <QDialog>

class TFEdit : public QDialog {
public:
  explicit TFEdit(QWidget* parent = nullptr);
};

extern TFEdit* FEdit;
