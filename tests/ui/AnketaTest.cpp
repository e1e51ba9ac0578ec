// The questionnaire against a real main window and store in a temporary program folder:
// new users with and without the questionnaire, the refusals of "Дальше", the age remarks
// and key filter, editing with a rename, and the failures that must leave everything as it
// was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/MainWindow.h"
#include "fixtures/Typing.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/AnketaVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

const std::string kAttention = "Внимание!";
const std::string kWish = "Пожелание";

// Picks an entry as the person does from the drop-down.
void Pick(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

class AnketaTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    TFixtureBlock block{MakeHeader(2), {MakeAnswer(1, "кот", true), MakeAnswer(2, "", false)}};
    temp.WriteFile("Users.dat",
                   BuildUsersDat({{QuestionedUser("Анна", "пароль", 30), {block, block}},
                                  {MakeUser("Борис", "1"), {}}}));
    Start();
    form = std::make_unique<TFAnketa>(state);
    FAnketa = form.get();
    TFAnketa::EditMode = false;
  }
  void TearDown() override {
    FAnketa = nullptr;
    TFAnketa::EditMode = false;
    form.reset();
    TMainWindowFixture::TearDown();
  }

  void Questionnaire(bool on) { FmAdmin->CAnketa->setChecked(on); }
  std::vector<std::string> ListTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < List()->count(); ++i)
      texts.push_back(List()->item(i)->text().toStdString());
    return texts;
  }
  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    state.UserFile->GetUserNames(names);
    return names;
  }
  TUserRecord Stored(const std::string& name) {
    TUserRecord u;
    state.UserFile->ReadUser(name, u);
    return u;
  }
  // Selects a user's entry as the main window does before "Изменить".
  void SelectForEdit(const std::string& name) {
    for (int i = 2; i < List()->count(); ++i)
      if (List()->item(i)->text().toStdString() == name) List()->setCurrentRow(i);
    state.UserFile->ReadUser(name, state.CurrentUser);
    TFAnketa::EditMode = true;
  }
  void FillAll() {
    form->EAge->setText("30");
    for (QComboBox* box :
         {form->CEdic, form->CSmog, form->CSpirt, form->CSport, form->CTest, form->CBobo})
      Pick(box, 1);
  }
  void ClickNext() { QTest::mouseClick(form->BitBtn1, Qt::LeftButton); }

  std::unique_ptr<TFAnketa> form;
};

TEST_F(AnketaTest, NewUserWithoutQuestionnaireStartsFromAnEmptyRecord) {
  Questionnaire(false);
  // The user read last carries answers; the new user must not inherit them.
  state.UserFile->ReadUser("Анна", state.CurrentUser);
  form->show();
  EXPECT_EQ(form->height(), 168);
  EXPECT_FALSE(form->PanelAnketa->isVisible());
  EXPECT_EQ(form->windowTitle(), "Новый пользователь");
  EXPECT_TRUE(form->EditName->text().isEmpty());

  form->EditName->setText("Вера");
  ClickNext();

  EXPECT_TRUE(sink.Shown.empty()) << sink.Texts()[0];
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Анна", "Борис", "Вера"}));
  EXPECT_EQ(ListTexts().back(), "Вера");
  EXPECT_EQ(List()->count(), 5);
  const TUserRecord vera = Stored("Вера");
  EXPECT_EQ(vera.Password, "");
  EXPECT_EQ(vera.Age, 0);
  EXPECT_EQ(vera.ExerciseCount, 0);
  EXPECT_EQ(vera.Education, "");
  EXPECT_EQ(vera.BrainDisease, "");
  EXPECT_EQ(state.CurrentUserName, "Вера");
  EXPECT_EQ(state.CurrentUser.Name, "Вера");
  // Anna's blocks are untouched behind her record.
  EXPECT_EQ(Stored("Анна").ExerciseCount, 2);
}

