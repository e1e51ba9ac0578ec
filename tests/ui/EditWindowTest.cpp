// The answers editor window with its real widgets over a temporary program folder: the set
// list and table, the chosen answer, the checks, typo corrections in the store, variants
// added to Набор.txt, and the administrator's password in front of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

#include "fixtures/EditStage.h"
#include "fixtures/Looks.h"
#include "fixtures/OpenedUrls.h"
#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Files.h"
#include "platform/qt/Regional.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/EditVL.h"
#include "trainer/ui/ResultVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

class EditWindowTest : public ::testing::Test {
protected:
  TScopedRecordingSink sink;
  TEditStage stage;
  TSharedState& state = stage.state;
  TTempFolder& folder = stage.folder;
  TUserFile& store = stage.store;
  TFmAdmin& admin = stage.admin;
  TFmMenu& menu = stage.menu;
  TFmResult& results = stage.results;
  const std::string& set1 = stage.set1;
  const std::string& set2 = stage.set2;
  TFEdit* edit = nullptr;

  void SetUp() override {
    edit = new TFEdit(state);
    FEdit = edit;
  }
  void TearDown() override { delete edit; }

  // Opens the editor as the results node (exercise, set) leaves it.
  void Open(int32_t exercise, int32_t set) {
    SelExercise = exercise;
    SelSet = set;
    edit->show();
  }
  void ChooseRow(int row) {
    edit->GTabl->selectRow(row);
    edit->GTablClick();
  }
  // Real clicks, as a person chooses.
  void ClickSet(int entry) {
    QTest::mouseClick(edit->sListBox1->viewport(), Qt::LeftButton, {},
                      edit->sListBox1->visualItemRect(edit->sListBox1->item(entry)).center());
  }
  void ClickRow(int row) {
    QTest::mouseClick(edit->GTabl->viewport(), Qt::LeftButton, {},
                      edit->GTabl->visualRect(edit->GTabl->model()->index(row, 3)).center());
  }
  bool RowHighlighted() const { return edit->GTabl->selectionModel()->hasSelection(); }
  QString Cell(int row, int column) {
    const QTableWidgetItem* item = edit->GTabl->item(row, column);
    return item ? item->text() : QString();
  }
  std::vector<TRecordingSink::TShown> Boxes() {
    std::vector<TRecordingSink::TShown> boxes;
    for (const auto& s : sink.Shown)
      if (s.Kind == "box") boxes.push_back(s);
    return boxes;
  }
  // The store as it should read with answer `index` of exercise 1 rewritten.
  std::string StoreWith(size_t index, const std::string& text) {
    auto users = EditSampleUsers();
    users[0].Blocks[0].Answers[index].AnswerText = text;
    users[0].Blocks[0].Answers[index].Correct = true;
    return BuildUsersDat(users);
  }
};

TEST_F(EditWindowTest, OpensOnTheResultsNodesExerciseAndSet) {
  Open(1, 2);
  EXPECT_EQ(edit->windowTitle(), "Редактор результатов (Только для администратора)");
  ASSERT_EQ(edit->sListBox1->count(), 2);  // the broken-off third set is not offered
  EXPECT_EQ(edit->sListBox1->item(1)->text(), "  Набор 2");
  EXPECT_EQ(edit->sListBox1->currentRow(), 1);
  EXPECT_EQ(edit->sLabel8->text(), "1");
  EXPECT_EQ(edit->sLabel5->text(), "2");
  EXPECT_EQ(edit->GTabl->horizontalHeaderItem(3)->text(), "  Ответ");
  EXPECT_EQ(edit->GTabl->horizontalHeaderItem(5)->text(), " Правильный ответ");
  EXPECT_EQ(edit->GTabl->rowCount(), 10);
  const std::vector<QString> row{Cell(2, 0), Cell(2, 1), Cell(2, 2),
                                 Cell(2, 3), Cell(2, 4), Cell(2, 5)};
  EXPECT_EQ(row, (std::vector<QString>{"3", "d2.jpg", "5,30", "дым", "Неверно", "дом"}));
  EXPECT_EQ(Cell(3, 0), "");
  EXPECT_TRUE(EditSetLoaded);
  EXPECT_EQ(EditFirstIndex, 3);

  // A real click on the first set's entry shows it and moves SelSet.
  QTest::mouseClick(edit->sListBox1->viewport(), Qt::LeftButton, {},
                    edit->sListBox1->visualItemRect(edit->sListBox1->item(0)).center());
  EXPECT_EQ(SelSet, 1);
  EXPECT_EQ(Cell(0, 3), "кот");

  // The chosen answer: its variants up to the first empty one, its picture, its text.
  ChooseRow(0);
  ASSERT_EQ(edit->sListBox2->count(), 3);
  EXPECT_EQ(edit->sListBox2->item(1)->text(), "киска");
  EXPECT_EQ(edit->sListBox2->item(2)->text(), "");
  EXPECT_FALSE(edit->Image1->pixmap().isNull());
  EXPECT_EQ(edit->sEdit2->text(), "кот");
  EXPECT_EQ(edit->sPanel2->text(), "Результат");
}

