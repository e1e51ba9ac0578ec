#pragma once
#include <QDialog>

#include <string>
#include "trainer/data/VarVL.h"

class QChar;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// New user, or the current user's record changed; with the questionnaire switched on also
// the age and seven answers about the person.
class TFAnketa : public QDialog {
public:
  explicit TFAnketa(TSharedState& state, QWidget* parent = nullptr);

  // The program's shared state; the application owns it.
  TSharedState& State;
  // Set by the main window's "Изменить": the next showing edits CurrentUser.
  static bool EditMode;

  void FormShow();
  // Drops a typed character that cannot belong to a number (sets it to 0).
  void EAgeKeyPress(QChar& key);
  void CEdicChange();
  void BitBtn1Click();
  void SaveUser();

  QLabel* Caption = nullptr;  // the form's own title bar: its caption, no buttons
  QLabel* Label1 = nullptr;
  QLineEdit* EditName = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* EditPasword = nullptr;
  QWidget* PanelAnketa = nullptr;
  QLineEdit* EAge = nullptr;
  QComboBox* CEdic = nullptr;
  QLineEdit* EProf = nullptr;
  QComboBox* CSmog = nullptr;
  QComboBox* CSpirt = nullptr;
  QComboBox* CSport = nullptr;
  QComboBox* CTest = nullptr;
  QComboBox* CBobo = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // Дальше
  QPushButton* BitBtn2 = nullptr;  // Отмена

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* BuildNamePanel();
  void BuildQuestionnaire(QGridLayout* topGrid);
  void BuildButtonPanel();
};

extern TFAnketa* FAnketa;
// The edited user's name as it was when the form opened in edit mode.
extern std::string OldName;

// True when an entry of the main window's user list from the third on equals the name.
bool NameExists(const QString& name);
