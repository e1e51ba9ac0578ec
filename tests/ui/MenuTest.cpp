// The user's menu on a real main window over a temporary program folder with exercise
// folders: what RefreshMenu shows for users at different places, and what the buttons run.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/MainWindow.h"
#include "fixtures/SetFixture.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "trainer/data/VarVL.h"
#include "trainer/logic/MenuLogic.h"
#include "trainer/ui/HelpVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/ResultVL.h"
#include "trainer/ui/TestVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

// A user with blocks of the given answer counts, `perSet` pictures per set each.
TFixtureUser UserWith(const std::string& name, std::vector<int> answers, int perSet = 10) {
  TFixtureUser user{MakeUser(name), {}};
  for (int count : answers) {
    TFixtureBlock block{MakeHeader(perSet), {}};
    for (int k = 1; k <= count; ++k)
      block.Answers.push_back(MakeAnswer((k - 1) % perSet + 1, "кот", true));
    user.Blocks.push_back(block);
  }
  return user;
}

class MenuTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    // Two exercises of three sets each; every set's variant names its place.
    for (int e = 1; e <= 2; ++e)
      for (int s = 1; s <= 3; ++s)
        WriteSetFolder(temp,
                       "Картинки/Упражнение" + std::to_string(e) + "/Набор" + std::to_string(s), 2,
                       SimpleSetLines(2, {"набор" + std::to_string(e) + std::to_string(s)}));
    // Exercise 1, set 2 promises three items and holds two.
    WriteSetFolder(temp, "Картинки/Упражнение1/Набор2", 3, SimpleSetLines(2, {"кот"}));
    WriteSetFolder(temp, "Картинки/Разминка", 2, SimpleSetLines(2, {"разминка"}));
    temp.WriteFile("Описание.mht", "MIME-Version: 1.0\r\n\r\n");

    // Аня's sets hold two pictures, as the sets on disk do: her next set runs.
    temp.WriteFile("Users.dat",
                   BuildUsersDat({UserWith("Новичок", {}), UserWith("Аня", {6, 5}, 2),
                                  UserWith("Боря", {30}), UserWith("Вова", {30, 30, 30}),
                                  UserWith("Гена", {5}), UserWith("Дима", {30, 50}),
                                  UserWith("Женя", {10}), UserWith("Вика", {30, 30}),
                                  UserWith("Лена", {6, 2}, 2)}));
    Start();
    if (!FTest) {
      FTest = new TFTest(state);
      ownTest = true;
    }
  }
  void TearDown() override {
    if (ownTest) {
      delete FTest;
      FTest = nullptr;
    }
    TMainWindowFixture::TearDown();
  }

  // Closes the run window once it is up, noting what it was given.
  void CloseRunWhenShown() {
    runShown = false;
    QTimer::singleShot(0, FTest, [this] {
      if (!FTest->isVisible()) return;
      runShown = true;
      runVariant = state.ItemCount > 0 ? state.Items[0].Variants[1] : "";
      runWarmUp = state.WarmUp;
      runCaptions = (FTest->LEx->text() + "|" + FTest->LNab->text()).toStdString();
      FTest->done(QDialog::Rejected);
    });
  }

  bool ownTest = false;
  bool runShown = false;
  bool runWarmUp = false;
  std::string runVariant;
  std::string runCaptions;  // the run window's exercise and set
};

bool Shown(QWidget* w) { return !w->isHidden(); }

TEST_F(MenuTest, RefreshShowsWhereEachUserStands) {
  struct TCase {
    const char* User;
    const char* Tab;
    const char* Nab;
    const char* P;
    bool Panel;
    bool Test;
    bool Results;
    std::vector<std::string> Messages;
  };
  // In this order: Вова's row keeps the panel and set labels that Аня's row left.
  const TCase cases[] = {
      {"Новичок", "1", "3", "0", false, true, false, {}},
      {"Аня", "2", "3", "2", true, true, true, {kUnfinishedSetMessage}},
      {"Вова", "3", "3", "2", true, false, true, {kNoMoreExercisesMessage}},
      {"Боря", "2", "3", "0", false, true, true, {}},
      {"Дима", "2", "3", "5", false, true, true, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.User);
    sink.Clear();
    ShowMenuFor(c.User);
    EXPECT_EQ(sink.Texts(), c.Messages);
    EXPECT_EQ(FmMenu->LName->text().toStdString(), c.User);
    EXPECT_EQ(FmMenu->LFull->text(), "2");
    EXPECT_EQ(FmMenu->LTab->text(), c.Tab);
    EXPECT_EQ(FmMenu->LNab->text(), c.Nab);
    EXPECT_EQ(FmMenu->LP->text(), c.P);
    EXPECT_EQ(Shown(FmMenu->sPanel1), c.Panel);
    EXPECT_EQ(FmMenu->BTest->isEnabled(), c.Test);
    EXPECT_EQ(FmMenu->BResult->isEnabled(), c.Results);
    EXPECT_TRUE(FmMenu->BHelp->isEnabled());
    EXPECT_EQ(std::to_string(state.CurrentExercise), c.Tab);
    EXPECT_EQ(state.ExerciseFolderCount, 2);
  }
}

