#pragma once
#include <QDialog>
#include <QImage>

#include <cstdint>
#include <string>
#include "trainer/data/VarVL.h"

class QLabel;
class QTableWidget;
class QListWidget;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QLineEdit;
class QFrame;

// The answers editor: the stored answers of one set of the current user, judged again under
// the editor's own rules; a mistyped answer rewritten as correct, a new variant added to
// the set's answer file.
class TFEdit : public QDialog {
public:
  explicit TFEdit(TSharedState& state, QWidget* parent = nullptr);

  // The program's shared state; the application owns it.
  TSharedState& State;

  void FormShow();
  void sListBox1Click();
  void GTablClick();
  void sListBox2Click();
  void sEdit2Change();
  void RFulClick();
  void sBitBtn1Click();
  void sButton3Click();
  void sButton2Click();
  void sButton1Click();
  void ClearDetails();

  // The exercise shown since the window was last shown.
  int32_t EditExercise = 0;
  // The set on show in the table: 0 when none (no complete set, no entry SelSet yet).
  int32_t ShownSet = 0;

  QLabel* sLabel3 = nullptr;
  QTableWidget* GTabl = nullptr;
  QLabel* sLabel4 = nullptr;
  QLabel* sLabel5 = nullptr;
  QLabel* sLabel6 = nullptr;
  QLabel* sLabel8 = nullptr;
  QListWidget* sListBox1 = nullptr;
  QFrame* sPanel1 = nullptr;
  QLabel* Image1 = nullptr;
  QGroupBox* sGroupBox1 = nullptr;
  QLabel* sLabel2 = nullptr;
  QListWidget* sListBox2 = nullptr;
  QPushButton* sBitBtn1 = nullptr;
  QLabel* sPanel2 = nullptr;
  QGroupBox* sGroupBox3 = nullptr;
  QRadioButton* RFul = nullptr;
  QRadioButton* ROrfo = nullptr;
  QCheckBox* ChEnd = nullptr;
  QCheckBox* ChSuff = nullptr;
  QCheckBox* ChPril = nullptr;
  QLabel* sLabel7 = nullptr;
  QLabel* sLabel9 = nullptr;
  QLineEdit* sEdit2 = nullptr;
  QPushButton* sButton3 = nullptr;
  QPushButton* sButton2 = nullptr;
  QPushButton* sButton1 = nullptr;
  QPushButton* sBitBtn2 = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void BuildAnswerTable();
  void BuildSetList();
  void BuildPicture();
  void BuildCheckGroup();
  void BuildAnswerRow();
  void LayOut();
  void ShowVerdict(int verdict);  // 0 neutral, 1 right, -1 wrong
  void ChooseRow(int row);        // selects the row and shows its answer
  void UnchooseRow();             // no row highlighted, none current
  std::string AnswerFilePath() const;
  QImage picture_;
};

extern TFEdit* FEdit;

// Editor state, as the handlers leave it.
extern int32_t EditSetCount;
extern int32_t EditSetSize;
extern int32_t EditFirstIndex;
extern int32_t EditRow;  // -1 while no answer is shown as chosen
extern bool EditSetLoaded;
extern bool EditVerified;

// Asks for the administrator's password in a small window; true when the text typed equals
// `expected`. A wrong password is refused with the usual message; cancelling refuses quietly.
bool AskAdministratorPassword(QWidget* parent, const QString& expected);
