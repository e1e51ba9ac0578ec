#pragma once
#include <QDialog>

class TAbout : public QDialog {
public:
  explicit TAbout(QWidget* parent = nullptr);
};

extern TAbout* About;
