// The set editor's main window driven through its widgets, with the message sink answering
// the dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "editor/UAbout.h"
#include "editor/Umain.h"
#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Unprivileged.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/MessageWindows.h"
#include "trainer/data/VarVL.h"

namespace {

// The three refusal texts are compared byte for byte, spelling included, so they must match the
// program's messages exactly.
constexpr const char* kFull = "Набор заполнен! Незабудьте сохранить.";
constexpr const char* kMissing = "При добавлении должны быть выбраны картинки и введена слова!";
constexpr const char* kIncomplete = "Заполните полностью набор!";

// Each test gets a freshly shown main window, an empty temporary folder and a sink that records
// messages and dialogs instead of showing them. Members are destroyed in reverse order, so form
// goes before temp and sink, and the sink outlives every window.
class EditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = std::make_unique<TForm1>();
    form->show();
  }

  // setText is used rather than keystrokes because sEdit2 and sEdit3 are read-only, which blocks
  // typing but not setText.
  void Type(QLineEdit* box, const QString& text) { box->setText(text); }

  // Fills both picture boxes and the words box, then presses "Добавить"; a refusal lands in sink
  // instead of stopping the test.
  void AddItem(const QString& first, const QString& second, const QString& words) {
    Type(form->sEdit2, first);
    Type(form->sEdit3, second);
    Type(form->sEdit1, words);
    form->sButton1->click();
  }

  // Items k = 1..n: "<2k-1>.jpg", "<2k>.jpg", "слово<k>".
  void Fill(int n) {
    // Counting starts after the items already present, so Fill tops the set up to n and keeps the
    // numbering; with 3 items, Fill(5) adds 7.jpg/8.jpg "слово4" and 9.jpg/10.jpg "слово5".
    for (int k = form->Items().Count() + 1; k <= n; ++k)
      AddItem(QString("%1.jpg").arg(2 * k - 1), QString("%1.jpg").arg(2 * k),
              QString("слово%1").arg(k));
    // A refused add, such as one past the target, leaves fewer items and stops the test here.
    ASSERT_EQ(form->Items().Count(), n);
  }

  // Rows 1.. of the table, each as its four cells joined by "|".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    // Row 0 holds the headings and is counted by GridRowCount, so item rows start at 1.
    for (int r = 1; r < form->GridRowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < 4; ++c) cells << form->GridCell(c, r);
      rows.push_back(cells.join('|').toStdString());
    }
    return rows;
  }

  // A mouse click on the first cell of row r (item k in row k); the same row again counts.
  void ClickRow(int r) {
    QTableWidget* grid = form->StringGrid1;
    // The model has no heading row, so grid row r is model row r - 1. scrollTo brings the cell
    // into view so its centre lies inside the viewport when clicked.
    const QModelIndex cell = grid->model()->index(r - 1, 0);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  }

  // Rows() stores row 1 at index 0; at() throws for a row past the table, which fails the test.
  std::string Row(int r) const { return Rows().at(r - 1); }

  std::vector<std::string> Boxes() const {
    return {form->sEdit2->text().toStdString(), form->sEdit3->text().toStdString(),
            form->sEdit1->text().toStdString()};
  }

  std::vector<std::string> ListNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < form->sListBox1->count(); ++i)
      names.push_back(form->sListBox1->item(i)->text().toStdString());
    return names;
  }

  // Exactly one plain warning box with the given text must have been shown; the sink is then
  // emptied so later checks start clean.
  void ExpectRefusal(const char* text) {
    ASSERT_EQ(sink.Shown.size(), 1u);
    EXPECT_EQ(sink.Shown[0].Kind, "box");
    EXPECT_EQ(sink.Shown[0].Text, text);
    EXPECT_EQ(sink.Shown[0].Caption, "Внимание!!!");
    EXPECT_EQ(sink.Shown[0].Icon, TMsgIcon::None);
    EXPECT_EQ(sink.Shown[0].Buttons, TMsgButtons::Ok);
    sink.Clear();
  }

  // True when any recorded entry has this kind, such as "box", "message", "save", "open",
  // "replace" or "folder" as used below.
  bool Shown(const std::string& kind) const {
    for (const auto& shown : sink.Shown)
      if (shown.Kind == kind) return true;
    return false;
  }

  TScopedRecordingSink sink;
  TTempFolder temp;
  std::unique_ptr<TForm1> form;
};

// A row without an item: four empty cells joined by "|".
std::string EmptyRow() { return "|||"; }

}  // namespace

// Twelve rows are the heading plus eleven empty item rows; the target starts at 10 and the gauge
// at 0%.
TEST_F(EditorTest, StartsWithAnEmptySetAndItsHeadings) {
  EXPECT_EQ(form->windowTitle(), "Редактор наборов для упражнения");
  EXPECT_EQ(form->GridRowCount(), 12);
  EXPECT_EQ(form->GridCell(0, 0), " №");
  EXPECT_EQ(form->GridCell(1, 0), "Картинка-фон");
  EXPECT_EQ(form->GridCell(2, 0), "Картинка");
  EXPECT_EQ(form->GridCell(3, 0), "   Слова синонимы");
  EXPECT_EQ(form->sSpinEdit1->value(), 10);
  EXPECT_EQ(form->sGauge1->text(), "0%");
  EXPECT_TRUE(form->sRadioButton1->isChecked());
  EXPECT_EQ(form->sDirectoryEdit1->text(), "Укажите путь к папке с картинками набора");
  EXPECT_EQ(form->sListBox1->count(), 0);
  EXPECT_TRUE(form->sEdit2->isReadOnly());
  EXPECT_TRUE(form->sEdit3->isReadOnly());
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_TRUE(sink.Shown.empty());
}

