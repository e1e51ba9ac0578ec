// A whole exercise of the demo material, run through the run's machine and every question
// answered with its item's first word, then looked at as the user and the administrator
// would: the menu, the results view, the export of all users and the answers editor. Every
// set must stay with its own folder's items.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fixtures/EditStage.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Messages.h"
#include "platform/qt/Regional.h"
#include "tools/demo/DemoMaterial.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/logic/ResultTables.h"
#include "trainer/logic/TestRun.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/EditVL.h"
#include "trainer/ui/ResultVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

// The run's window reduced to what ends the run; pictures are not decoded.
class TQuietScreen : public IRunScreen {
public:
  std::optional<TRunResult> Closed;
  void SetCaptions(const std::string&, const std::string&, const std::string&) override {}
  int LeftPanelHeight() const override { return 600; }
  void FreeItemLabels() override {}
  void CreateItemLabel(int, int, const std::string&) override {}
  void SetItemLabel(int, int, const std::string&) override {}
  void SetLabelColor(int, uint32_t) override {}
  void SetLabelOpaque(int, bool) override {}
  void SetNotice(const std::string&) override {}
  void ShowNotice(bool) override {}
  void ShowNextButton(bool) override {}
  void ShowAnswerBox(bool) override {}
  void EnableBack(bool) override {}
  void SetKeyPreview(bool) override {}
  void SetPictureClick(bool) override {}
  void StartTimer() override {}
  void StopTimer() override {}
  void SetClock(const std::string&) override {}
  void ClearPicture() override {}
  void ShowPicture(const std::string&) override {}
  void PrepareAnswerBox() override {}
  void Minimise() override {}
  void Close(TRunResult result) override { Closed = result; }
};

class DemoExercise : public ::testing::Test {
protected:
  TTempFolder folder;
  TUserFile store;
  TScopedRecordingSink messages;
  TSharedState state;
  TFmAdmin admin{state};
  TFmMenu menu{state};
  TFmResult results{state};

  void SetUp() override {
    SetDecimalPoint(",");
    state.ProgramFolder = folder.Path();
    WriteDemoMaterial(folder.Path(), 64, 48);
    store.LoadFromBytes(BuildUsersDat({{MakeUser("Ученик"), {}}}));
    state.UserFile = &store;
    state.CurrentUserName = "Ученик";
    FmMenu = &menu;
    FmResult = &results;
    menu.RefreshMenu();
  }
  void TearDown() override { ForgetWindows(); }

  // "Тест на память" as the menu does it, with every question answered right.
  TRunResult RunNextSet() {
    TQuietScreen screen;
    TTestRun run(screen, state);
    state.WarmUp = false;
    EXPECT_TRUE(LoadSet(state, SetFolderPath(state.ProgramFolder, false, state.CurrentExercise,
                                             state.SetsDone + 1)));
    run.Start();
    for (int steps = 0; !screen.Closed && steps < 10000; ++steps) {
      if (run.RunPhase == TRunPhase::DisplayNotice || run.RunPhase == TRunPhase::AnswersNotice ||
          run.ResultsPause)
        run.Continue();
      else if (run.AnswerPending)
        run.Ok(state.Items[run.AskOrder[run.PicPos - 2] - 1].Variants[1]);
      else
        run.Tick();
    }
    run.Hide();
    menu.RefreshMenu();
    return screen.Closed.value_or(TRunResult::Cancel);
  }

  // The items of a set folder, loaded as the run and the editor load them.
  std::vector<TRecordN> FolderItems(int32_t exercise, int32_t set) {
    EXPECT_TRUE(LoadSet(state, SetFolderPath(state.ProgramFolder, false, exercise, set)));
    return state.Items;
  }
};

TEST_F(DemoExercise, EverySetStaysWithItsFolder) {
  ASSERT_EQ(state.CurrentExercise, 1);
  ASSERT_EQ(state.SetFolderCount, 3);
  EXPECT_EQ(RunNextSet(), TRunResult::Abort);  // the run goes on through all three sets
  for (const std::string& text : messages.Texts())
    EXPECT_EQ(text.find("некоректно"), std::string::npos) << text;
  EXPECT_TRUE(messages.Texts().empty());

  // The menu moves on to exercise 2.
  EXPECT_EQ(state.CurrentExercise, 2);
  EXPECT_EQ(state.SetsDone, 0);
  EXPECT_FALSE(menu.sPanel1->isVisible());

  // Three whole sets in one block, each asking every item of its own folder once.
  ASSERT_EQ(state.ExerciseHeaders.size(), 1u);
  const int32_t perSet = state.ExerciseHeaders[0].PicturesPerSet;
  EXPECT_EQ(state.ExerciseHeaders[0].AnswerCount, 3 * perSet);
  for (int32_t set = 1; set <= 3; ++set) {
    SCOPED_TRACE(set);
    const std::vector<TRecordN> items = FolderItems(1, set);
    ASSERT_EQ(static_cast<int32_t>(items.size()), perSet);
    std::set<int32_t> asked;
    for (int32_t k = 0; k < perSet; ++k) {
      const TAnswerRecord& a =
          state.ExerciseAnswers[0][static_cast<size_t>((set - 1) * perSet + k)];
      asked.insert(a.ItemNo);
      ASSERT_GE(a.ItemNo, 1);
      ASSERT_LE(a.ItemNo, perSet);
      EXPECT_EQ(a.AnswerText, items[static_cast<size_t>(a.ItemNo - 1)].Variants[1]);
      EXPECT_TRUE(a.Correct);
    }
    EXPECT_EQ(static_cast<int32_t>(asked.size()), perSet);
  }

  // The results view: the exercise's three set nodes, each with its answers all right.
  results.FillTree();
  const QTreeWidgetItem* exercise = results.TreeU->topLevelItem(0)->child(0);
  ASSERT_EQ(exercise->childCount(), 3);
  for (int set = 1; set <= 3; ++set) {
    SCOPED_TRACE(set);
    results.TreeU->setCurrentItem(exercise->child(set - 1));
    results.TreeUClick();
    for (int r = 1; r <= perSet; ++r) EXPECT_EQ(results.Cell(6, r), "Верно") << r;
    if (results.RowCount() > perSet + 1) {
      EXPECT_EQ(results.Cell(1, perSet + 1), "");
    }
  }

  // The export: three sets and no more.
  std::vector<std::string> setLines;
  for (const std::string& line : AllUsersResults(*state.UserFile, ","))
    if (line.rfind("   Набор №", 0) == 0) setLines.push_back(line);
  EXPECT_EQ(setLines, (std::vector<std::string>{"   Набор №1", "   Набор №2", "   Набор №3"}));

  // The answers editor: each set's answers beside their own folder's pictures and words.
  TFEdit edit{state};
  for (int32_t set = 1; set <= 3; ++set) {
    SCOPED_TRACE(set);
    SelExercise = 1;
    SelSet = set;
    edit.show();
    ASSERT_TRUE(EditSetLoaded);
    for (int r = 0; r < perSet; ++r) {
      const TAnswerRecord& a =
          state.ExerciseAnswers[0][static_cast<size_t>((set - 1) * perSet + r)];
      const TRecordN& item = state.Items[static_cast<size_t>(a.ItemNo - 1)];
      EXPECT_EQ(edit.GTabl->item(r, 1)->text().toStdString(), item.DoublePicture);
      EXPECT_EQ(edit.GTabl->item(r, 3)->text(), edit.GTabl->item(r, 5)->text()) << r;
    }
    edit.hide();
  }
  EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