// On a store cut inside its last user's blocks, a new user goes in front of that user, where
// the store can find it: the list shows it there at once, as every later start lists it.
TEST_F(AnketaTest, NewUserOnADamagedStoreIsListedInTheStoresOrderAtOnce) {
  TFixtureBlock block{MakeHeader(2), {MakeAnswer(1, "кот", true), MakeAnswer(2, "", false)}};
  const std::string whole =
      BuildUsersDat({{MakeUser("Анна"), {block}}, {MakeUser("Борис"), {block}}});
  main.reset();
  temp.WriteFile("Users.dat", whole.substr(0, whole.size() - 50));  // Борис's last answer cut
  Start();
  Questionnaire(false);
  sink.Clear();
  form->show();
  form->EditName->setText("Вера");
  ClickNext();
  EXPECT_TRUE(sink.Shown.empty()) << sink.Texts()[0];
  const std::vector<std::string> expected{"<Новый пользователь>", "Администратор", "Анна", "Вера",
                                          "Борис"};
  EXPECT_EQ(ListTexts(), expected);
  EXPECT_EQ(List()->currentRow(), 0);  // the selection stays where it was

  main.reset();
  Start();
  EXPECT_EQ(ListTexts(), expected);
}

TEST_F(AnketaTest, NewUserWithQuestionnaireStoresTheAnswersCut) {
  Questionnaire(true);
  form->show();
  EXPECT_EQ(form->height(), 411);
  EXPECT_TRUE(form->PanelAnketa->isVisible());
  EXPECT_TRUE(form->EProf->text().isEmpty());

  form->EditName->setText(QString(35, QChar(u'Ж')));
  form->EditPasword->setText("123456789012345678901234");
  FillAll();
  Pick(form->CEdic, 3);
  form->EProf->setText(QString(40, QChar(u'п')));
  ClickNext();

  ASSERT_EQ(form->result(), QDialog::Accepted) << (sink.Shown.empty() ? "" : sink.Texts()[0]);
  const std::string name(QString(30, QChar(u'Ж')).toStdString());
  EXPECT_EQ(state.CurrentUserName, name);
  const TUserRecord u = Stored(name);
  EXPECT_EQ(u.Password, "12345678901234567890");
  EXPECT_EQ(u.Age, 30);
  EXPECT_EQ(u.Education, "Высшее");
  EXPECT_EQ(u.Profession, QString(30, QChar(u'п')).toStdString());
  EXPECT_EQ(u.Smoking, "Редко");
  EXPECT_EQ(u.Alcohol, "По праздникам");
  EXPECT_EQ(u.Sport, "Редко");
  EXPECT_EQ(u.TrainedBefore, "Нет");
  EXPECT_EQ(u.BrainDisease, "Да");
  EXPECT_EQ(ListTexts().back(), name);
}