TEST_F(EditWindowTest, TypoCorrectedAndStored) {
  Open(1, 1);
  ChooseRow(0);
  edit->sEdit2->setText("кошка");
  QTest::mouseClick(edit->sButton3, Qt::LeftButton);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(store.Bytes(), StoreWith(0, "кошка"));
  // Reloaded from the store through the menu: the row shows the new text as right.
  EXPECT_EQ(Cell(0, 3), "кошка");
  EXPECT_EQ(Cell(0, 4), "Верно");
  EXPECT_EQ(EditRow, 0);
  EXPECT_EQ(edit->sEdit2->text(), "кошка");
  EXPECT_EQ(results.TreeU->topLevelItem(0)->childCount(), 2);
}

TEST_F(EditWindowTest, RefusalsLeaveTheStoreAlone) {
  const std::string before = store.Bytes();
  Open(1, 1);

  // Not accepted by the check.
  ChooseRow(0);
  edit->sEdit2->setText("мурка");
  edit->sButton3Click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "Ответ должен быть верным! Проверьте еще раз!");
  EXPECT_EQ(Boxes()[0].Caption, "Внимание! Ошибка в ответе!");
  EXPECT_EQ(Boxes()[0].Icon, TMsgIcon::Warning);
  EXPECT_EQ(edit->sPanel2->text(), "Неверно");

  // Accepted, but the stored answer has no answer time.
  ChooseRow(2);
  edit->sEdit2->setText("лес");
  edit->sButton3Click();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].Text, "В этом ответе не может быть опечатки!");
  EXPECT_EQ(Boxes()[1].Caption, "Внимание! Вы наверное ошиблись!");
  EXPECT_EQ(edit->sPanel2->text(), "Верно");
  EXPECT_EQ(store.Bytes(), before);

  // A row without an answer: nothing to check, correct or add.
  const std::string file = ReadWholeFile(set1 + "Набор.txt");
  ChooseRow(5);
  EXPECT_EQ(edit->sEdit2->text(), "");
  edit->sEdit2->setText("лес");
  edit->sBitBtn1Click();
  edit->sButton3Click();
  edit->sButton2Click();
  EXPECT_EQ(edit->sPanel2->text(), "Результат");
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(store.Bytes(), before);
  EXPECT_EQ(ReadWholeFile(set1 + "Набор.txt"), file);
}

TEST_F(EditWindowTest, EditorsOwnRulesDecideTheCheck) {
  Open(1, 2);
  ChooseRow(0);                   // item 3, variant "лес"
  edit->sEdit2->setText("Лесы");  // the number rule drops the final vowel
  edit->sBitBtn1Click();
  EXPECT_EQ(edit->sPanel2->text(), "Верно");
  EXPECT_TRUE(EditVerified);
  edit->sEdit2->setText("Лесы ");  // any change resets the verdict
  EXPECT_EQ(edit->sPanel2->text(), "Результат");
  EXPECT_FALSE(EditVerified);

  QTest::mouseClick(edit->RFul, Qt::LeftButton);
  EXPECT_FALSE(edit->ChEnd->isEnabled());
  EXPECT_TRUE(edit->ChEnd->isChecked());
  edit->sBitBtn1Click();  // strict: the ticked but greyed rules do not count
  EXPECT_EQ(edit->sPanel2->text(), "Неверно");

  // The rules stay as set from one showing to the next.
  edit->hide();
  Open(1, 1);
  EXPECT_TRUE(edit->RFul->isChecked());
  EXPECT_FALSE(edit->ChSuff->isEnabled());
}

