#pragma once
#include <QWidget>

// The user's menu over the main window's left panel.
class TFmMenu : public QWidget {
public:
  explicit TFmMenu(QWidget* parent = nullptr);
  void RefreshMenu();
};

extern TFmMenu* FmMenu;
