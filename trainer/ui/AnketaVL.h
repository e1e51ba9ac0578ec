#pragma once
#include <QDialog>

class TFAnketa : public QDialog {
public:
  explicit TFAnketa(QWidget* parent = nullptr);
  // Set by the main window's "Изменить": the next showing edits CurrentUser.
  static bool EditMode;
};

extern TFAnketa* FAnketa;