TEST_F(EditorTest, ShowsItsCaptionsAndMenu) {
  struct Case {
    QString shown, expected;
  };
  // The second line of the notice is padded with twenty spaces, and the shown text must keep that
  // padding.
  const QString notice = QString("Внимание!  В одном упражнении количество вариантов\n") +
                         QString(20, ' ') + "в наборах должно быть одинаковым ";
  for (const Case& c : std::vector<Case>{{form->sLabel1->text(), "Двойная картинка"},
                                         {form->sLabel2->text(), "Картинка стимул"},
                                         {form->sLabel3->text(), "Данные для одного набора"},
                                         {form->sLabel4->text(), "Варианты ответов:"},
                                         {form->sLabel5->text(), "Каталог с упражнением:"},
                                         {form->sLabel6->text(), "Выбор картинок:"},
                                         {form->sLabel7->text(), "Заполнение"},
                                         {form->sLabel8->text(), "Количество вариантов в наборе"},
                                         {form->sLabel9->text(), "Количество введенных вариантов:"},
                                         {form->sLabel10->text(), notice},
                                         {form->sLabel11->text(), "0"},
                                         {form->sRadioButton1->text(), "Двойная картинка"},
                                         {form->sRadioButton2->text(), "Картинка стимул"},
                                         {form->sButton1->text(), "Добавить"},
                                         {form->sButton2->text(), "Изменить"},
                                         {form->sButton3->text(), "Удалить"},
                                         {form->sButton4->text(), "Очистить"},
                                         {form->sBitBtn1->text(), "Выход"},
                                         {form->N1->title(), "&Файл"},
                                         {form->N3->text(), "Открыть набор"},
                                         {form->N4->text(), "Сохранить набор"},
                                         {form->N6->text(), "Выход"},
                                         {form->N2->text(), "&Описание"}})
    EXPECT_EQ(c.shown.toStdString(), c.expected.toStdString());
  // The File menu holds open, save, a separator and exit, in that order; the bar holds only the
  // File menu and the description action.
  const QList<QAction*> file = form->N1->actions();
  ASSERT_EQ(file.size(), 4);
  EXPECT_EQ(file[0], form->N3);
  EXPECT_EQ(file[1], form->N4);
  EXPECT_TRUE(file[2]->isSeparator());
  EXPECT_EQ(file[3], form->N6);
  const QList<QAction*> bar = form->menuBar()->actions();
  ASSERT_EQ(bar.size(), 2);
  EXPECT_EQ(bar[0], form->N1->menuAction());
  EXPECT_EQ(bar[1], form->N2);
  EXPECT_TRUE(form->StringGrid1->selectionBehavior() == QAbstractItemView::SelectRows);
  EXPECT_FALSE(form->sListBox1->isSortingEnabled());
  // The folder box takes at most 255 typed characters, and the target spins through 5..30 in steps
  // of one.
  EXPECT_EQ(form->sDirectoryEdit1->Edit->maxLength(), 255);
  EXPECT_EQ(form->sSpinEdit1->minimum(), 5);
  EXPECT_EQ(form->sSpinEdit1->maximum(), 30);
  EXPECT_EQ(form->sSpinEdit1->singleStep(), 1);
  EXPECT_EQ(form->sLabel10->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(EditorTest, TheFileDialogsProposeTheAnswerFileAndTheirTypes) {
  // Records the dialogs' types as well, then cancels them.
  struct TDialogSink : TScopedRecordingSink {
    std::vector<TFileDialog> Dialogs;
    std::optional<std::string> SaveFileName(TFileDialog& dialog) override {
      Dialogs.push_back(dialog);
      return std::nullopt;
    }
    std::optional<std::string> OpenFileName(TFileDialog& dialog) override {
      Dialogs.push_back(dialog);
      return std::nullopt;
    }
  } dialogs;
  // Saving opens its dialog only for a complete set, so the target is lowered to 5 and five items
  // are added first.
  form->sSpinEdit1->setValue(5);
  Fill(5);
  form->N4->trigger();
  form->N3->trigger();
  ASSERT_EQ(dialogs.Dialogs.size(), 2u);
  // Both dialogs propose Набор.txt; the save dialog offers three filters and the open dialog two.
  EXPECT_EQ(dialogs.Dialogs[0].FileName, "Набор.txt");
  EXPECT_EQ(dialogs.Dialogs[0].Filters,
            (std::vector<std::string>{" файл (*.txt)", "Картинки (*.jpg)", "Все файлы (*)"}));
  EXPECT_EQ(dialogs.Dialogs[1].FileName, "Набор.txt");
  EXPECT_EQ(dialogs.Dialogs[1].Filters,
            (std::vector<std::string>{"Текстовый файл (*.txt)", "Все файлы (*)"}));
  // Cancelling the open dialog leaves the five items in place.
  EXPECT_EQ(form->Items().Count(), 5);
}

TEST_F(EditorTest, ExitFromTheButtonOrTheMenuClosesTheWindowWithoutAQuestion) {
  Fill(3);  // unsaved items
  // The window is shown again before the second way, so each way is tested from a visible window.
  for (int way = 0; way < 2; ++way) {
    form->show();
    ASSERT_TRUE(form->isVisible());
    if (way == 0)
      form->sBitBtn1->click();
    else
      form->N6->trigger();
    EXPECT_FALSE(form->isVisible()) << way;
  }
  // Unsaved items raise no question on exit: nothing was recorded.
  EXPECT_TRUE(sink.Shown.empty());
}

TEST_F(EditorTest, TableHasARowPerItemButNeverFewerThanEleven) {
  struct Case {
    int items, rows;
  };
  // Rows are the heading plus max(11, items): 3 items still give 12 rows, 11 give 12, and 30 give
  // 31.
  for (const Case& c : std::vector<Case>{{11, 12}, {12, 13}, {30, 31}, {3, 12}}) {
    // A new form for each case; the target is raised to 30 so that Fill is never refused.
    form = std::make_unique<TForm1>();
    form->sSpinEdit1->setValue(30);
    Fill(c.items);
    EXPECT_EQ(form->GridRowCount(), c.rows) << c.items;
    const int n = c.items;
    EXPECT_EQ(Row(n),
              QString("%1|%2.jpg|%3.jpg|слово%1").arg(n).arg(2 * n - 1).arg(2 * n).toStdString());
    EXPECT_EQ(Row(1), "1|1.jpg|2.jpg|слово1");
    // Below eleven items the row after the last item is empty; from eleven on there is no row past
    // the last item.
    if (n < 11) {
      EXPECT_EQ(Row(n + 1), EmptyRow());
    }
    // Each add empties the three boxes.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"", "", ""}));
  }
}

TEST_F(EditorTest, AddRefusesAFullSetFirstThenEmptyBoxes) {
  form->sSpinEdit1->setValue(5);
  Fill(5);
  form->sButton1->click();  // the boxes are empty, yet the full set is what is reported
  // The full-set refusal is checked before the empty boxes.
  ExpectRefusal(kFull);
  EXPECT_EQ(form->Items().Count(), 5);

  // Raising the target to 6 makes room, so the missing second picture is what gets reported; the
  // boxes keep their text after the refusal.
  form->sSpinEdit1->setValue(6);
  Type(form->sEdit2, "a.jpg");
  Type(form->sEdit1, "кот");
  form->sButton1->click();
  ExpectRefusal(kMissing);
  EXPECT_EQ(form->Items().Count(), 5);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"a.jpg", "", "кот"}));

  AddItem(" ", " ", " ");  // blanks count as filled
  EXPECT_TRUE(sink.Shown.empty());
  EXPECT_EQ(Row(6), "6| | | ");
  // Six items of a target of six give 100%.
  EXPECT_EQ(form->sGauge1->text(), "100%");
}