// The form's title bar is its own, showing the caption and no buttons, since window managers
// differ in the buttons they draw; so its outer height is the form's own, 168 without the
// questionnaire and 411 with it, with every control inside. The bar moves the form.
TEST_F(AnketaTest, TitleBarWithoutButtonsAndOuterHeights) {
  for (bool questionnaire : {false, true}) {
    SCOPED_TRACE(questionnaire ? "with the questionnaire" : "without");
    Questionnaire(questionnaire);
    TFAnketa::EditMode = questionnaire;
    if (questionnaire) SelectForEdit("Анна");
    form->show();
    EXPECT_EQ(form->frameGeometry().height(), questionnaire ? 411 : 168);
    EXPECT_EQ(form->frameGeometry().size(), form->size());
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* caption = form->findChild<QLabel*>("Caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), questionnaire ? "Внесите изменения" : "Новый пользователь");
    EXPECT_EQ(caption->text(), form->windowTitle());
    EXPECT_LE(caption->y(), 1);
    EXPECT_GE(caption->width(), form->width() - 2);
    for (QWidget* child : form->findChildren<QWidget*>()) {
      if (!child->isVisible()) continue;
      const QRect place(child->mapTo(form.get(), QPoint(0, 0)), child->size());
      EXPECT_TRUE(form->rect().contains(place)) << child->metaObject()->className();
      if (qobject_cast<QAbstractButton*>(child)) {
        EXPECT_GE(place.top(), caption->geometry().bottom()) << "a button in the title bar";
      }
    }
    // Dragging the bar moves the form (here by hand: no window manager moves it offscreen).
    const QPoint start = form->pos();
    const QPoint grip(40, caption->height() / 2);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, caption->mapToGlobal(at), Qt::LeftButton, buttons, {});
      QApplication::sendEvent(caption, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(30, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(30, 20), Qt::NoButton);
    EXPECT_EQ(form->pos(), start + QPoint(30, 20));
    form->reject();
  }
}

TEST_F(AnketaTest, RefusalsComeInOrderAndChangeNothing) {
  struct TCase {
    const char* Why;
    bool Questionnaire;
    QString Name;
    int Picked;  // the first this many of the six lists get an entry picked; -1: all, one typed
                 // over
    const char* Message;
  };
  const TCase cases[] = {
      {"empty name first, before the questionnaire", true, "", 6, "Введите Ваше имя!"},
      {"taken name", false, "Борис", 0, "Пользователь с таким именем уже есть!"},
      {"taken name before the questionnaire", true, "Анна", 0,
       "Пользователь с таким именем уже есть!"},
      {"nothing picked", true, "Галя", 0, "Заполните анкету"},
      {"the last list not picked", true, "Галя", 5, "Заполните анкету"},
      {"a picked entry typed over", true, "Галя", -1, "Заполните анкету"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    sink.Clear();
    Questionnaire(c.Questionnaire);
    form->show();
    const std::string before = state.UserFile->Bytes();
    const auto listBefore = ListTexts();
    form->EditName->setText(c.Name);
    form->EAge->setText("40");
    QComboBox* lists[] = {form->CEdic,  form->CSmog, form->CSpirt,
                          form->CSport, form->CTest, form->CBobo};
    for (int i = 0; i < std::abs(c.Picked); ++i) Pick(lists[i], 0);
    if (c.Picked < 0) {
      // All six picked, then a letter typed after the last answer.
      for (QComboBox* box : lists) Pick(box, 0);
      form->CBobo->lineEdit()->setFocus();
      form->CBobo->lineEdit()->end(false);
      QTest::sendKeyEvent(QTest::Click, form->CBobo->lineEdit(), Qt::Key(u'Т'), QString(u'т'),
                          Qt::NoModifier);
      EXPECT_EQ(form->CBobo->currentText(), "Нетт");
    }
    ClickNext();
    ASSERT_EQ(sink.Shown.size(), 1u);
    EXPECT_EQ(sink.Shown[0].Text, c.Message);
    EXPECT_EQ(sink.Shown[0].Caption, kAttention);
    EXPECT_EQ(sink.Shown[0].Icon, TMsgIcon::Warning);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(state.UserFile->Bytes(), before);
    EXPECT_EQ(ListTexts(), listBefore);
    form->hide();
  }
}

TEST_F(AnketaTest, NameComparisonUsesTheStoredThirtyCharactersExactly) {
  Questionnaire(false);
  struct TCase {
    QString Name;
    bool Taken;
  };
  // A stored name of exactly 30 characters to compare cut names against.
  const QString thirty = QString(30, QChar(u'Щ'));
  List()->addItem(thirty);
  state.UserFile->AddUser(MakeUser(thirty.toStdString()));
  const TCase cases[] = {
      {thirty + "лишнее", true},  // cut to 30, equals a stored name
      {"анна", false},            // letter case counts
      {"Администратор", false},   // the fixed entries are not users
      {"<Новый пользователь>", false},
      {"   ", false},  // blanks only is a name
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    sink.Clear();
    form->show();
    const int before = List()->count();
    form->EditName->setText(c.Name);
    ClickNext();
    if (c.Taken) {
      ASSERT_EQ(sink.Texts(), std::vector<std::string>{"Пользователь с таким именем уже есть!"});
      EXPECT_EQ(List()->count(), before);
      form->hide();
    } else {
      EXPECT_TRUE(sink.Shown.empty());
      EXPECT_EQ(form->result(), QDialog::Accepted);
      EXPECT_EQ(List()->count(), before + 1);
      EXPECT_EQ(StoredNames().back(), c.Name.toStdString());
    }
  }
}

TEST_F(AnketaTest, ListEntryIsTheNameAsStoredForCharactersOutsideTheCodePage) {
  Questionnaire(false);
  form->show();
  form->EditName->setText(QString::fromUtf8("Кот \u2603"));  // a snowman has no cp1251 code
  ClickNext();
  ASSERT_EQ(form->result(), QDialog::Accepted);
  // The entry must find the record, now and after the store is written and read again.
  const std::string entry = List()->item(List()->count() - 1)->text().toStdString();
  EXPECT_EQ(entry, "Кот ?");
  EXPECT_EQ(state.CurrentUserName, entry);
  state.UserFile->LoadFromBytes(state.UserFile->Bytes());
  EXPECT_EQ(Stored(entry).Name, entry);
}

TEST_F(AnketaTest, AgeRemarksWhenTheEducationChanges) {
  Questionnaire(true);
  struct TCase {
    QString Age;
    const char* Remark;  // null: the choice stands
  };
  const TCase cases[] = {
      {"", "А сколько Вам лет?"},
      {"6", "Малыш, тебе еще рано этим заниматься!"},
      {"-3", "Малыш, тебе еще рано этим заниматься!"},
      {"7", nullptr},
      {"80", nullptr},
      {"81", "Дедушка, Вам лучше заняться чем нибудь другим!"},
      {"+81", "Дедушка, Вам лучше заняться чем нибудь другим!"},
      {"$5", "Малыш, тебе еще рано этим заниматься!"},  // hexadecimal, as StrToInt reads it
      {"$1E", nullptr},
  };
  form->show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Age.toStdString());
    sink.Clear();
    form->EAge->setText(c.Age);
    Pick(form->CEdic, 2);
    if (c.Remark) {
      ASSERT_EQ(sink.Shown.size(), 1u);
      EXPECT_EQ(sink.Shown[0].Text, c.Remark);
      EXPECT_EQ(sink.Shown[0].Caption, kWish);
      EXPECT_EQ(sink.Shown[0].Icon, TMsgIcon::Information);
      EXPECT_EQ(form->CEdic->currentIndex(), -1);
      EXPECT_EQ(form->CEdic->currentText(), "");
    } else {
      EXPECT_TRUE(sink.Shown.empty());
      EXPECT_EQ(form->CEdic->currentText(), "Среднетехническое");
      EXPECT_EQ(form->CEdic->currentIndex(), 2);
    }
  }

  // Typing into the education counts as a change too.
  sink.Clear();
  form->EAge->setText("90");
  form->CEdic->setFocus();
  QTest::sendKeyEvent(QTest::Click, form->CEdic->lineEdit(), Qt::Key(u'В'), QString(u'В'),
                      Qt::NoModifier);
  EXPECT_EQ(sink.Texts(),
            std::vector<std::string>{"Дедушка, Вам лучше заняться чем нибудь другим!"});
  EXPECT_EQ(form->CEdic->currentText(), "");

  // Changing the age afterwards is not judged again.
  sink.Clear();
  form->EAge->setText("30");
  Pick(form->CEdic, 1);
  form->EAge->setText("200");
  EXPECT_TRUE(sink.Shown.empty());
  EXPECT_EQ(form->CEdic->currentText(), "Среднее");
}

