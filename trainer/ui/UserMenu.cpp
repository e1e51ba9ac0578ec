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
#include "platform/qt/Conversions.h"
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

TFmMenu::TFmMenu(TSharedState& state, QWidget* parent) : QWidget(parent), State(state) {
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
  BHelp->setEnabled(FileExists(State.ProgramFolder + kHelpFile));
  if (!ReadCurrentUser()) return;

  const int32_t e = State.CurrentUser.ExerciseCount;
  const TExerciseHeader* last = e > 0 && static_cast<int64_t>(State.ExerciseHeaders.size()) >= e
                                    ? &State.ExerciseHeaders[e - 1]
                                    : nullptr;
  ComputeMenu(e, last, MenuSources());
}

bool TFmMenu::ReadCurrentUser() {
  // ReadUser leaves the cursor on the user's first block, where LoadUserResults reads.
  try {
    State.UserFile->ReadUser(State.CurrentUserName, State.CurrentUser);
  } catch (const EError&) {
    // Nothing of the user shown before stays: not the name, not the results, not a run
    // that would record under that user. The store's message comes from the caller's handler.
    State.CurrentUser = TUserRecord{};
    State.ExerciseHeaders.clear();
    State.ExerciseAnswers.clear();
    LName->setText(Q(State.CurrentUserName));
    OfferNothingThatNeedsResults();
    throw;
  }
  LName->setText(Q(State.CurrentUser.Name));
  LTab->setText(QString::number(State.CurrentUser.ExerciseCount));
  try {
    LoadUserResults(State);
  } catch (const EError& e) {
    ShowUnreadResults(e.what());
    return false;
  }
  return true;
}

TMenuSources TFmMenu::MenuSources() {
  TMenuSources sources;
  sources.SetCount = [this](int32_t n) {
    return CountNumberedFolders(State.ProgramFolder, State.SetNumbers, 100, ExerciseSubfolder(n),
                                kSetPrefix);
  };
  sources.ExerciseCount = [this] {
    return CountNumberedFolders(State.ProgramFolder, State.ExerciseNumbers, 100,
                                std::string(kPicturesFolder) + "/", kExercisePrefix);
  };
  sources.Show = [](const std::string& text) { ShowMessage(text); };
  // Each step shows what it decided before the next message can come up over the menu.
  sources.Progress = [this](TMenuStep step, const TMenuOutcome& out) { ShowMenuStep(step, out); };
  return sources;
}

void TFmMenu::ShowMenuStep(TMenuStep step, const TMenuOutcome& out) {
  switch (step) {
    case TMenuStep::Results:
      BResult->setEnabled(out.ResultEnabled);
      State.CurrentExercise = out.CurrentExercise;
      break;
    case TMenuStep::Exercises:
      State.SetsDone = out.SetsDone;
      State.SetFolderCount = out.SetFolderCount;
      State.ExerciseFolderCount = out.ExerciseFolderCount;
      LFull->setText(QString::number(State.ExerciseFolderCount));
      break;
    case TMenuStep::Panel:
      BTest->setEnabled(true);
      sPanel1->setVisible(out.Panel == TPanelState::Shown);
      break;
    case TMenuStep::Labels:
      State.CurrentExercise = out.CurrentExercise;
      State.SetsDone = out.SetsDone;
      State.SetFolderCount = out.SetFolderCount;
      LP->setText(QString::number(State.SetsDone));
      LNab->setText(QString::number(State.SetFolderCount));
      LTab->setText(QString::number(State.CurrentExercise));
      break;
    case TMenuStep::NoMore: BTest->setEnabled(false); break;
  }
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
  State.CurrentExercise = std::max<int32_t>(State.CurrentUser.ExerciseCount, 1);
  LTab->setText(QString::number(State.CurrentExercise));
  State.SetsDone = 0;
  State.SetFolderCount = 0;
  LP->setText(QStringLiteral("0"));
  LNab->setText(QStringLiteral("0"));
}

// A later set of the exercise goes into the block its first set began, which counts every
// set with that set's size: a set of another size is refused here, before it runs.
bool TFmMenu::SetFitsExercise() const {
  if (State.SetsDone == 0 || State.ExerciseHeaders.empty()) return true;
  return LoadedSetFitsBlock(State, State.ExerciseHeaders.back().PicturesPerSet);
}

void TFmMenu::BTestClick() {
  State.WarmUp = false;
  const std::string folder = State.ProgramFolder + ExerciseSubfolder(State.CurrentExercise) +
                             kSetPrefix + std::to_string(State.SetsDone + 1) + "/";
  if (LoadSet(State, folder) && SetFitsExercise() && FTest) FTest->exec();
  RefreshMenu();
  if (BResult->isEnabled()) BResultClick();
}

void TFmMenu::sButton1Click() {
  State.WarmUp = true;
  if (LoadSet(State, State.ProgramFolder + kPicturesFolder + "/" + kWarmUpFolder + "/") && FTest)
    FTest->exec();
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
  FmHelp->Navigate(State.ProgramFolder + kHelpFile);
  FmHelp->show();
  FmHelp->raise();
}

void TFmMenu::BbackClick() { hide(); }