TEST_F(EditorTest, DeleteOnRowTwoMovesTheLaterItemsUp) {
  Fill(4);
  // SetGridRow chooses row 2 without a click. Deleting removes item 2 and renumbers the rest, so
  // old item 3 shows as row 2.
  form->SetGridRow(2);
  form->sButton3->click();
  EXPECT_EQ(form->Items().Count(), 3);
  EXPECT_EQ(Row(2), "2|5.jpg|6.jpg|слово3");
  EXPECT_EQ(Row(3), "3|7.jpg|8.jpg|слово4");
  EXPECT_EQ(Row(4), EmptyRow());
  // The gauge is items over target in percent: 3 of 10 gives 30%.
  EXPECT_EQ(form->sGauge1->text(), "30%");
  EXPECT_TRUE(sink.Shown.empty());
}

TEST_F(EditorTest, DeleteAndChangeOnARowWithoutAnItemChangeNothing) {
  Fill(4);
  const std::vector<std::string> before = Rows();
  ClickRow(6);  // a row without an item empties the table, not the items
  EXPECT_EQ(Rows(), std::vector<std::string>(11, EmptyRow()));
  // Delete on a row without an item removes nothing.
  form->sButton3->click();
  AddItem("x.jpg", "y.jpg", "новое");  // fills the boxes...
  // Row 7 is past the five items, so the change that follows has no item to replace.
  form->SetGridRow(7);
  Type(form->sEdit2, "x.jpg");
  Type(form->sEdit3, "y.jpg");
  Type(form->sEdit1, "новое");
  form->sButton2->click();  // ...but row 7 holds no item
  // The four items plus the one added make five. Item 4 kept its words, so neither delete nor
  // change on an empty row touched the items.
  EXPECT_EQ(form->Items().Count(), 5);
  EXPECT_EQ(form->Items().Item(4).VariantsText, "слово4");
  EXPECT_EQ(form->Items().Item(5).VariantsText, "новое");
  EXPECT_TRUE(sink.Shown.empty());
  // The items show again at the next redraw.
  form->sSpinEdit1->setValue(11);
  EXPECT_EQ(Row(4), before[3]);
}

TEST_F(EditorTest, ChangeReplacesTheChosenItemWithTheBoxesEvenWhenEmpty) {
  Fill(3);
  form->SetGridRow(2);
  // Choosing the row loads its item into the three boxes.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"3.jpg", "4.jpg", "слово2"}));
  Type(form->sEdit1, "кот, кошка");
  form->sButton2->click();
  EXPECT_EQ(Row(2), "2|3.jpg|4.jpg|кот, кошка");
  // After the change the table is redrawn and the boxes are emptied.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"", "", ""}));

  form->sButton2->click();  // right after the redraw the boxes are empty
  EXPECT_EQ(Row(2), "2|||");
  // The item becomes an empty record yet still counts, so Count stays 3.
  EXPECT_EQ(form->Items().Item(2), TRecord{});
  EXPECT_EQ(form->Items().Count(), 3);
}

TEST_F(EditorTest, ChoosingARowByKeyboardLoadsItsItem) {
  Fill(3);
  form->SetGridRow(1);
  // The down arrow moves the choice from row 1 to row 2 and loads item 2, just as a click would.
  QTest::keyClick(form->StringGrid1, Qt::Key_Down);
  EXPECT_EQ(form->GridRow(), 2);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"3.jpg", "4.jpg", "слово2"}));
}

TEST_F(EditorTest, LoweringTheTargetCutsItemsAndRaisingItDoesNotBringThemBack) {
  Fill(8);
  // Lowering the target below the count drops the items past it, 8 becoming 6. Raising it to 10
  // then gives 6 of 10 = 60% with no items restored.
  form->sSpinEdit1->setValue(6);
  EXPECT_EQ(form->Items().Count(), 6);
  EXPECT_EQ(form->sGauge1->text(), "100%");
  EXPECT_EQ(Row(6), "6|11.jpg|12.jpg|слово6");
  EXPECT_EQ(Row(7), EmptyRow());
  form->sSpinEdit1->setValue(10);
  EXPECT_EQ(form->Items().Count(), 6);
  EXPECT_EQ(form->sGauge1->text(), "60%");
  EXPECT_EQ(Row(7), EmptyRow());
}

TEST_F(EditorTest, ATypedTargetCountsOnlyWhenTypingIsDone) {
  form->sSpinEdit1->setValue(28);
  Fill(20);
  // "28" becomes "18" by way of "8": the passing value must not cut the set to 8.
  QTest::keyClick(form->sSpinEdit1, Qt::Key_Home);
  QTest::keyClick(form->sSpinEdit1, Qt::Key_Delete);
  QTest::keyClick(form->sSpinEdit1, Qt::Key_1);
  EXPECT_EQ(form->Items().Count(), 20);
  QTest::keyClick(form->sSpinEdit1, Qt::Key_Return);
  EXPECT_EQ(form->sSpinEdit1->value(), 18);
  EXPECT_EQ(form->Items().Count(), 18);
  EXPECT_EQ(form->sGauge1->text(), "100%");
  // The arrows count at once.
  QTest::keyClick(form->sSpinEdit1, Qt::Key_Down);
  // The arrow steps 18 to 17 and cuts the 18th item at once.
  EXPECT_EQ(form->Items().Count(), 17);
}