TEST_F(AnketaTest, ListsShowTheirFirstEntryWhole) {
  Questionnaire(true);
  form->show();
  for (QComboBox* box :
       {form->CEdic, form->CSmog, form->CSpirt, form->CSport, form->CTest, form->CBobo}) {
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect first = list->visualRect(list->model()->index(0, 0));
    // A line of text with room above and below for the entry's frame.
    EXPECT_GE(first.height(), list->fontMetrics().height() + 4) << box->itemText(0).toStdString();
    EXPECT_GE(first.top(), 0);
    box->hidePopup();
  }
}

TEST_F(AnketaTest, AgeBoxTakesDigitsAndSignsOnly) {
  Questionnaire(true);
  form->show();
  form->EAge->setFocus();
  TypeText(form->EAge, QString::fromStdString("1a Я2-+.Z"));
  EXPECT_EQ(form->EAge->text(), "12-+.");
  QTest::keyClick(form->EAge, Qt::Key_Backspace);
  EXPECT_EQ(form->EAge->text(), "12-+");
}

// Delete is no character (on X11 its key event carries the text "\x7f"): it edits the age
// box as in any other box.
TEST_F(AnketaTest, DeleteEditsTheAgeBox) {
  Questionnaire(true);
  form->show();
  form->EAge->setFocus();
  const struct {
    const char* text;
    int cursor;
    const char* expected;
  } cases[] = {
      {"123", 1, "13"},  // the digit after the cursor goes
      {"45", 0, "5"},
      {"45", 2, "45"},  // nothing after the cursor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + std::string(" at ") + std::to_string(c.cursor));
    form->EAge->setText(c.text);
    form->EAge->setCursorPosition(c.cursor);
    QTest::sendKeyEvent(QTest::Click, form->EAge, Qt::Key_Delete, QString(QChar(0x7F)),
                        Qt::NoModifier);
    EXPECT_EQ(form->EAge->text().toStdString(), c.expected);
  }
}

