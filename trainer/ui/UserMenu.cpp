#include "trainer/ui/UserMenu.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "trainer/data/VarVL.h"
#include "trainer/logic/MenuLogic.h"
#include "trainer/ui/HelpVL.h"
#include "trainer/ui/ResultVL.h"
#include "trainer/ui/TestVL.h"

TFmMenu* FmMenu = nullptr;

namespace {

const char* const kHelpFile = "Описание.mht";

std::string ExerciseSubfolder(int32_t n) {
  return std::string(kPicturesFolder) + "/" + kExercisePrefix + std::to_string(n) + "/";
}

QPushButton* MenuButton(const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setMinimumHeight(40);
  QFont f = b->font();
  f.setPointSize(f.pointSize() + 2);
  b->setFont(f);
  return b;
}

// A label that shrinks its font when a word of its text is wider than the label, so that a
// long name without blanks is shown whole rather than cut at the panel's edge.
class TFittingLabel : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent* event) override {
    const QRect area = contentsRect();
    QFont f = font();
    const QStringList words = text().split(u' ', Qt::SkipEmptyParts);
    const auto widest = [&words](const QFont& font) {
      const QFontMetrics metrics(font);
      int w = 0;
      for (const QString& word : words) w = std::max(w, metrics.horizontalAdvance(word));
      return w;
    };
    if (widest(f) <= area.width()) return QLabel::paintEvent(event);
    while (f.pointSizeF() > 5 && widest(f) > area.width()) f.setPointSizeF(f.pointSizeF() - 0.5);
    QPainter painter(this);
    painter.setFont(f);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
  }
};

}  // namespace

TFmMenu::TFmMenu(QWidget* parent) : QWidget(parent) {
  setObjectName("FmMenu");
  setAutoFillBackground(true);

  sLabel1 = new QLabel(QStringLiteral("Ваш выбор"), this);
  sLabel1->setAlignment(Qt::AlignCenter);
  QFont title = sLabel1->font();
  title.setPointSize(title.pointSize() + 5);
  title.setBold(true);
  sLabel1->setFont(title);

  BHelp = MenuButton(QStringLiteral("Инструкция"), this);
  BHelp->setEnabled(false);
  sButton1 = MenuButton(QStringLiteral("Разминка"), this);
  BTest = MenuButton(QStringLiteral("Тест на память"), this);
  BResult = MenuButton(QStringLiteral("Результаты"), this);

  BuildProgressBox();

  Bback = new QPushButton(QStringLiteral("   Назад  "), this);
  Bback->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  Bback->setMinimumHeight(32);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  bar->addWidget(Bback);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(8);
  layout->addWidget(sLabel1);
  layout->addSpacing(6);
  layout->addWidget(BHelp);
  layout->addWidget(sButton1);
  layout->addWidget(BTest);
  layout->addWidget(BResult);
  layout->addSpacing(6);
  layout->addWidget(sGroupBox1);
  layout->addStretch(1);
  layout->addLayout(bar);

  ConnectGuarded(BHelp, &QPushButton::clicked, this, &TFmMenu::BHelpClick);
  ConnectGuarded(sButton1, &QPushButton::clicked, this, &TFmMenu::sButton1Click);
  ConnectGuarded(BTest, &QPushButton::clicked, this, &TFmMenu::BTestClick);
  ConnectGuarded(BResult, &QPushButton::clicked, this, &TFmMenu::BResultClick);
  ConnectGuarded(Bback, &QPushButton::clicked, this, &TFmMenu::BbackClick);
}

// Who is signed in and how far the user has come.
void TFmMenu::BuildProgressBox() {
  sGroupBox1 = new QGroupBox(this);
  sLabel4 = new QLabel(QStringLiteral("Пользователь:"), sGroupBox1);
  LName = new TFittingLabel(QStringLiteral("User"), sGroupBox1);
  QFont bold = LName->font();
  bold.setBold(true);
  LName->setFont(bold);
  sLabel5 = new QLabel(QStringLiteral("Количество  упражнений в тесте:"), sGroupBox1);
  LFull = new QLabel(QStringLiteral("0"), sGroupBox1);
  sLabel2 = new QLabel(QStringLiteral("Текущие упражнение:"), sGroupBox1);
  LTab = new QLabel(QStringLiteral("0"), sGroupBox1);
  sLabel6 = new QLabel(QStringLiteral("Кол-во наборов в текущем упр-нии:"), sGroupBox1);
  LNab = new QLabel(QStringLiteral("0"), sGroupBox1);
  for (QLabel* value : {LFull, LTab, LNab}) value->setFont(bold);

  sPanel1 = new QFrame(sGroupBox1);
  sPanel1->setFrameShape(QFrame::StyledPanel);
  sLabel3 = new QLabel(QStringLiteral("Последнее упражнение не завершено!"), sPanel1);
  sLabel3->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  sLabel8 = new QLabel(QStringLiteral("В последнем упр. пройдено наборов:"), sPanel1);
  LP = new QLabel(QStringLiteral("0"), sPanel1);
  LP->setFont(bold);
  auto* panelLayout = new QGridLayout(sPanel1);
  panelLayout->addWidget(sLabel3, 0, 0, 1, 2);
  panelLayout->addWidget(sLabel8, 1, 0);
  panelLayout->addWidget(LP, 1, 1);
  panelLayout->setColumnStretch(0, 1);
  sPanel1->hide();

  auto* grid = new QGridLayout(sGroupBox1);
  // A name may be 30 characters long: it gets a line of its own under its label, wrapping
  // at blanks, so it never squeezes the labels of the numbers beside it.
  LName->setWordWrap(true);
  LName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  grid->addWidget(sLabel4, 0, 0, 1, 2);
  grid->addWidget(LName, 1, 0, 1, 2);
  grid->addWidget(sLabel5, 2, 0);
  grid->addWidget(LFull, 2, 1);
  grid->addWidget(sLabel2, 3, 0);
  grid->addWidget(LTab, 3, 1);
  grid->addWidget(sLabel6, 4, 0);
  grid->addWidget(LNab, 4, 1);
  grid->addWidget(sPanel1, 5, 0, 1, 2);
  grid->setColumnStretch(1, 1);
}