// A number typed into the target box is brought into 5..30 once the box is left; an emptied
// box counts as 5. A target below the item count cuts the items, as any change does.
TEST_F(EditorTest, ATypedTargetOutsideFiveToThirtyIsBroughtIntoRangeWhenTheBoxIsLeft) {
  struct TTargetCase {
    const char* Typed;
    int Target;
  };
  for (const TTargetCase c :
       {TTargetCase{"3", 5}, TTargetCase{"0", 5}, TTargetCase{"", 5}, TTargetCase{"35", 30},
        TTargetCase{"99", 30}, TTargetCase{"045", 30}, TTargetCase{"12", 12}}) {
    SCOPED_TRACE(std::string("typed \"") + c.Typed + "\"");
    // Each round restarts at target 10 and tops up to 8 items, since an earlier round may have cut
    // the set to 5.
    form->sSpinEdit1->setValue(10);
    Fill(8);
    form->sSpinEdit1->setFocus();
    // Ctrl+A then Delete empties the box before typing, so the "" case leaves it empty.
    QTest::keyClick(form->sSpinEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->sSpinEdit1, Qt::Key_Delete);
    QTest::keyClicks(form->sSpinEdit1, c.Typed);
    // The focus-out event is sent directly instead of moving focus, so the check does not depend
    // on the window holding focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);  // the box is left
    QApplication::sendEvent(form->sSpinEdit1, &leave);
    EXPECT_EQ(form->sSpinEdit1->value(), c.Target);
    EXPECT_EQ(form->sSpinEdit1->text().toStdString(), std::to_string(c.Target));
    EXPECT_EQ(form->Items().Target(), c.Target);
    // Typing "3" ends as 5 and cuts 8 items to 5; "045" ends as 30 and keeps all 8; "12" stays 12.
    EXPECT_EQ(form->Items().Count(), std::min(8, c.Target));
  }
  EXPECT_TRUE(sink.Shown.empty());
}

TEST_F(EditorTest, ClearEmptiesTheSetButLeavesTheGaugeUntilTheNextRedraw) {
  Fill(10);
  form->SetGridRow(3);
  form->sButton4->click();
  EXPECT_EQ(form->Items().Count(), 0);
  EXPECT_EQ(Rows(), std::vector<std::string>(11, EmptyRow()));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"", "", ""}));
  // The gauge keeps 100% (10 of 10) after clearing; the next add redraws it as 1 of 10 = 10%.
  EXPECT_EQ(form->sGauge1->text(), "100%");
  // Clearing keeps the target.
  EXPECT_EQ(form->sSpinEdit1->value(), 10);
  AddItem("n1.jpg", "n2.jpg", "новое");
  EXPECT_EQ(form->sGauge1->text(), "10%");
  EXPECT_EQ(Row(1), "1|n1.jpg|n2.jpg|новое");
  EXPECT_EQ(Row(2), EmptyRow());
}

TEST_F(EditorTest, SavesFiveOfFiveByteForByteOverAnOlderFile) {
  form->sSpinEdit1->setValue(5);
  // Item 1 has names with spaces and two words joined by a comma; Fill then adds items 2..5.
  AddItem("кот 1.jpg", "кот 2.jpg", "кот, кошка");
  Fill(5);
  const std::string older(500, 'x');
  // A 500-byte older file under the proposed name makes the save ask before replacing it.
  const std::string path = temp.WriteFile("Набор.txt", older);
  // Asked first: "Нет" leaves the older file, "Да" replaces it.
  sink.Files.push_back(path);
  sink.Answers.push_back(TMsgResult::No);
  form->N4->trigger();
  ASSERT_EQ(sink.Shown.size(), 2u);
  EXPECT_EQ(sink.Shown[0].Kind, "save");
  EXPECT_EQ(sink.Shown[0].Text, "Набор.txt");
  EXPECT_EQ(sink.Shown[1].Kind, "replace");
  EXPECT_EQ(sink.Shown[1].Text, path);
  // "Нет" leaves the older file unchanged.
  EXPECT_EQ(ReadWholeFile(path), older);
  sink.Clear();
  sink.Files.push_back(path);
  sink.Answers.push_back(TMsgResult::Yes);
  form->N4->trigger();
  ASSERT_EQ(sink.Shown.size(), 2u);
  EXPECT_EQ(sink.Shown[1].Kind, "replace");
  // The file is in code page 1251 with CRLF line ends: a heading with the target, then one line
  // per item as "first, second: words".
  EXPECT_EQ(ReadWholeFile(path), Utf8ToCp1251("Картинок в наборе :5\r\n"
                                              "кот 1.jpg, кот 2.jpg: кот, кошка\r\n"
                                              "3.jpg, 4.jpg: слово2\r\n"
                                              "5.jpg, 6.jpg: слово3\r\n"
                                              "7.jpg, 8.jpg: слово4\r\n"
                                              "9.jpg, 10.jpg: слово5\r\n"));
  EXPECT_EQ(form->Items().Count(), 5);
}

TEST_F(EditorTest, SaveRefusesAnIncompleteSetAndACancelledDialogWritesNothing) {
  Fill(9);
  const std::string path = temp / "Набор.txt";
  sink.Files.push_back(path);
  form->N4->trigger();
  // The queued path was not taken, so the incomplete set is refused before any dialog opens.
  EXPECT_EQ(sink.Files.size(), 1u);  // no dialog opened
  ExpectRefusal(kIncomplete);

  // Fill tops up from 9 to the default target of 10. The queued nullopt cancels the dialog, so no
  // file is written.
  Fill(10);
  sink.Files.clear();
  sink.Files.push_back(std::nullopt);
  form->N4->trigger();
  EXPECT_TRUE(Shown("save"));
  EXPECT_FALSE(FileExists(path));
}

TEST_F(EditorTest, SavingTakesATargetStillBeingTyped) {
  Fill(8);
  form->sSpinEdit1->setFocus();
  QTest::keyClick(form->sSpinEdit1, Qt::Key_A, Qt::ControlModifier);
  // Ctrl+A then "8" puts 8 in the box while Target() still says 10.
  QTest::keyClick(form->sSpinEdit1, Qt::Key_8);
  ASSERT_EQ(form->Items().Target(), 10);  // not yet applied while typing
  const std::string path = temp / "Набор.txt";
  sink.Files.push_back(path);
  form->N4->trigger();
  // No refusal appears: saving takes the typed 8 first, so 8 items are a complete set. The first
  // 22 bytes are the code page 1251 heading.
  EXPECT_FALSE(Shown("box"));
  EXPECT_EQ(ReadWholeFile(path).substr(0, 22), Utf8ToCp1251("Картинок в наборе :8\r\n"));
}