TEST_F(AnketaTest, AgeThatIsNotANumberReachesTheDefaultHandler) {
  Questionnaire(true);
  form->show();

  // In the education's remark: the error is shown, the choice stays.
  form->EAge->setText("4-");
  Pick(form->CEdic, 3);
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"'4-' is not a valid integer value"});
  EXPECT_EQ(form->CEdic->currentIndex(), 3);

  // In the save: nothing is stored, the current user and the list keep their state.
  sink.Clear();
  state.UserFile->ReadUser("Борис", state.CurrentUser);
  state.CurrentUserName = "Борис";
  const std::string before = state.UserFile->Bytes();
  const auto listBefore = ListTexts();
  form->EditName->setText("Дима");
  form->EditPasword->setText("секрет");
  FillAll();
  form->EAge->setText("");
  ClickNext();
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"'' is not a valid integer value"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(state.UserFile->Bytes(), before);
  EXPECT_EQ(ListTexts(), listBefore);
  EXPECT_EQ(state.CurrentUserName, "Борис");
  EXPECT_EQ(state.CurrentUser.Name, "Борис");
  EXPECT_EQ(state.CurrentUser.Password, "1");
}

TEST_F(AnketaTest, EditShowsTheStoredAnswersUnpickedAndRenamesInPlace) {
  Questionnaire(true);
  SelectForEdit("Анна");
  const int row = List()->currentRow();
  form->show();
  EXPECT_EQ(form->windowTitle(), "Внесите изменения");
  EXPECT_EQ(OldName, "Анна");
  EXPECT_EQ(form->EditName->text(), "Анна");
  EXPECT_EQ(form->EditPasword->text(), "пароль");
  EXPECT_EQ(form->EAge->text(), "30");
  EXPECT_EQ(form->CEdic->currentText(), "Высшее");
  EXPECT_EQ(form->CEdic->currentIndex(), -1);
  EXPECT_EQ(form->EProf->text(), "Инженер");
  EXPECT_EQ(form->CSpirt->currentText(), "Редко");
  EXPECT_EQ(form->CSpirt->currentIndex(), -1);

  // Shown answers are not picked answers.
  ClickNext();
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Заполните анкету"});

  // Renaming to another user's name is refused.
  sink.Clear();
  FillAll();
  form->EditName->setText("Борис");
  ClickNext();
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Пользователь с таким именем уже есть!"});
  EXPECT_TRUE(TFAnketa::EditMode);

  // A free name renames the record and its list entry in place; the results stay with it.
  sink.Clear();
  form->EditName->setText("Алла");
  form->EAge->setText("31");
  ClickNext();
  ASSERT_EQ(form->result(), QDialog::Accepted) << (sink.Shown.empty() ? "" : sink.Texts()[0]);
  EXPECT_FALSE(TFAnketa::EditMode);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Алла", "Борис"}));
  EXPECT_EQ(List()->item(row)->text(), "Алла");
  EXPECT_EQ(List()->count(), 4);
  const TUserRecord alla = Stored("Алла");
  EXPECT_EQ(alla.ExerciseCount, 2);
  EXPECT_EQ(alla.Age, 31);
  LoadUserResults(state);
  ASSERT_EQ(state.ExerciseHeaders.size(), 2u);
  EXPECT_EQ(state.ExerciseHeaders[1].AnswerCount, 2);
  EXPECT_EQ(state.CurrentUserName, "Алла");
}