// Notes what the menu showed when each message came up.
class TMenuAtMessageSink : public TRecordingSink {
public:
  std::vector<std::string> Menus;
  void ShowMessage(const std::string& text) override {
    const auto on = [](QWidget* w) { return w->isEnabled() ? "on" : "off"; };
    Menus.push_back(std::string("results ") + on(FmMenu->BResult) + ", test " + on(FmMenu->BTest) +
                    ", full " + FmMenu->LFull->text().toStdString() + ", tab " +
                    FmMenu->LTab->text().toStdString() + ", nab " +
                    FmMenu->LNab->text().toStdString() + ", p " + FmMenu->LP->text().toStdString() +
                    (FmMenu->sPanel1->isHidden() ? ", no panel" : ", panel"));
    TRecordingSink::ShowMessage(text);
  }
};

TEST_F(MenuTest, MessagesComeUpOverTheMenuAsItStandsAtThatStep) {
  struct TCase {
    const char* User;
    std::vector<std::string> Menus;  // one per message
  };
  // Each row starts from the menu that Новичок left: results off, test on, 2 / 1 / 3 / 0.
  const TCase cases[] = {
      // The remainder message: the results button is already decided, nothing after it.
      {"Аня", {"results on, test on, full 2, tab 2, nab 3, p 0, no panel"}},
      // The last exercise on disk done: the new position shows, the test is already off.
      {"Вика", {"results on, test off, full 2, tab 3, nab 0, p 0, no panel"}},
      // Fewer folders than blocks: the block count shows, the set labels stay.
      {"Вова", {"results on, test off, full 2, tab 3, nab 3, p 0, no panel"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.User);
    ShowMenuFor("Новичок");
    TMenuAtMessageSink atMessage;
    SetMessageSink(&atMessage);
    ShowMenuFor(c.User);
    SetMessageSink(&sink);
    EXPECT_EQ(atMessage.Menus, c.Menus);
  }
}

TEST_F(MenuTest, DamagedHeaderIsReportedAndTheExerciseCountsAsFinished) {
  // Гена's only block: 5 answers, pictures per set overwritten with 0.
  ASSERT_TRUE(state.UserFile->FindUser("Гена"));
  const int64_t at = state.UserFile->Position() + TUserRecord::Size + 4;
  std::string bytes = state.UserFile->Bytes();
  PutInt32At(bytes, static_cast<std::size_t>(at), 0);
  state.UserFile->LoadFromBytes(bytes);

  ShowMenuFor("Гена");
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{kDamagedStoreMessage});
  EXPECT_EQ(FmMenu->LTab->text(), "2");
  EXPECT_EQ(state.SetsDone, 0);
  EXPECT_FALSE(Shown(FmMenu->sPanel1));
  EXPECT_TRUE(FmMenu->BTest->isEnabled());
}