// "Сохранить набор" proposes Набор.txt in the folder of the pictures: the folder of the set
// opened, or the one chosen or typed into the folder box; without a folder there, the
// dialog starts where it would.
TEST_F(EditorTest, TheSaveDialogOpensInTheFolderOfTheSet) {
  // Records each save dialog and cancels it.
  struct TDialogSink : TScopedRecordingSink {
    std::vector<TFileDialog> Saves;
    std::optional<std::string> SaveFileName(TFileDialog& dialog) override {
      Saves.push_back(dialog);
      return std::nullopt;
    }
  } dialogs;
  // Returns the last save dialog. After a failed expectation it returns an empty one, so the later
  // checks never read from an empty vector.
  auto save = [&] {
    form->N4->trigger();
    EXPECT_FALSE(dialogs.Saves.empty());
    return dialogs.Saves.empty() ? TFileDialog{} : dialogs.Saves.back();
  };
  form->sSpinEdit1->setValue(5);
  Fill(5);
  EXPECT_EQ(save().Folder, "");  // the folder box still shows its prompt

  const std::string opened = temp.MakeDir("Упражнение1/Набор2");
  // dialogs.Files answers the open dialog; opening the set moves the folder box to the set's
  // folder.
  dialogs.Files.push_back(
      temp.WriteFile("Упражнение1/Набор2/Набор.txt", SetFileBytes(5, SimpleSetLines(5, {"кот"}))));
  form->N3->trigger();
  TFileDialog shown = save();
  EXPECT_EQ(shown.Folder, opened);
  EXPECT_EQ(shown.FileName, "Набор.txt");

  const std::string chosen = temp.MakeDir("новые картинки");
  // The queued path answers the folder dialog that the folder button opens.
  dialogs.Files.push_back(chosen);
  form->sDirectoryEdit1->Button->click();
  EXPECT_EQ(save().Folder, chosen);

  // A typed folder that does not exist gives the dialog no starting folder.
  form->sDirectoryEdit1->setText(QString::fromStdString(temp / "нет такой папки"));
  EXPECT_EQ(save().Folder, "");
}

// The same with the real dialog: Enter on it replaces the opened set's own Набор.txt.
TEST_F(EditorTest, SaveThenEnterWritesTheOpenedSetsOwnFile) {
  // Real Qt dialogs replace the recording sink here; the recording sink is put back once the save
  // returns.
  InstallQtMessageSink();
  const std::string folder = temp.MakeDir("Набор1");
  const std::string file =
      temp.WriteFile("Набор1/Набор.txt", SetFileBytes(5, SimpleSetLines(5, {"кот"})));
  form->sDirectoryEdit1->setText(QString::fromStdString(folder));
  form->sSpinEdit1->setValue(5);
  Fill(5);
  QString startedIn;
  bool replaceAsked = false;
  // Answers the dialogs as a person would: Enter on the file dialog, "yes" to replacing.
  QTimer answer;
  QElapsedTimer waited;
  waited.start();
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // After ten seconds any modal window is rejected, so its loop ends and the expectations fail
    // instead of the test waiting forever.
    if (modal && waited.elapsed() > 10000) {  // never left hanging
      static_cast<QDialog*>(modal)->reject();
      return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      // Only the first sighting presses Enter; later ticks while the same dialog is still closing
      // do nothing.
      if (startedIn.isEmpty()) {
        startedIn = dialog->directory().absolutePath();
        // Pressed from the event loop, not from this slot: the replace question that
        // follows runs a loop of its own, in which this timer must go on answering.
        QWidget* focused = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QMetaObject::invokeMethod(
            focused, [focused] { QTest::keyClick(focused, Qt::Key_Return); }, Qt::QueuedConnection);
      }
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      replaceAsked = true;
      // "Да" is given to the replace question.
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
    }
  });
  answer.start(50);
  form->N4->trigger();
  answer.stop();
  SetMessageSink(&sink);
  // The dialog's absolute path has no trailing slash, while MakeDir's path ends in one.
  EXPECT_EQ(startedIn.toStdString() + "/", folder);
  EXPECT_TRUE(replaceAsked);
  // The file now holds the editor's heading with target 5 and the words of item 1.
  EXPECT_EQ(ReadWholeFile(file).substr(0, 22), Utf8ToCp1251("Картинок в наборе :5\r\n"));
  EXPECT_NE(ReadWholeFile(file).find(Utf8ToCp1251("слово1")), std::string::npos);
}

TEST_F(EditorTest, AFailedSaveIsReportedAndLeavesTheItems) {
  form->sSpinEdit1->setValue(5);
  Fill(5);
  // A path inside a folder that does not exist makes the write fail.
  sink.Files.push_back(temp / "нет такой папки/Набор.txt");
  form->N4->trigger();  // the program goes on after the message
  // The failure is reported as a message naming the file; the items stay and no file appears.
  ASSERT_TRUE(Shown("message"));
  EXPECT_NE(sink.Shown.back().Text.find("Набор.txt"), std::string::npos) << sink.Shown.back().Text;
  EXPECT_EQ(form->Items().Count(), 5);
  EXPECT_FALSE(FileExists(temp / "нет такой папки/Набор.txt"));
}

TEST_F(EditorTest, OpeningTakesTheItemLinesAndSetsTheTarget) {
  struct Case {
    int lines;
    int items;
    int target;
    const char* gauge;
  };
  // The target follows the number of item lines, brought into 5..30, not the file's heading of 10.
  // Seven lines give target 7, three give 5 (3 of 5 = 60%), thirty-five give 30 items and target
  // 30, and none give target 5 at 0%.
  for (const Case& c : std::vector<Case>{
           {7, 7, 7, "100%"}, {3, 3, 5, "60%"}, {35, 30, 30, "100%"}, {0, 0, 5, "0%"}}) {
    form = std::make_unique<TForm1>();
    Fill(4);  // replaced without a question
    const std::string folder = temp.MakeDir("набор" + std::to_string(c.lines));
    // A picture beside the file shows that opening points the folder box and the list at the
    // file's folder.
    WriteJpeg(folder + "фон.jpg", 8, 8, 200, 0, 0);
    const std::string path =
        temp.WriteFile("набор" + std::to_string(c.lines) + "/Набор.txt",
                       SetFileBytes(10, SimpleSetLines(c.lines, {"кот, кошка", "пёс"})));
    sink.Files.push_back(path);
    form->N3->trigger();
    EXPECT_TRUE(Shown("open"));
    EXPECT_FALSE(Shown("message")) << c.lines;
    EXPECT_EQ(form->Items().Count(), c.items) << c.lines;
    EXPECT_EQ(form->sSpinEdit1->value(), c.target) << c.lines;
    EXPECT_EQ(form->sGauge1->text(), c.gauge) << c.lines;
    // Rows are the heading plus max(11, items).
    EXPECT_EQ(form->GridRowCount(), std::max(12, c.items + 1)) << c.lines;
    EXPECT_EQ(Row(2), c.items >= 2 ? "2|3.jpg|4.jpg|пёс" : EmptyRow()) << c.lines;
    EXPECT_EQ(form->sDirectoryEdit1->text().toStdString(), folder);
    EXPECT_EQ(ListNames(), std::vector<std::string>{"фон.jpg"});
    sink.Clear();
  }
}