TEST_F(AnketaTest, EditKeepingTheNameWithoutQuestionnaireKeepsTheAnswers) {
  Questionnaire(false);
  SelectForEdit("Анна");
  form->show();
  EXPECT_EQ(form->height(), 168);
  form->EditPasword->setText("новый");
  ClickNext();
  ASSERT_EQ(form->result(), QDialog::Accepted) << (sink.Shown.empty() ? "" : sink.Texts()[0]);
  const TUserRecord anna = Stored("Анна");
  EXPECT_EQ(anna.Password, "новый");
  EXPECT_EQ(anna.Age, 30);
  EXPECT_EQ(anna.Education, "Высшее");
  EXPECT_EQ(anna.ExerciseCount, 2);
  EXPECT_EQ(ListTexts(),
            (std::vector<std::string>{"<Новый пользователь>", "Администратор", "Анна", "Борис"}));
}

TEST_F(AnketaTest, EditOfAUserMissingFromTheStoreChangesNothing) {
  Questionnaire(false);
  SelectForEdit("Борис");
  state.CurrentUser.Name = "Призрак";  // the record is gone from the store
  form->show();
  const std::string before = state.UserFile->Bytes();
  form->EditName->setText("Новое имя");
  ClickNext();
  EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Пользователь в файле не найден!"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(state.UserFile->Bytes(), before);
  EXPECT_EQ(List()->currentItem()->text(), "Борис");
  EXPECT_EQ(state.CurrentUser.Name, "Призрак");
}

TEST_F(AnketaTest, ModalResultOkAfterSaveAndCancelOnEsc) {
  Questionnaire(false);
  QTimer::singleShot(0, form.get(), [this] {
    form->EditName->setText("Жанна");
    ClickNext();
  });
  EXPECT_EQ(form->exec(), QDialog::Accepted);

  const std::string before = state.UserFile->Bytes();
  QTimer::singleShot(0, form.get(), [this] {
    form->EditName->setText("Зоя");
    QTest::keyClick(form.get(), Qt::Key_Escape);
  });
  EXPECT_EQ(form->exec(), QDialog::Rejected);
  EXPECT_EQ(state.UserFile->Bytes(), before);
  EXPECT_EQ(state.CurrentUserName, "Жанна");

  // Enter in the name box is "Дальше".
  QTimer::singleShot(0, form.get(), [this] {
    form->EditName->setText("Зоя");
    QTest::keyClick(form->EditName, Qt::Key_Return);
  });
  EXPECT_EQ(form->exec(), QDialog::Accepted);
  EXPECT_EQ(state.CurrentUserName, "Зоя");
}

TEST_F(AnketaTest, NewUserFromTheListReachesTheMenuAtOnce) {
  Questionnaire(false);
  List()->setCurrentRow(0);
  QTimer::singleShot(0, form.get(), [this] {
    form->EditName->setText("Юля");
    ClickNext();
  });
  main->ListNamesDblClick();
  EXPECT_TRUE(FmMenu->isVisibleTo(main.get()));
  EXPECT_EQ(FmMenu->LName->text(), "Юля");
  EXPECT_EQ(state.CurrentUser.Name, "Юля");
  EXPECT_EQ(ListTexts().back(), "Юля");
}

}  // namespace