TEST_F(MenuTest, AUserWhoseResultsCannotBeReadIsOfferedNothingThatNeedsThem) {
  // The lab-scale store cut inside user 100's records, with exercise folders up to 31, so
  // that the whole users before it may go on to a 31st exercise.
  for (int e = 3; e <= 31; ++e) temp.MakeDir("Картинки/Упражнение" + std::to_string(e));
  state.UserFile->LoadFromBytes(CutLabScaleUsersDat(100));
  // Signed in as the main window does it: a failure goes to the default handler.
  auto signIn = [this](const std::string& name) {
    sink.Clear();
    Guarded([&] { ShowMenuFor(name); });
  };
  signIn("Пользователь 99");
  ASSERT_TRUE(sink.Texts().empty());
  ASSERT_TRUE(FmMenu->BResult->isEnabled());
  ASSERT_TRUE(FmMenu->BTest->isEnabled());
  ASSERT_EQ(FmMenu->LTab->text(), "31");
  ASSERT_EQ(state.ExerciseHeaders.size(), 30u);

  signIn("Пользователь 100");
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{kDamagedStoreMessage});
  EXPECT_EQ(state.CurrentUser.Name, "Пользователь 100");
  EXPECT_EQ(FmMenu->LName->text(), "Пользователь 100");
  EXPECT_TRUE(state.ExerciseHeaders.empty());
  EXPECT_TRUE(state.ExerciseAnswers.empty());
  EXPECT_FALSE(FmMenu->BResult->isEnabled());
  EXPECT_FALSE(FmMenu->BTest->isEnabled());
  EXPECT_FALSE(Shown(FmMenu->sPanel1));
  EXPECT_TRUE(FmMenu->sButton1->isEnabled());

  // The warm-up needs no results: it runs, named by the exercise and set that the menu
  // shows, and the menu after it is the same.
  const QString tab = FmMenu->LTab->text();
  EXPECT_EQ(tab, "30");  // the blocks the record counts
  EXPECT_EQ(FmMenu->LP->text(), "0");
  CloseRunWhenShown();
  sink.Clear();
  QTest::mouseClick(FmMenu->sButton1, Qt::LeftButton);
  EXPECT_TRUE(runShown);
  EXPECT_EQ(runCaptions, ("Упражнение №" + tab + "|Набор №1").toStdString());
  EXPECT_EQ(FmMenu->LTab->text(), tab);
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{kDamagedStoreMessage});
  EXPECT_FALSE(FmMenu->BResult->isEnabled());
  EXPECT_FALSE(FmMenu->BTest->isEnabled());

  // Whole users are offered everything again.
  signIn("Пользователь 1");
  EXPECT_TRUE(sink.Texts().empty());
  EXPECT_TRUE(FmMenu->BResult->isEnabled());
  EXPECT_TRUE(FmMenu->BTest->isEnabled());
  EXPECT_EQ(state.ExerciseHeaders.size(), 30u);
}

TEST_F(MenuTest, HelpButtonFollowsTheHelpFileAndAnUnknownUserLeavesNothingOfTheOneBefore) {
  ShowMenuFor("Аня");
  ASSERT_TRUE(FmMenu->BHelp->isEnabled());
  ASSERT_FALSE(state.ExerciseHeaders.empty());
  std::filesystem::remove(temp / "Описание.mht");
  state.CurrentUserName = "Никто";
  sink.Clear();
  EXPECT_THROW(FmMenu->RefreshMenu(), EError);
  EXPECT_FALSE(FmMenu->BHelp->isEnabled());
  // Neither Аня's name nor her results stay, and nothing would record under her name.
  EXPECT_EQ(FmMenu->LName->text(), "Никто");
  EXPECT_EQ(FmMenu->LTab->text(), "1");  // no block of this user: as for a user without any
  EXPECT_EQ(FmMenu->LP->text(), "0");
  EXPECT_FALSE(Shown(FmMenu->sPanel1));
  EXPECT_FALSE(FmMenu->BTest->isEnabled());
  EXPECT_FALSE(FmMenu->BResult->isEnabled());
  EXPECT_TRUE(state.CurrentUser.Name.empty());
  EXPECT_TRUE(state.ExerciseHeaders.empty());
  EXPECT_TRUE(state.ExerciseAnswers.empty());

  // The warm-up still runs, and names what the menu shows, never an exercise 0.
  CloseRunWhenShown();
  QTest::mouseClick(FmMenu->sButton1, Qt::LeftButton);
  EXPECT_TRUE(runShown);
  EXPECT_EQ(runCaptions, "Упражнение №1|Набор №1");
}

TEST_F(MenuTest, TestRunsTheNextSetThenRefreshesAndShowsResults) {
  ShowMenuFor("Аня");
  ASSERT_FALSE(Shown(FmResult));
  CloseRunWhenShown();
  QTest::mouseClick(FmMenu->BTest, Qt::LeftButton);
  EXPECT_TRUE(runShown);
  EXPECT_FALSE(runWarmUp);
  EXPECT_EQ(runVariant, "набор23");
  EXPECT_EQ(runCaptions, "Упражнение №2|Набор №3");
  EXPECT_TRUE(Shown(FmResult));
  EXPECT_EQ(sink.Texts().front(), kUnfinishedSetMessage);
}