// A set whose save in place was cut off (by the answers editor or another set editor of a
// shared install) opens with the items of the old file or of the new one, never a mix, and
// the opening ends the save in the file.
TEST_F(EditorTest, OpeningASetWhoseSaveWasCutOffTakesTheOldOrTheNewItems) {
  // Saving as another user needs root, so the test is skipped without it.
  if (!TLab::TwoUsers()) GTEST_SKIP() << "needs root to save as another user";
  struct Case {
    const char* where;
    int cutAfter;  // of two pieces: the copy's, then the front's
    int items;
  };
  const std::string old = SetFileBytes(5, SimpleSetLines(3, {"кот"}));
  const std::string saved = SetFileBytes(5, SimpleSetLines(5, {"пёс, собака"}));
  const std::string_view content = saved;
  for (const Case& c : std::vector<Case>{{"in the copy", 1, 3}, {"over the front", 3, 5}}) {
    SCOPED_TRACE(c.where);
    form = std::make_unique<TForm1>();
    ::chmod(temp.Path().c_str(), 0755);
    const std::string folder = temp.MakeDir(std::string("набор-") + c.where);
    const std::string path = temp.WriteFile(std::string("набор-") + c.where + "/Набор.txt", old);
    // The file belongs to kNobody, the user the cut-off save runs as.
    ASSERT_EQ(::chown(path.c_str(), kNobody, kLabGroup), 0);
    const std::size_t half = content.size() / 2;
    ASSERT_TRUE(
        CutSave({kNobody, ""}, path, {content.substr(0, half), content.substr(half)}, c.cutAfter));
    sink.Files.push_back(path);
    form->N3->trigger();
    EXPECT_FALSE(Shown("message"));
    EXPECT_EQ(form->Items().Count(), c.items);
    // After opening, the file's size is that of the old content or the new one, never a mix, so
    // opening finished the cut-off save one way or the other.
    EXPECT_EQ(std::filesystem::file_size(path), (c.items == 3 ? old : saved).size());
    sink.Clear();
  }
}