TEST_F(EditWindowTest, AddedVariantIsAcceptedAndCommasAddSeveral) {
  Open(1, 1);
  ChooseRow(0);
  edit->sEdit2->setText("Мурка, барсик");
  edit->sButton2Click();
  EXPECT_EQ(ReadWholeFile(set1 + "Набор.txt"),
            SetFileBytes(3, {"1.jpg, 2.jpg: кошка, киска, Мурка, барсик",
                             "3.jpg, 4.jpg: дом, домик", "5.jpg, 6.jpg: лес"}));
  // Shown again from the reloaded set; the stored answer itself is unchanged.
  EXPECT_EQ(edit->sEdit2->text(), "кот");
  ASSERT_EQ(edit->sListBox2->count(), 5);
  EXPECT_EQ(edit->sListBox2->item(3)->text(), "барсик");
  EXPECT_EQ(Cell(0, 4), "Неверно");

  edit->sListBox2->setCurrentRow(3);
  edit->sListBox2Click();
  EXPECT_EQ(edit->sEdit2->text(), "барсик");
  edit->sButton3Click();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(store.Bytes(), StoreWith(0, "барсик"));
}

TEST_F(EditWindowTest, ThirtyFirstVariantIsRefusedWithAMessage) {
  std::string full = "кошка";
  for (int v = 2; v <= 30; ++v) full += ", к" + std::to_string(v);
  folder.WriteFile("Картинки/Упражнение1/Набор1/Набор.txt",
                   SetFileBytes(3, SimpleSetLines(3, {full, "дом", "лес"})));
  const std::string before = ReadWholeFile(set1 + "Набор.txt");
  Open(1, 1);
  ChooseRow(0);
  EXPECT_EQ(edit->sListBox2->count(), 30);
  edit->sEdit2->setText("мурка");
  edit->sButton2Click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Caption, "Внимание!");
  EXPECT_NE(Boxes()[0].Text.find("30"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(set1 + "Набор.txt"), before);
}

// An answer file gone when "Добавить к ответам" is pressed: the error is shown where the
// button's signal comes, also from the program's own click, and the window stays.
TEST_F(EditWindowTest, AVariantThatCannotBeAddedIsShownAndTheWindowStays) {
  Open(1, 1);
  ChooseRow(0);
  std::remove((set1 + "Набор.txt").c_str());
  edit->sEdit2->setText("мурка");
  sink.Clear();
  bool escaped = false;
  try {
    edit->sButton2->click();
  } catch (...) {
    escaped = true;
  }
  EXPECT_FALSE(escaped);
  ASSERT_EQ(sink.Shown.size(), 1u);
  EXPECT_NE(sink.Shown[0].Text.find("Набор.txt"), std::string::npos) << sink.Shown[0].Text;
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->sEdit2->text(), "мурка");
}

TEST_F(EditWindowTest, StaysOnItsExerciseAfterACorrectionInAnEarlierOne) {
  Open(1, 2);
  ChooseRow(2);
  edit->sEdit2->setText("дом");
  edit->sButton3Click();
  EXPECT_EQ(store.Bytes(), StoreWith(5, "дом"));
  EXPECT_EQ(SelExercise, 2);  // the results view behind shows the last exercise
  EXPECT_EQ(edit->EditExercise, 1);
  EXPECT_EQ(edit->sLabel8->text(), "1");
  EXPECT_EQ(edit->sListBox1->count(), 2);
  EXPECT_EQ(SelSet, 2);
  EXPECT_EQ(EditRow, 2);
  EXPECT_EQ(Cell(2, 3), "дом");
  EXPECT_EQ(Cell(2, 4), "Верно");
}