TEST_F(MenuTest, WarmUpRunsTheWarmUpSetAndKeepsTheCounters) {
  ShowMenuFor("Аня");
  sink.Clear();
  CloseRunWhenShown();
  QTest::mouseClick(FmMenu->sButton1, Qt::LeftButton);
  EXPECT_TRUE(runShown);
  EXPECT_TRUE(runWarmUp);
  EXPECT_EQ(runVariant, "разминка");
  EXPECT_EQ(runCaptions, "Упражнение №2|Набор №3");  // where the menu shows Аня stands
  EXPECT_TRUE(state.WarmUp);
  EXPECT_FALSE(Shown(FmResult));
  EXPECT_EQ(FmMenu->LTab->text(), "2");
  EXPECT_EQ(FmMenu->LP->text(), "2");
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{kUnfinishedSetMessage});
}

// A later set whose size differs from its exercise's first set is refused at the menu, not
// after "Дальше" in the run: the message says why and which file to mend.
TEST_F(MenuTest, LaterSetOfAnotherSizeIsRefusedAtTheMenu) {
  // Лена has done set 1 of exercise 2, of two pictures; set 2 holds three.
  WriteSetFolder(temp, "Картинки/Упражнение2/Набор2", 3, SimpleSetLines(3, {"кот"}));
  ShowMenuFor("Лена");
  ASSERT_EQ(state.SetsDone, 1);
  const std::string before = state.UserFile->Bytes();
  sink.Clear();
  CloseRunWhenShown();
  QTest::mouseClick(FmMenu->BTest, Qt::LeftButton);
  EXPECT_FALSE(runShown);
  EXPECT_EQ(sink.Texts(),
            std::vector<std::string>{
                "Набор №2 упражнения №2 не может быть показан:\rвсе наборы одного упражнения "
                "должны содержать одинаковое количество картинок!\rКартинок в этом наборе: 3, "
                "в первом наборе упражнения: 2.\rПроверьте файл: \r" +
                temp / "Картинки/Упражнение2/Набор2/Набор.txt"});
  EXPECT_EQ(state.UserFile->Bytes(), before);
  EXPECT_EQ(FmMenu->LP->text(), "1");
  EXPECT_TRUE(Shown(FmResult));  // as after any set that cannot run
}

TEST_F(MenuTest, FaultyAnswerFileRunsNothingButStillShowsResults) {
  ShowMenuFor("Женя");  // next: exercise 1, set 2, whose file promises more than it holds
  sink.Clear();
  CloseRunWhenShown();
  QTest::mouseClick(FmMenu->BTest, Qt::LeftButton);
  EXPECT_FALSE(runShown);
  ASSERT_EQ(sink.Texts().size(), 1u);
  EXPECT_EQ(sink.Texts()[0].rfind("Количество картинок указаных в файле с ответами больше,", 0),
            0u);
  EXPECT_TRUE(Shown(FmResult));
}

TEST_F(MenuTest, MissingSetFolderEndsTheHandler) {
  ShowMenuFor("Дима");  // five sets done of three on disk: asks for set 6
  sink.Clear();
  CloseRunWhenShown();
  QTest::mouseClick(FmMenu->BTest, Qt::LeftButton);
  EXPECT_FALSE(runShown);
  ASSERT_EQ(sink.Texts().size(), 2u);
  EXPECT_EQ(sink.Texts()[0].rfind("Не верно заполнен файл с ответами!", 0), 0u);
  EXPECT_FALSE(Shown(FmResult));
}

TEST_F(MenuTest, LongNameSqueezesNoLabel) {
  const std::string names[] = {QString(30, QChar(u'Ш')).toStdString(),
                               "Константин Константинопольский"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    state.UserFile->AddUser(MakeUser(name));
    ShowMenuFor(name);
    main->show();
    const std::vector<QLabel*> labels = {FmMenu->sLabel4, FmMenu->sLabel5, FmMenu->sLabel2,
                                         FmMenu->sLabel6, FmMenu->LFull,   FmMenu->LTab,
                                         FmMenu->LNab};
    // The menu lays its labels out as it shows.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      return std::all_of(labels.begin(), labels.end(),
                         [](QLabel* l) { return l->width() >= l->sizeHint().width(); });
    }));
    for (QLabel* label : labels) {
      SCOPED_TRACE(label->text().toStdString());
      EXPECT_GE(label->width(), label->sizeHint().width());
    }
    EXPECT_LE(FmMenu->sGroupBox1->geometry().right(), FmMenu->width());
  }
}

TEST_F(MenuTest, BackHidesTheMenuOnly) {
  ShowMenuFor("Аня");
  QTest::mouseClick(FmMenu->Bback, Qt::LeftButton);
  EXPECT_FALSE(Shown(FmMenu));
  EXPECT_EQ(state.CurrentUserName, "Аня");
  EXPECT_EQ(state.CurrentExercise, 2);
}

}  // namespace
