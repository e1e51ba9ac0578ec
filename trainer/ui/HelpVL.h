#pragma once
#include <QWidget>

// The help frame: Описание.mht of the program folder over the whole main window.
class TFmHelp : public QWidget {
public:
  explicit TFmHelp(QWidget* parent = nullptr);
};

extern TFmHelp* FmHelp;