// Below the heading: one row per answer of a set of more than 10, else 10 rows.
// The table starts with 10 answer rows, grows to a set of more answers and is never made
// smaller again; the rows a set does not fill are empty and choose nothing.
TEST_F(EditWindowTest, TableGrowsForALargerSetAndNeverShrinks) {
  Open(1, 1);
  EXPECT_EQ(edit->GTabl->rowCount(), 10);
  edit->hide();
  Open(2, 1);
  EXPECT_EQ(edit->GTabl->rowCount(), 12);
  EXPECT_EQ(Cell(11, 0), "12");
  EXPECT_EQ(Cell(11, 5), "икс");
  edit->hide();
  Open(1, 1);
  EXPECT_EQ(edit->GTabl->rowCount(), 12);
  EXPECT_EQ(Cell(3, 0), "");
  EXPECT_EQ(Cell(11, 0), "");
  ChooseRow(11);
  EXPECT_EQ(edit->sEdit2->text(), "");
  EXPECT_EQ(edit->sListBox2->count(), 0);
}

// A row chosen before another set was chosen, or before the window was shown again, is no
// longer on show; the buttons must not act on it (here: set 2's "дым", item 2, would be
// rewritten as "дом" and "домик" appended to item 2's line).
TEST_F(EditWindowTest, ButtonsActOnlyOnTheRowShown) {
  const std::string before = store.Bytes();
  const std::string file1 = ReadWholeFile(set1 + "Набор.txt");
  const std::string file2 = ReadWholeFile(set2 + "Набор.txt");
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"another set chosen",
       [&] {
         Open(1, 1);
         ClickRow(2);
         ClickSet(1);
       }},
      {"shown anew",
       [&] {
         Open(1, 2);
         ClickRow(2);
         edit->hide();
         Open(1, 2);
       }},
  };
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    way();
    EXPECT_EQ(SelSet, 2);
    EXPECT_FALSE(RowHighlighted());
    EXPECT_EQ(edit->sEdit2->text(), "");
    EXPECT_EQ(edit->sListBox2->count(), 0);
    edit->sEdit2->setText("дом");
    QTest::mouseClick(edit->sBitBtn1, Qt::LeftButton);
    EXPECT_EQ(edit->sPanel2->text(), "Результат");
    QTest::mouseClick(edit->sButton3, Qt::LeftButton);
    edit->sEdit2->setText("домик");
    QTest::mouseClick(edit->sButton2, Qt::LeftButton);
    EXPECT_TRUE(store.Bytes() == before) << "a stored answer was rewritten";
    EXPECT_EQ(ReadWholeFile(set1 + "Набор.txt"), file1);
    EXPECT_EQ(ReadWholeFile(set2 + "Набор.txt"), file2);
    EXPECT_EQ(Cell(2, 3), "дым");
    edit->hide();
  }
  // A row chosen afresh is shown with its details and acted on.
  Open(1, 2);
  ClickRow(2);
  EXPECT_TRUE(RowHighlighted());
  EXPECT_EQ(edit->sEdit2->text(), "дым");
  edit->sEdit2->setText("дом");
  QTest::mouseClick(edit->sButton3, Qt::LeftButton);
  EXPECT_EQ(store.Bytes(), StoreWith(5, "дом"));
}

// The keyboard chooses as a click does: in the set list, the table and the variants list.
TEST_F(EditWindowTest, ArrowKeysChooseAsAClickDoes) {
  Open(1, 1);
  QTest::keyClick(edit->sListBox1, Qt::Key_Down);
  EXPECT_EQ(SelSet, 2);
  EXPECT_EQ(edit->sLabel5->text(), "2");
  EXPECT_EQ(Cell(0, 3), "лесс");
  QTest::keyClick(edit->sListBox1, Qt::Key_Up);
  EXPECT_EQ(SelSet, 1);
  EXPECT_EQ(Cell(0, 3), "кот");

  ClickRow(0);
  EXPECT_EQ(edit->sEdit2->text(), "кот");
  QTest::keyClick(edit->GTabl, Qt::Key_Down);
  EXPECT_EQ(EditRow, 1);
  EXPECT_EQ(edit->sEdit2->text(), "дом");
  ASSERT_EQ(edit->sListBox2->count(), 3);  // item 2: дом, домик and the empty end
  EXPECT_FALSE(edit->Image1->pixmap().isNull());
  // Down past the set's answers: an empty row chooses nothing.
  QTest::keyClick(edit->GTabl, Qt::Key_Down);
  QTest::keyClick(edit->GTabl, Qt::Key_Down);
  EXPECT_EQ(edit->sEdit2->text(), "");
  EXPECT_EQ(edit->sListBox2->count(), 0);
  QTest::keyClick(edit->GTabl, Qt::Key_Up);
  EXPECT_EQ(edit->sEdit2->text(), "лис");

  QTest::mouseClick(edit->sListBox2->viewport(), Qt::LeftButton, {},
                    edit->sListBox2->visualItemRect(edit->sListBox2->item(0)).center());
  EXPECT_EQ(edit->sEdit2->text(), "лес");
  QTest::keyClick(edit->sListBox2, Qt::Key_Down);  // the empty end of the variants
  EXPECT_EQ(edit->sEdit2->text(), "");
  QTest::keyClick(edit->sListBox2, Qt::Key_Up);
  EXPECT_EQ(edit->sEdit2->text(), "лес");
}