// The editor has its three refusals and nothing more to say: a set of pictures far larger
// than the screen opens and saves with no word beyond the dialogs.
TEST_F(EditorTest, PicturesFarLargerThanTheScreenOpenAndSaveWithoutAWord) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  // Twice the screen plus two pixels in each direction.
  const QSize camera = screen * 2 + QSize(2, 2);
  const std::string folder = temp.MakeDir("камера");
  for (int k = 1; k <= 10; ++k)
    WriteJpeg(folder + std::to_string(k) + ".jpg", camera.width(), camera.height(), 90, 120, 200);
  const std::string path =
      temp.WriteFile("камера/Набор.txt", SetFileBytes(5, SimpleSetLines(5, {"кот"})));
  // Saving over the set's own file asks first (and is agreed to).
  const struct {
    const char* name;
    QAction* action;
    std::vector<std::string> dialogs;
  } cases[] = {{"opened", form->N3, {"open"}}, {"saved", form->N4, {"save", "replace"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink.Clear();
    sink.Files.push_back(path);
    c.action->trigger();
    std::vector<std::string> shown;
    for (const auto& s : sink.Shown) shown.push_back(s.Kind);
    EXPECT_EQ(shown, c.dialogs);
  }
  // After saving, row 5 still shows pictures 9.jpg and 10.jpg and the word "кот".
  EXPECT_EQ(Row(5), "5|9.jpg|10.jpg|кот");
}

TEST_F(EditorTest, OpeningAFileEndingWithAnEmptyLineGivesAnEmptyItem) {
  // A trailing CRLF adds a fifth, empty line, which becomes an empty item, and the target follows
  // to 5.
  std::string bytes = SetFileBytes(4, SimpleSetLines(4, {"кот"})) + "\r\n";
  sink.Files.push_back(temp.WriteFile("a/Набор.txt", bytes));
  form->N3->trigger();
  EXPECT_EQ(form->Items().Count(), 5);
  EXPECT_EQ(form->Items().Item(5), TRecord{});
  EXPECT_EQ(Row(5), "5|||");
  EXPECT_EQ(form->sSpinEdit1->value(), 5);

  // An empty file gives no items, and the target drops to its minimum of 5.
  sink.Files.push_back(temp.WriteFile("b/Набор.txt", ""));
  form->N3->trigger();
  EXPECT_EQ(form->Items().Count(), 0);
  EXPECT_EQ(form->sSpinEdit1->value(), 5);
}

TEST_F(EditorTest, AFileThatCannotBeOpenedIsReportedAndLeavesTheItems) {
  Fill(3);
  const std::string folder = temp.MakeDir("картинки");
  WriteJpeg(folder + "a.jpg", 8, 8, 0, 0, 200);
  // The folder exists but the file does not. The folder box still takes the folder and lists its
  // picture, and the table shows empty, while the three items and the target stay.
  sink.Files.push_back(folder + "нет.txt");
  form->N3->trigger();
  ASSERT_TRUE(Shown("message"));
  EXPECT_EQ(form->Items().Count(), 3);
  EXPECT_EQ(form->sSpinEdit1->value(), 10);
  EXPECT_EQ(form->sDirectoryEdit1->text().toStdString(), folder);
  EXPECT_EQ(ListNames(), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(Row(1), EmptyRow());

  sink.Clear();
  sink.Files.push_back(std::nullopt);  // cancelled: nothing changes
  form->N3->trigger();
  EXPECT_EQ(form->Items().Count(), 3);
  EXPECT_FALSE(Shown("message"));
}

TEST_F(EditorTest, TheFolderBoxListsItsJpegEntriesSortedIgnoringCase) {
  const std::string folder = temp.MakeDir("рисунки");
  for (const char* name : {"b.JPG", "a.jpg", "Ц.jpg", "ц2.Jpg", "x.jpeg", "y.png", "z.jpg.txt",
                           ".скрытая.jpg", "Б.jpg"})
    temp.WriteFile(std::string("рисунки/") + name, "");
  temp.MakeDir("рисунки/папка.jpg");
  form->sDirectoryEdit1->setText(QString::fromStdString(folder));
  // Entries are picked by a .jpg ending in any case, so a folder named папка.jpg and a hidden name
  // count while .jpeg, .png and .jpg.txt do not. The dot sorts first and Latin before Cyrillic.
  EXPECT_EQ(ListNames(), (std::vector<std::string>{".скрытая.jpg", "a.jpg", "b.JPG", "Б.jpg",
                                                   "папка.jpg", "Ц.jpg", "ц2.Jpg"}));
  // Every keystroke lists anew; a folder that does not exist gives an empty list, silently.
  QTest::keyClick(form->sDirectoryEdit1->Edit, Qt::Key_End);
  // The appended x names a folder that does not exist, which empties the list; Backspace brings
  // back all seven.
  QTest::keyClick(form->sDirectoryEdit1->Edit, Qt::Key_X);
  EXPECT_EQ(form->sListBox1->count(), 0);
  QTest::keyClick(form->sDirectoryEdit1->Edit, Qt::Key_Backspace);
  EXPECT_EQ(form->sListBox1->count(), 7);
  EXPECT_TRUE(sink.Shown.empty());
}

TEST_F(EditorTest, TheFolderButtonBrowsesAndAChangeOfFolderEmptiesTheTable) {
  Fill(2);
  const std::string folder = temp.MakeDir("выбор");
  WriteJpeg(folder + "a.jpg", 8, 8, 0, 0, 200);
  // The queued folder answers the folder dialog; the table then shows empty rows, yet the two
  // items remain.
  sink.Files.push_back(folder);
  form->sDirectoryEdit1->Button->click();
  ASSERT_TRUE(Shown("folder"));
  EXPECT_EQ(form->sDirectoryEdit1->text().toStdString(), folder);
  EXPECT_EQ(ListNames(), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(Row(1), EmptyRow());
  EXPECT_EQ(form->Items().Count(), 2);
}

TEST_F(EditorTest, AFolderLongerThanTheTypingLimitIsTakenWhole) {
  // Each level is 60 characters (Cyrillic counts one each): five levels pass 255.
  std::string relative;
  for (int level = 0; level < 5; ++level)
    relative += std::string("п") + std::to_string(level) + std::string(58, 'x') + "/";
  const std::string folder = temp.MakeDir(relative);
  // The whole path, temporary folder included, is longer than 255 characters.
  ASSERT_GT(QString::fromStdString(folder).size(), 255);
  WriteJpeg(folder + "a.jpg", 8, 8, 0, 0, 200);
  sink.Files.push_back(
      temp.WriteFile(relative + "Набор.txt", SetFileBytes(5, SimpleSetLines(5, {"кот"}))));
  form->N3->trigger();
  // Opening puts the full path in the box despite the 255-character typing limit.
  EXPECT_EQ(form->sDirectoryEdit1->text().toStdString(), folder);
  EXPECT_EQ(ListNames(), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(form->Items().Count(), 5);

  // Browsing takes it whole too; a short folder afterwards brings the typing limit back.
  form->sDirectoryEdit1->setText("");
  sink.Files.push_back(folder);
  form->sDirectoryEdit1->Button->click();
  EXPECT_EQ(form->sDirectoryEdit1->text().toStdString(), folder);
  // Once the box holds a short folder, the limit applies again: 300 typed letters after "/" leave
  // 255 characters in all.
  form->sDirectoryEdit1->setText("/");
  QLineEdit* edit = form->sDirectoryEdit1->Edit;
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_End);
  for (int k = 0; k < 300; ++k) QTest::keyClick(edit, Qt::Key_A);
  EXPECT_EQ(edit->text().size(), 255);
  EXPECT_FALSE(Shown("message"));
}

TEST_F(EditorTest, PickingANameFillsTheSlotOfTheSelectedRadioButton) {
  const std::string folder = temp.MakeDir("пары");
  WriteJpeg(folder + "a.jpg", 40, 20, 255, 0, 0);
  WriteJpeg(folder + "b.jpg", 20, 40, 0, 255, 0);
  form->sDirectoryEdit1->setText(QString::fromStdString(folder));
  ASSERT_EQ(ListNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));

  QListWidget* list = form->sListBox1;
  // With the first radio button checked, clicking the first name fills the double-picture box and
  // shows its 40x20 picture.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(form->sEdit2->text(), "a.jpg");
  EXPECT_EQ(form->Image1->Picture().size(), QSize(40, 20));

  // Clicking the stimulus image checks the second radio button. The next pick fills the stimulus
  // box and leaves the first box and picture untouched.
  QTest::mouseClick(form->Image2, Qt::LeftButton);
  EXPECT_TRUE(form->sRadioButton2->isChecked());
  list->setCurrentRow(1);
  EXPECT_EQ(form->sEdit3->text(), "b.jpg");
  EXPECT_EQ(form->Image2->Picture().size(), QSize(20, 40));
  EXPECT_EQ(form->sEdit2->text(), "a.jpg");
  EXPECT_EQ(form->Image1->Picture().size(), QSize(40, 20));

  QTest::keyClick(list, Qt::Key_Up);  // the keyboard chooses too
  EXPECT_EQ(form->sEdit3->text(), "a.jpg");
  EXPECT_EQ(form->Image2->Picture().size(), QSize(40, 20));

  // Clicking a box or an image checks the radio button of its slot.
  QTest::mouseClick(form->sEdit2, Qt::LeftButton);
  EXPECT_TRUE(form->sRadioButton1->isChecked());
  QTest::mouseClick(form->sEdit3, Qt::LeftButton);
  EXPECT_TRUE(form->sRadioButton2->isChecked());
  QTest::mouseClick(form->Image1, Qt::LeftButton);
  EXPECT_TRUE(form->sRadioButton1->isChecked());
  EXPECT_TRUE(sink.Shown.empty());
}

TEST_F(EditorTest, OnlyTheLeftButtonChooses) {
  const std::string folder = temp.MakeDir("кнопки");
  WriteJpeg(folder + "a.jpg", 40, 20, 255, 0, 0);
  form->sDirectoryEdit1->setText(QString::fromStdString(folder));
  AddItem("a.jpg", "a.jpg", "кот");
  QListWidget* list = form->sListBox1;
  QTableWidget* grid = form->StringGrid1;
  const QPoint rowOne = grid->visualRect(grid->model()->index(0, 0)).center();
  // Right and middle clicks on the list, the table, the image and the box change nothing: the
  // boxes stay empty and the first radio button stays checked.
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(grid->viewport(), button, {}, rowOne);
    QTest::mouseClick(form->Image2, button);
    QTest::mouseClick(form->sEdit3, button);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"", "", ""})) << button;
    EXPECT_TRUE(form->Image1->Picture().isNull()) << button;
    EXPECT_TRUE(form->sRadioButton1->isChecked()) << button;
  }
  // Only a left click on row 1 loads its item.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowOne);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"a.jpg", "a.jpg", "кот"}));
  EXPECT_TRUE(sink.Shown.empty());
}

