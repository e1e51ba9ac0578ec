#pragma once
#include <QWidget>

#include "platform/qt/Skins.h"

class QLabel;
class QListWidget;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QMenu;
class QAction;

// The main window: the user list, sign-in, the four frames.
class TMainForm : public QWidget {
public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  bool CheckPassword(const QString& expected);
  void SelectUser(const QString& entry);
  void SignIn(bool administrator);

  QWidget* Panel = nullptr;
  QLabel* Label1 = nullptr;
  QListWidget* ListNames = nullptr;
  QGroupBox* BoxPersona = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* EPasword = nullptr;
  QPushButton* BDel = nullptr;
  QPushButton* BOk = nullptr;
  QLabel* Image1 = nullptr;
  QPushButton* BAbout = nullptr;
  QMenu* PopMenu = nullptr;
  QAction* N1 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;
  TSkinManager sSkinManager1;
};

extern TMainForm* MainForm;