void TFmMenu::RefreshMenu() {
  BHelp->setEnabled(FileExists(ProgramFolder + kHelpFile));

  // ReadUser leaves the cursor on the user's first block, where LoadUserResults reads.
  try {
    UserFile->ReadUser(CurrentUserName, CurrentUser);
  } catch (const EError&) {
    // Nothing of the user shown before stays: not the name, not the results, not a run
    // that would record under that user. The store's message comes from the caller's handler.
    CurrentUser = TUserRecord{};
    ExerciseHeaders.clear();
    ExerciseAnswers.clear();
    LName->setText(QString::fromStdString(CurrentUserName));
    OfferNothingThatNeedsResults();
    throw;
  }
  LName->setText(QString::fromStdString(CurrentUser.Name));
  LTab->setText(QString::number(CurrentUser.ExerciseCount));
  try {
    LoadUserResults();
  } catch (const EError& e) {
    ShowUnreadResults(e.what());
    return;
  }

  const int32_t e = CurrentUser.ExerciseCount;
  const TExerciseHeader* last = e > 0 && static_cast<int64_t>(ExerciseHeaders.size()) >= e
                                    ? &ExerciseHeaders[e - 1]
                                    : nullptr;
  TMenuSources sources;
  sources.SetCount = [](int32_t n) {
    return CountNumberedFolders(SetNumbers, 100, ExerciseSubfolder(n), kSetPrefix);
  };
  sources.ExerciseCount = [] {
    return CountNumberedFolders(ExerciseNumbers, 100, std::string(kPicturesFolder) + "/",
                                kExercisePrefix);
  };
  sources.Show = [](const std::string& text) { ShowMessage(text); };
  // Each step shows what it decided before the next message can come up over the menu.
  sources.Progress = [this](TMenuStep step, const TMenuOutcome& out) {
    switch (step) {
      case TMenuStep::Results:
        BResult->setEnabled(out.ResultEnabled);
        CurrentExercise = out.CurrentExercise;
        break;
      case TMenuStep::Exercises:
        SetsDone = out.SetsDone;
        SetFolderCount = out.SetFolderCount;
        ExerciseFolderCount = out.ExerciseFolderCount;
        LFull->setText(QString::number(ExerciseFolderCount));
        break;
      case TMenuStep::Panel:
        BTest->setEnabled(true);
        sPanel1->setVisible(out.Panel == TPanelState::Shown);
        break;
      case TMenuStep::Labels:
        CurrentExercise = out.CurrentExercise;
        SetsDone = out.SetsDone;
        SetFolderCount = out.SetFolderCount;
        LP->setText(QString::number(SetsDone));
        LNab->setText(QString::number(SetFolderCount));
        LTab->setText(QString::number(CurrentExercise));
        break;
      case TMenuStep::NoMore: BTest->setEnabled(false); break;
    }
  };
  ComputeMenu(e, last, sources);
}

void TFmMenu::ShowUnreadResults(const std::string& message) {
  OfferNothingThatNeedsResults();
  ShowMessage(message);
}

void TFmMenu::OfferNothingThatNeedsResults() {
  // The results view would have none to show, and a run would add to blocks that cannot be
  // read. The warm-up needs none.
  BResult->setEnabled(false);
  BTest->setEnabled(false);
  sPanel1->hide();
  // The warm-up's captions name the exercise the menu shows: the stored block count, or 1
  // for a user with none to read, as for any user without blocks; never an exercise 0.
  CurrentExercise = std::max<int32_t>(CurrentUser.ExerciseCount, 1);
  LTab->setText(QString::number(CurrentExercise));
  SetsDone = 0;
  SetFolderCount = 0;
  LP->setText(QStringLiteral("0"));
  LNab->setText(QStringLiteral("0"));
}

// A later set of the exercise goes into the block its first set began, which counts every
// set with that set's size: a set of another size is refused here, before it runs.
bool TFmMenu::SetFitsExercise() const {
  if (SetsDone == 0 || ExerciseHeaders.empty()) return true;
  return LoadedSetFitsBlock(ExerciseHeaders.back().PicturesPerSet);
}

void TFmMenu::BTestClick() {
  WarmUp = false;
  const std::string folder = ProgramFolder + ExerciseSubfolder(CurrentExercise) + kSetPrefix +
                             std::to_string(SetsDone + 1) + "/";
  if (LoadSet(folder) && SetFitsExercise() && FTest) FTest->exec();
  RefreshMenu();
  if (BResult->isEnabled()) BResultClick();
}

void TFmMenu::sButton1Click() {
  WarmUp = true;
  if (LoadSet(ProgramFolder + kPicturesFolder + "/" + kWarmUpFolder + "/") && FTest) FTest->exec();
  RefreshMenu();
}

void TFmMenu::BResultClick() {
  if (!FmResult) return;
  FmResult->FillTree();
  FmResult->show();
  FmResult->raise();
}

void TFmMenu::BHelpClick() {
  if (!FmHelp) return;
  FmHelp->Navigate(ProgramFolder + kHelpFile);
  FmHelp->show();
  FmHelp->raise();
}

void TFmMenu::BbackClick() { hide(); }