TEST_F(EditWindowTest, FaultyAnswerFileShowsStoredAnswersOnly) {
  // A first variant of one letter makes the whole file faulty.
  folder.WriteFile("Картинки/Упражнение1/Набор2/Набор.txt",
                   SetFileBytes(3, SimpleSetLines(3, {"к", "дом", "лес"})));
  Open(1, 2);
  EXPECT_FALSE(EditSetLoaded);
  EXPECT_FALSE(sink.Shown.empty());  // LoadSet's own message
  EXPECT_EQ(Cell(0, 3), "лесс");
  EXPECT_EQ(Cell(0, 5), "");
  ChooseRow(0);
  EXPECT_EQ(edit->sListBox2->count(), 0);
  edit->sEdit2->setText("лес");
  edit->sBitBtn1Click();
  EXPECT_EQ(edit->sPanel2->text(), "Неверно");
}

TEST_F(EditWindowTest, MissingAnswerFileEndsTheClickWithAnEmptyTable) {
  std::remove((set2 + "Набор.txt").c_str());
  Open(1, 1);
  edit->show();
  // Through a real click: the default handler shows the error and the window stays.
  QTest::mouseClick(edit->sListBox1->viewport(), Qt::LeftButton, {},
                    edit->sListBox1->visualItemRect(edit->sListBox1->item(1)).center());
  ASSERT_GE(sink.Shown.size(), 2u);
  EXPECT_NE(sink.Shown.back().Text.find("Набор.txt"), std::string::npos) << sink.Shown.back().Text;
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(Cell(0, 3), "");
  ChooseRow(0);  // nothing of the set is on show, so the row chooses nothing
  EXPECT_EQ(edit->sEdit2->text(), "");
  EXPECT_EQ(edit->sListBox2->count(), 0);
}

TEST_F(EditWindowTest, NoCompleteSetAndNoEntrySelSetShowNothing) {
  state.CurrentUser.ExerciseCount = 3;
  state.ExerciseHeaders.push_back(MakeHeader(0));  // a damaged header
  state.ExerciseAnswers.push_back({MakeAnswer(1, "кот", false)});
  Open(3, 1);
  EXPECT_EQ(edit->sListBox1->count(), 0);
  EXPECT_EQ(Cell(0, 0), "");
  edit->hide();
  Open(1, 5);
  EXPECT_EQ(edit->sListBox1->count(), 2);
  EXPECT_EQ(edit->sListBox1->currentRow(), -1);
  EXPECT_EQ(Cell(0, 0), "");
}