TEST_F(EditorTest, APictureThatCannotBeReadIsReportedAndItsBoxKeepsTheOldOne) {
  const std::string folder = temp.MakeDir("порча");
  WriteJpeg(folder + "a.jpg", 40, 20, 255, 0, 0);
  temp.WriteFile("порча/битая.jpg", "not a picture");
  form->sDirectoryEdit1->setText(QString::fromStdString(folder));
  form->sListBox1->setCurrentRow(0);
  ASSERT_EQ(form->sEdit2->text(), "a.jpg");
  form->sListBox1->setCurrentRow(1);
  // The unreadable file is reported; its name still goes into the box, but the image keeps the
  // earlier picture.
  EXPECT_TRUE(Shown("message"));
  EXPECT_EQ(form->sEdit2->text(), "битая.jpg");
  EXPECT_EQ(form->Image1->Picture().size(), QSize(40, 20));

  // In a chosen row the boxes are filled first; the unreadable picture ends the step.
  WriteJpeg(folder + "b.jpg", 20, 40, 0, 255, 0);
  form->sSpinEdit1->setValue(5);
  AddItem("битая.jpg", "b.jpg", "кот");
  sink.Clear();
  // Row 1's item names the unreadable picture first. The boxes are filled, then loading stops at
  // that picture, so the stimulus image is never loaded.
  ClickRow(1);
  EXPECT_TRUE(Shown("message"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"битая.jpg", "b.jpg", "кот"}));
  EXPECT_TRUE(form->Image2->Picture().isNull());
}

TEST_F(EditorTest, ChoosingAnItemRowShowsOnlyThePicturesPresentInTheFolder) {
  const std::string folder = temp.MakeDir("строки");
  WriteJpeg(folder + "a.jpg", 40, 20, 255, 0, 0);
  WriteJpeg(folder + "b.jpg", 20, 40, 0, 255, 0);
  form->sDirectoryEdit1->setText(QString::fromStdString(folder));
  AddItem("a.jpg", "b.jpg", "кот");
  AddItem("нет1.jpg", "нет2.jpg", "пёс");
  ClickRow(1);
  EXPECT_EQ(form->Image1->Picture().size(), QSize(40, 20));
  EXPECT_EQ(form->Image2->Picture().size(), QSize(20, 40));
  // Pictures missing from the folder are skipped silently, and both images keep what they showed.
  ClickRow(2);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"нет1.jpg", "нет2.jpg", "пёс"}));
  EXPECT_EQ(form->Image1->Picture().size(), QSize(40, 20));
  EXPECT_EQ(form->Image2->Picture().size(), QSize(20, 40));
  EXPECT_EQ(Row(2), "2|нет1.jpg|нет2.jpg|пёс");  // loading a row does not redraw
  EXPECT_TRUE(sink.Shown.empty());
}

TEST_F(EditorTest, ASetSavedByTheEditorLoadsInTheTrainingProgram) {
  const std::string folder = temp.MakeDir("Картинки/Упражнение1/Набор1");
  for (int k = 1; k <= 10; ++k)
    WriteJpeg(folder + "кадр" + std::to_string(k) + ".jpg", 16, 16, 10 * k, 0, 0);
  form->sDirectoryEdit1->setText(QString::fromStdString(folder));
  form->sSpinEdit1->setValue(5);
  const std::vector<QString> words = {"кот, кошка", "пёс", "ёжик; ёж", "дом", "сад:огород"};
  for (int k = 0; k < 5; ++k) {
    // The list is sorted ignoring case: "кадр1", "кадр10", "кадр2", ...
    form->Image1Click();
    form->sListBox1->setCurrentRow(2 * k);
    form->Image2Click();
    form->sListBox1->setCurrentRow(2 * k + 1);
    Type(form->sEdit1, words[k]);
    form->sButton1->click();
  }
  ASSERT_EQ(form->Items().Count(), 5);
  sink.Files.push_back(folder + "Набор.txt");
  form->N4->trigger();
  // Only the save dialog was shown; the file did not exist, so no replace question came.
  ASSERT_EQ(sink.Shown.size(), 1u);

  TSharedState state;  // the training program's, which reads the file
  // LoadSet splits the words at commas, semicolons and colons, so "сад:огород" gives "огород" as
  // variant 2.
  ASSERT_TRUE(LoadSet(state, folder));
  // Loading the set adds no message to the sink.
  EXPECT_TRUE(sink.Shown.size() == 1u) << sink.Texts().back();
  ASSERT_EQ(state.ItemCount, 5);
  EXPECT_EQ(state.Items[0].DoublePicture, "кадр1.jpg");
  EXPECT_EQ(state.Items[0].StimulusPicture, "кадр10.jpg");
  EXPECT_EQ(state.Items[0].VariantCount, 2);
  EXPECT_EQ(state.Items[0].Variants[1], "кот");
  EXPECT_EQ(state.Items[0].Variants[2], "кошка");
  EXPECT_EQ(state.Items[2].VariantCount, 2);
  EXPECT_EQ(state.Items[2].Variants[2], "ёж");
  EXPECT_EQ(state.Items[4].Variants[2], "огород");

  // And it opens in the editor again as it was saved.
  auto reopened = std::make_unique<TForm1>();
  sink.Files.push_back(folder + "Набор.txt");
  reopened->N3->trigger();
  ASSERT_EQ(reopened->Items().Count(), 5);
  // Reopening gives records equal to the saved ones for every item.
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(reopened->Items().Item(k), form->Items().Item(k)) << k;
}
