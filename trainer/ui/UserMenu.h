#pragma once
#include <QWidget>

#include <string>

#include "trainer/data/VarVL.h"
#include "trainer/logic/MenuLogic.h"

class QLabel;
class QPushButton;
class QGroupBox;
class QFrame;

// The user's menu over the main window's left panel.
class TFmMenu : public QWidget {
public:
  explicit TFmMenu(TSharedState& state, QWidget* parent = nullptr);

  // The program's shared state; the application owns it.
  TSharedState& State;
  // Recomputes where the user named CurrentUserName stands and shows it.
  void RefreshMenu();

  void BHelpClick();
  void sButton1Click();
  void BTestClick();
  void BResultClick();
  void BbackClick();

  QLabel* sLabel1 = nullptr;
  QPushButton* BHelp = nullptr;
  QPushButton* sButton1 = nullptr;
  QPushButton* BTest = nullptr;
  QPushButton* BResult = nullptr;
  QGroupBox* sGroupBox1 = nullptr;
  QLabel* sLabel4 = nullptr;
  QLabel* LName = nullptr;
  QLabel* sLabel5 = nullptr;
  QLabel* LFull = nullptr;
  QLabel* sLabel2 = nullptr;
  QLabel* LTab = nullptr;
  QLabel* sLabel6 = nullptr;
  QLabel* LNab = nullptr;
  QFrame* sPanel1 = nullptr;
  QLabel* sLabel3 = nullptr;
  QLabel* sLabel8 = nullptr;
  QLabel* LP = nullptr;
  QPushButton* Bback = nullptr;

private:
  void BuildProgressBox();
  // The refresh's steps: the user and the results read (false when the results could not be
  // read, which is then shown), where the counts come from, and each decision as it is made.
  bool ReadCurrentUser();
  TMenuSources MenuSources();
  void ShowMenuStep(TMenuStep step, const TMenuOutcome& out);
  // The menu of a user whose results could not be read, then the store's message.
  void ShowUnreadResults(const std::string& message);
  // Only the warm-up is offered; the progress shows nothing done.
  void OfferNothingThatNeedsResults();
  // Whether the set just loaded may go on the exercise's block; else says why not.
  bool SetFitsExercise() const;
};

extern TFmMenu* FmMenu;