TEST_F(EditWindowTest, PasswordProtectionAsksForTheAdministratorsPassword) {
  admin.CPasword->setChecked(true);
  admin.EAPas->setText("секрет");
  admin.ChEdit->setChecked(true);
  results.FillTree();
  results.TreeU->setCurrentItem(results.TreeU->topLevelItem(0));
  results.TreeUClick();

  auto answer = [](const QString& typed) {
    QTimer::singleShot(0, [typed] {
      QWidget* ask = QApplication::activeModalWidget();
      ASSERT_NE(ask, nullptr);
      ASSERT_EQ(ask->objectName(), "AdministratorPassword");
      ask->findChild<QLineEdit*>("Password")->setText(typed);
      QTest::keyClick(ask, Qt::Key_Return);
    });
  };
  answer("не тот");
  results.N2Click();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "Вспоминайте пароль! Или обратитесь к администратору!");
  EXPECT_EQ(Boxes()[0].Caption, "Внимание!");
  EXPECT_EQ(Boxes()[0].Icon, TMsgIcon::Warning);
  EXPECT_EQ(edit->EditExercise, 0);  // the editor never showed

  answer("секрет");
  bool opened = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (edit->isVisible()) {
      opened = true;
      edit->reject();
    }
  });
  closer.start(10);
  results.N2Click();
  EXPECT_TRUE(opened);
  EXPECT_EQ(edit->EditExercise, 1);  // opened on the user node: exercise 1, set 1
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(EditWindowTest, PasswordPromptSpeaksRussianAndCancelAsksNothingMore) {
  QStringList buttons;
  QTimer::singleShot(0, [&buttons] {
    QWidget* ask = QApplication::activeModalWidget();
    ASSERT_NE(ask, nullptr);
    QPushButton* cancel = nullptr;
    for (QPushButton* b : ask->findChildren<QPushButton*>()) {
      buttons << b->text().remove('&');  // mnemonics aside
      if (buttons.back() == "Отмена") cancel = b;
    }
    if (cancel)
      cancel->click();
    else
      static_cast<QDialog*>(ask)->reject();  // never leave the test hanging
  });
  EXPECT_FALSE(AskAdministratorPassword(nullptr, "секрет"));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"OK", "Отмена"}));
  EXPECT_TRUE(Boxes().empty());
}

// The prompt shows the password as the main window's password box does: "*" for every
// character typed, under every look.
TEST_F(EditWindowTest, PasswordPromptShowsAStarForEveryCharacter) {
  TPlainLookAtEnd plain;
  for (const char* look : kLooks) {
    SCOPED_TRACE(look);
    ASSERT_TRUE(ApplyLook(look));
    QString shown;
    QTimer::singleShot(0, [&] {
      QWidget* ask = QApplication::activeModalWidget();
      ASSERT_NE(ask, nullptr);
      auto* box = ask->findChild<QLineEdit*>("Password");
      ASSERT_NE(box, nullptr);
      box->setText("секрет");
      shown = box->displayText();
      static_cast<QDialog*>(ask)->reject();
    });
    EXPECT_FALSE(AskAdministratorPassword(nullptr, "секрет"));
    EXPECT_EQ(shown, "******");
  }
}

// The prompt is at least as wide as its caption under every look, so that the title bar
// shows "Пароль администратора" whole.
TEST_F(EditWindowTest, PasswordPromptIsAsWideAsItsCaption) {
  TPlainLookAtEnd plain;
  for (const char* look : kLooks) {
    SCOPED_TRACE(look);
    ASSERT_TRUE(ApplyLook(look));
    int width = 0;
    QString caption;
    QTimer::singleShot(0, [&] {
      QWidget* ask = QApplication::activeModalWidget();
      ASSERT_NE(ask, nullptr);
      width = ask->width();
      caption = ask->windowTitle();
      static_cast<QDialog*>(ask)->reject();
    });
    EXPECT_FALSE(AskAdministratorPassword(nullptr, "секрет"));
    EXPECT_EQ(caption, "Пароль администратора");
    EXPECT_GE(width, CaptionTextWidth(caption));
  }
}

// "Открыть файл с ответами для набора" hands the set's answer file to the desktop; where the
// desktop has no program for it (as here, with no desktop at all), the person is told which
// file could not be opened, and why.
TEST_F(EditWindowTest, OpeningTheAnswerFileHandsItToTheDesktopOrSaysWhyNot) {
  Open(1, 2);
  const std::string file = set2 + "Набор.txt";
  {
    TOpenedUrls desktop;
    QTest::mouseClick(edit->sButton1, Qt::LeftButton);
    EXPECT_EQ(desktop.Opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(file))});
    EXPECT_TRUE(sink.Shown.empty());
  }
  QTest::mouseClick(edit->sButton1, Qt::LeftButton);
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Не удалось открыть файл " + file +
                                                   ": не найдена программа, которая открывает "
                                                   "такие файлы"});
  sink.Clear();
  std::filesystem::remove(file);
  QTest::mouseClick(edit->sButton1, Qt::LeftButton);
  EXPECT_EQ(sink.Texts(),
            std::vector<std::string>{"Не удалось открыть файл " + file + ": файл не найден"});
  EXPECT_TRUE(edit->isVisible());
}

}  // namespace
