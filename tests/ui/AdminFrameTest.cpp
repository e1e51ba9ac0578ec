// The administrator frame: loading Config.ini (defaults, ranges, malformed values, the radio
// buttons), OK writing the 16 keys, Отмена, the track bar and spin edit pairs, the users
// grid, the background list and picture, the skins and the set editor's button.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "fixtures/Looks.h"
#include "fixtures/MainWindow.h"
#include "fixtures/SetFixture.h"
#include "fixtures/Texts.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Skins.h"
#include "trainer/data/VarVL.h"
#include "trainer/data/WordVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/MainVL.h"

namespace {

class AdminFrameTest : public TMainWindowFixture {
protected:
  void TearDown() override {
    TMainWindowFixture::TearDown();
    ApplyLook(QString());
  }
  void WriteConfig(const std::vector<std::string>& lines) {
    temp.WriteFile("Config.ini", IniBytes(lines));
  }
  std::string Config() { return Cp1251ToUtf8(ReadWholeFile(temp / "Config.ini")); }
};

TEST_F(AdminFrameTest, WithoutConfigEveryControlShowsItsDefault) {
  Start();
  TFmAdmin& a = *FmAdmin;
  EXPECT_FALSE(a.CAnketa->isChecked());
  EXPECT_TRUE(a.CPasword->isChecked());
  EXPECT_TRUE(a.ChAbout->isChecked());
  EXPECT_FALSE(a.ChClick->isChecked());
  EXPECT_EQ(a.Track->value(), 10);
  EXPECT_EQ(a.CBFon->currentText(), "");
  EXPECT_EQ(a.EAPas->text(), "580");
  EXPECT_EQ(a.CBScin->currentText(), "");
  EXPECT_FALSE(a.RFul->isChecked());
  EXPECT_TRUE(a.ROrfo->isChecked());
  EXPECT_FALSE(a.ChEnd->isChecked());
  EXPECT_FALSE(a.ChSuff->isChecked());
  EXPECT_TRUE(a.ChPril->isChecked());
  EXPECT_TRUE(a.ChEnd->isEnabled());
  EXPECT_EQ(a.TMax->value(), 10);
  EXPECT_EQ(a.TMin->value(), 10);
  EXPECT_EQ(a.EStart->value(), 10);
  EXPECT_EQ(a.EStep->value(), 10);
  EXPECT_FALSE(a.ChInfo->isChecked());
  EXPECT_FALSE(a.ChInfo->isEnabled());
  EXPECT_FALSE(a.ChEdit->isChecked());
  EXPECT_FALSE(a.BEdit->isEnabled());
  EXPECT_EQ(a.Track->maximum(), 15);
  EXPECT_EQ(a.TMax->maximum(), 20);
  EXPECT_EQ(a.EStep->maximum(), 20);
  EXPECT_TRUE(sink.Shown.empty());
}

TEST_F(AdminFrameTest, FirstOkCreatesConfigWithTheSixteenKeysInOrder) {
  Start();
  FmAdmin->show();
  QTest::mouseClick(FmAdmin->sBitBtn2, Qt::LeftButton);
  EXPECT_TRUE(FmAdmin->isHidden());
  EXPECT_EQ(ReadWholeFile(temp / "Config.ini"),
            IniBytes({"[Меню]", "Анкета=0", "Пароль=1", "Заставка=1", "Закрытие=0", "Появление=10",
                      "Фон=", "Скин=BlueIce", "[Тест памяти]", "Сравнение=0", "Морфология=1",
                      "Число_М/Е=0", "Суффиксы=0", "Прилагательные=1", "Время начала=10",
                      "Время Шаг=10", "Индикация=0", "Редактирование=0"}));
}

TEST_F(AdminFrameTest, OutOfRangeAndMalformedValuesLoadAsClampedOrDefaultAndOkWritesThemBack) {
  WriteConfig({"[меню]", "Анкета=2", "Пароль=yes", "Заставка=0x0", "Закрытие=$1", "Появление=40",
               "Набор= тайна ", "Лишний=оставить", "[Тест памяти]", "Время начала=-3",
               "Время Шаг=0x0C", "Индикация=1", "Редактирование=1", "Суффиксы=abc",
               "Прилагательные=0"});
  Start();
  TFmAdmin& a = *FmAdmin;
  EXPECT_TRUE(a.CAnketa->isChecked());
  EXPECT_TRUE(a.CPasword->isChecked());  // "yes" is no number: the default
  EXPECT_FALSE(a.ChAbout->isChecked());
  EXPECT_TRUE(a.ChClick->isChecked());
  EXPECT_EQ(a.Track->value(), 15);
  EXPECT_EQ(a.EAPas->text(), "тайна");
  EXPECT_EQ(a.TMax->value(), 0);
  EXPECT_EQ(a.EStart->value(), 0);
  EXPECT_EQ(a.TMin->value(), 12);
  EXPECT_EQ(a.EStep->value(), 12);
  EXPECT_TRUE(a.ChInfo->isChecked());
  EXPECT_TRUE(a.ChEdit->isChecked());
  EXPECT_FALSE(a.ChSuff->isChecked());
  EXPECT_FALSE(a.ChPril->isChecked());
  EXPECT_TRUE(sink.Shown.empty());

  a.sBitBtn2Click();
  // Existing keys rewritten in place, new keys appended to their section, "Набор" untouched.
  EXPECT_EQ(Config(),
            "[меню]\r\nАнкета=1\r\nПароль=1\r\nЗаставка=0\r\nЗакрытие=1\r\nПоявление=15\r\n"
            "Набор= тайна \r\nЛишний=оставить\r\nФон=\r\nСкин=BlueIce\r\n"
            "[Тест памяти]\r\nВремя начала=0\r\nВремя Шаг=12\r\nИндикация=1\r\n"
            "Редактирование=1\r\nСуффиксы=0\r\nПрилагательные=0\r\nСравнение=0\r\n"
            "Морфология=1\r\nЧисло_М/Е=0\r\n");
}

// What OK writes, byte for byte, over the files an administrator may have: keys of its own
// and of others, comments, blank lines, names in another letter case, LF line ends and a
// last line without an end. Existing keys change in place (under the program's spelling),
// new ones go after the last line of their section that is not blank.
TEST_F(AdminFrameTest, OkWritesConfigByteForByteOverWhatIsThere) {
  struct TCase {
    const char* Name;
    std::string Before;  // cp1251 bytes as UTF-8
    std::string After;
  };
  const TCase cases[] = {
      {"comments, other keys and sections, no end on the last line",
       "; Видолик: настройки\r\n[Меню]\r\nНабор=1234\r\n; фон меню\r\n Анкета = 1 \r\n"
       "Фон=старый.jpg\r\n\r\n[Чужое]\r\nФон=чужой.jpg\r\nx=1\r\n\r\n[Тест памяти]\r\n"
       "Время начала=5\r\n; конец",
       "; Видолик: настройки\r\n[Меню]\r\nНабор=1234\r\n; фон меню\r\nАнкета=1\r\n"
       "Фон=\r\nПароль=1\r\nЗаставка=1\r\nЗакрытие=0\r\nПоявление=10\r\n"
       "Скин=BlueIce\r\n\r\n[Чужое]\r\nФон=чужой.jpg\r\nx=1\r\n\r\n[Тест памяти]\r\n"
       "Время начала=5\r\n; конец\r\nСравнение=0\r\nМорфология=1\r\nЧисло_М/Е=0\r\n"
       "Суффиксы=0\r\nПрилагательные=1\r\nВремя Шаг=10\r\nИндикация=0\r\n"
       "Редактирование=0\r\n"},
      {"names in another letter case",
       "[МЕНЮ]\r\nанкета=1\r\nПАРОЛЬ=0\r\nскин=Sand\r\n[тест ПАМЯТИ]\r\nВРЕМЯ ШАГ=3\r\n"
       "число_м/е=1\r\nЁ=1\r\n",
       "[МЕНЮ]\r\nАнкета=1\r\nПароль=0\r\nСкин=BlueIce\r\nЗаставка=1\r\nЗакрытие=0\r\n"
       "Появление=10\r\nФон=\r\n[тест ПАМЯТИ]\r\nВремя Шаг=3\r\nЧисло_М/Е=1\r\nЁ=1\r\n"
       "Сравнение=0\r\nМорфология=1\r\nСуффиксы=0\r\nПрилагательные=1\r\n"
       "Время начала=10\r\nИндикация=0\r\nРедактирование=0\r\n"},
      {"no section \"Меню\"; a blank line and another program's section after the test's",
       "[Тест памяти]\r\nСравнение=1\r\n\r\n[Чужое]\r\nx=1",
       "[Тест памяти]\r\nСравнение=0\r\nМорфология=1\r\nЧисло_М/Е=0\r\nСуффиксы=0\r\n"
       "Прилагательные=1\r\nВремя начала=10\r\nВремя Шаг=10\r\nИндикация=0\r\n"
       "Редактирование=0\r\n\r\n[Чужое]\r\nx=1\r\n[Меню]\r\nАнкета=0\r\nПароль=1\r\n"
       "Заставка=1\r\nЗакрытие=0\r\nПоявление=10\r\nФон=\r\nСкин=BlueIce\r\n"},
      {"LF line ends", "[Меню]\nАнкета=1\n\n[Тест памяти]\nИндикация=1\n",
       "[Меню]\r\nАнкета=1\r\nПароль=1\r\nЗаставка=1\r\nЗакрытие=0\r\nПоявление=10\r\n"
       "Фон=\r\nСкин=BlueIce\r\n\r\n[Тест памяти]\r\nИндикация=1\r\nСравнение=0\r\n"
       "Морфология=1\r\nЧисло_М/Е=0\r\nСуффиксы=0\r\nПрилагательные=1\r\n"
       "Время начала=10\r\nВремя Шаг=10\r\nРедактирование=0\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    temp.WriteFile("Config.ini", Utf8ToCp1251(c.Before));
    Start();
    FmAdmin->sBitBtn2Click();
    EXPECT_EQ(Config(), c.After);
    // A second OK changes nothing.
    FmAdmin->sBitBtn2Click();
    EXPECT_EQ(Config(), c.After);
    main.reset();
  }
}

struct TRadioCase {
  const char* Strict;
  const char* Lenient;
  bool RFul, ROrfo, OptionsEnabled;
};

TEST_F(AdminFrameTest, ComparisonRadioButtonsFromConfig) {
  const TRadioCase cases[] = {
      {"1", "1", false, true, true},
      {"1", "0", true, false, false},
      {"0", "0", false, false, true},  // neither checked; the options keep their enabling
      {"0", "1", false, true, true},
  };
  for (const TRadioCase& c : cases) {
    SCOPED_TRACE(std::string(c.Strict) + "/" + c.Lenient);
    WriteConfig({"[Тест памяти]", std::string("Сравнение=") + c.Strict,
                 std::string("Морфология=") + c.Lenient, "Число_М/Е=1"});
    Start();
    TFmAdmin& a = *FmAdmin;
    EXPECT_EQ(a.RFul->isChecked(), c.RFul);
    EXPECT_EQ(a.ROrfo->isChecked(), c.ROrfo);
    EXPECT_EQ(a.ChEnd->isEnabled(), c.OptionsEnabled);
    EXPECT_TRUE(a.ChEnd->isChecked());  // loaded whether enabled or not
    const TCompareSettings s = CurrentCompareSettings();
    EXPECT_EQ(s.RFul, c.RFul);
    EXPECT_EQ(s.ROrfo, c.ROrfo);
    EXPECT_TRUE(s.ChEnd);
    // OK writes the options' states also while they are disabled.
    a.sBitBtn2Click();
    EXPECT_NE(Config().find("Число_М/Е=1\r\n"), std::string::npos);
    EXPECT_NE(Config().find(std::string("Сравнение=") + (c.RFul ? "1" : "0")), std::string::npos);
    main.reset();
  }
}

TEST_F(AdminFrameTest, RadioClicksEnableTheOptionsWithoutChangingThem) {
  Start();
  TFmAdmin& a = *FmAdmin;
  a.ChSuff->setChecked(true);
  QTest::mouseClick(a.RFul, Qt::LeftButton);
  EXPECT_TRUE(a.RFul->isChecked());
  EXPECT_FALSE(a.ROrfo->isChecked());
  for (QCheckBox* option : {a.ChEnd, a.ChSuff, a.ChPril}) EXPECT_FALSE(option->isEnabled());
  EXPECT_TRUE(a.ChSuff->isChecked());
  EXPECT_TRUE(CurrentCompareSettings().RFul);
  QTest::mouseClick(a.ROrfo, Qt::LeftButton);
  for (QCheckBox* option : {a.ChEnd, a.ChSuff, a.ChPril}) EXPECT_TRUE(option->isEnabled());
  EXPECT_FALSE(CurrentCompareSettings().RFul);
}

TEST_F(AdminFrameTest, TrackBarsAndSpinEditsFollowEachOther) {
  Start();
  TFmAdmin& a = *FmAdmin;
  a.TMax->setValue(7);
  EXPECT_EQ(a.EStart->text(), "7");
  a.EStep->setValue(3);
  EXPECT_EQ(a.TMin->value(), 3);

  // Typing: digits replace the text; the bar follows at once.
  QLineEdit* editor = static_cast<TSpinEdit*>(a.EStart)->Editor();
  editor->selectAll();
  QTest::keyClicks(editor, "15");
  EXPECT_EQ(a.TMax->value(), 15);

  // Emptied: the bar keeps its position and the conversion error is reported.
  editor->selectAll();
  QTest::keyClick(editor, Qt::Key_Delete);
  EXPECT_EQ(editor->text(), "");
  EXPECT_EQ(a.TMax->value(), 15);
  ASSERT_FALSE(sink.Shown.empty());
  EXPECT_EQ(sink.Shown.back().Text, "'' is not a valid integer value");

  // A bar moved by the keys writes its number into the spin edit.
  a.TMin->setFocus();
  QTest::keyClick(a.TMin, Qt::Key_End);
  EXPECT_EQ(a.TMin->value(), 20);
  EXPECT_EQ(a.EStep->text(), "20");
}

TEST_F(AdminFrameTest, CancelKeepsChangesInForceUntilTheNextSignInReloads) {
  Start();
  TFmAdmin& a = *FmAdmin;
  a.show();
  a.EAPas->setText("новый");
  a.CPasword->setChecked(false);
  QTest::mouseClick(a.sBitBtn1, Qt::LeftButton);
  EXPECT_TRUE(a.isHidden());
  EXPECT_FALSE(FileExists(temp / "Config.ini"));
  EXPECT_EQ(a.EAPas->text(), "новый");
  EXPECT_FALSE(a.CPasword->isChecked());

  a.LoadSettings();
  EXPECT_EQ(a.EAPas->text(), "580");
  EXPECT_TRUE(a.CPasword->isChecked());

  // OK stores the other settings but never the administrator password.
  a.EAPas->setText("новый");
  a.sBitBtn2Click();
  EXPECT_EQ(a.EAPas->text(), "580");
  EXPECT_EQ(Config().find("Набор"), std::string::npos);
}

TEST_F(AdminFrameTest, EnterPressesOkAndEscPressesCancel) {
  struct TKeyCase {
    const char* Name;
    std::function<QWidget*(TFmAdmin&)> Target;
    Qt::Key Key;
    bool Saved;
  };
  const TKeyCase cases[] = {
      {"Enter in the password box", [](TFmAdmin& a) { return a.EAPas; }, Qt::Key_Return, true},
      {"Enter in the background box", [](TFmAdmin& a) { return a.CBFon->lineEdit(); },
       Qt::Key_Return, true},
      {"Enter in a spin edit",
       [](TFmAdmin& a) { return static_cast<TSpinEdit*>(a.EStart)->Editor(); }, Qt::Key_Enter,
       true},
      {"Enter on a check box", [](TFmAdmin& a) { return a.ChEdit; }, Qt::Key_Return, true},
      {"Enter in the users grid", [](TFmAdmin& a) { return a.GridUser; }, Qt::Key_Return, true},
      {"Enter on the focused Отмена", [](TFmAdmin& a) { return a.sBitBtn1; }, Qt::Key_Return,
       false},
      {"Esc in the password box", [](TFmAdmin& a) { return a.EAPas; }, Qt::Key_Escape, false},
      {"Esc in the skin box", [](TFmAdmin& a) { return a.CBScin->lineEdit(); }, Qt::Key_Escape,
       false},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Start();
    TFmAdmin& a = *FmAdmin;
    a.show();
    a.CBFon->setEditText("набранный.jpg");
    const int listed = a.CBFon->count();
    QWidget* target = c.Target(a);
    target->setFocus();
    QTest::keyClick(target, c.Key);
    EXPECT_TRUE(a.isHidden());
    EXPECT_EQ(FileExists(temp / "Config.ini"), c.Saved);
    if (c.Saved && FileExists(temp / "Config.ini")) {
      EXPECT_NE(Config().find("Фон=набранный.jpg\r\n"), std::string::npos);
    }
    EXPECT_EQ(a.CBFon->count(), listed);  // a typed name never joins the list
    main.reset();
    std::remove((temp / "Config.ini").c_str());
  }
}

TEST_F(AdminFrameTest, UsersGridHasAHeadingAndNeverFewerThanEighteenRows) {
  struct TGridCase {
    int Users;
    int DataRows;
  };
  for (const TGridCase c : {TGridCase{0, 17}, TGridCase{17, 17}, TGridCase{18, 18}}) {
    SCOPED_TRACE(c.Users);
    std::vector<TFixtureUser> users;
    for (int i = 1; i <= c.Users; ++i) users.push_back({MakeUser("u" + std::to_string(i)), {}});
    temp.WriteFile("Users.dat", BuildUsersDat(users));
    Start();
    QTableWidget* grid = FmAdmin->GridUser;
    EXPECT_EQ(grid->rowCount(), c.DataRows);
    EXPECT_EQ(grid->columnCount(), 11);
    for (int r = 0; r < grid->rowCount(); ++r) {
      const QTableWidgetItem* number = grid->item(r, 0);
      if (r < c.Users) {
        ASSERT_TRUE(number);
        EXPECT_EQ(number->text(), QString::number(r + 1));
        EXPECT_EQ(grid->item(r, 1)->text(), QString("u%1").arg(r + 1));
      } else {
        EXPECT_TRUE(!number || number->text().isEmpty());
      }
    }
    main.reset();
  }
}

TEST_F(AdminFrameTest, UsersGridHeadingsAndCells) {
  temp.WriteFile("Users.dat",
                 BuildUsersDat({{QuestionedUser("Анна", "abc", 34), {}}, {MakeUser("Борис"), {}}}));
  Start();
  QTableWidget* grid = FmAdmin->GridUser;
  const QStringList headings = {" №",           "     Имя (ник)", " Пароль",    " Возраст",
                                " Образование", " Профессия",     " Курит",     " Выпивает",
                                " Обучался",    " Спорт",         " Отклонения"};
  const QStringList first = {"1",   "Анна",  "abc", "34",    "Высшее", "Инженер",
                             "Нет", "Редко", "Да",  "Часто", "Нет"};
  for (int c = 0; c < 11; ++c) {
    EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), headings[c]);
    EXPECT_EQ(grid->item(0, c)->text(), first[c]) << "column " << c;
  }
  EXPECT_EQ(grid->item(1, 3)->text(), "");  // age 0 shows empty
  EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);

  // A user deleted in the main window is gone at the next sign-in, with no row left over.
  state.UserFile->DeleteUser("Анна");
  FmAdmin->LoadSettings();
  EXPECT_EQ(grid->item(0, 1)->text(), "Борис");
  EXPECT_TRUE(!grid->item(1, 1) || grid->item(1, 1)->text().isEmpty());
}

// The list holds every "*.jpg" entry of the folder, whatever it is: files in any letter
// case, a sub-folder, links inside and out, a link that leads nowhere. Whether a chosen name
// is applied is the load's own check (below).
TEST_F(AdminFrameTest, BackgroundListHoldsEveryJpgEntryOfTheFolderAndKeepsTheText) {
  TTempFolder outside;
  WriteJpeg(outside / "фон.jpg", 40, 30, 200, 10, 10);
  WriteJpeg(temp / "a.jpg", 40, 30, 200, 10, 10);
  temp.WriteFile("B.JPG", "x");
  temp.WriteFile("c.png", "x");
  temp.WriteFile("d.jpg.txt", "x");
  temp.MakeDir("папка.jpg");
  ASSERT_EQ(::symlink((outside / "фон.jpg").c_str(), (temp / "наружу.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((temp / "a.jpg").c_str(), (temp / "внутри.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((temp / "нет.jpg").c_str(), (temp / "пустая.jpg").c_str()), 0);
  Start();
  QComboBox* box = FmAdmin->CBFon;
  const auto listed = [box] {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    std::sort(items.begin(), items.end());
    return items;
  };
  const std::vector<std::string> entries{"B.JPG",      "a.jpg",     "внутри.jpg",
                                         "наружу.jpg", "папка.jpg", "пустая.jpg"};
  EXPECT_EQ(listed(), entries);
  EXPECT_EQ(box->currentText(), "");

  box->setEditText("мой.jpg");
  temp.WriteFile("новый.jpg", "x");
  FmAdmin->FillBackgroundList(QString::fromStdString(temp.Path()));
  std::vector<std::string> more = entries;
  more.push_back("новый.jpg");
  std::sort(more.begin(), more.end());
  EXPECT_EQ(listed(), more);
  EXPECT_EQ(box->currentText(), "мой.jpg");
}

// A stored "Фон" that is not applied leaves the box empty at start-up, so the next OK
// stores an empty "Фон"; an applied one is stored back as it was.
TEST_F(AdminFrameTest, ABackgroundThatIsNotAppliedIsStoredEmptyByTheNextOk) {
  WriteJpeg(temp / "Картинки/фон.jpg", 40, 30, 200, 10, 10);
  WriteJpeg(temp / "фон.jpg", 40, 30, 200, 10, 10);
  temp.WriteFile("битый.jpg", "not a picture");
  temp.MakeDir("папка.jpg");
  ASSERT_EQ(::symlink((temp / "Картинки/фон.jpg").c_str(), (temp / "ссылка.jpg").c_str()), 0);
  struct TCase {
    std::string Stored;
    std::string Written;
  };
  const TCase cases[] = {
      {"нет такого.jpg", ""}, {"ссылка.jpg", ""}, {"Картинки/фон.jpg", ""},
      {"папка.jpg", ""},      {"битый.jpg", ""},  {"фон.jpg", "фон.jpg"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    WriteConfig({"[Меню]", "Фон=" + c.Stored, "Скин=BlueIce"});
    Start();
    EXPECT_EQ(main->Label1->text(), c.Written.empty() ? "Как Вас зовут?" : "Выбор пользователя");
    EXPECT_EQ(FmAdmin->CBFon->currentText().toStdString(), c.Written);
    FmAdmin->sBitBtn2Click();
    EXPECT_EQ(ReadWholeFile(temp / "Config.ini"),
              IniBytes({"[Меню]", "Фон=" + c.Written, "Скин=BlueIce", "Анкета=0", "Пароль=1",
                        "Заставка=1", "Закрытие=0", "Появление=10", "[Тест памяти]", "Сравнение=0",
                        "Морфология=1", "Число_М/Е=0", "Суффиксы=0", "Прилагательные=1",
                        "Время начала=10", "Время Шаг=10", "Индикация=0", "Редактирование=0"}));
    main.reset();
    sink.Clear();
  }
}

TEST_F(AdminFrameTest, BackgroundPictureIsAppliedWhenItsFileExists) {
  WriteJpeg(temp / "фон.jpg", 40, 30, 200, 10, 10);
  WriteConfig({"[Меню]", "Фон=фон.jpg"});
  Start();
  EXPECT_EQ(FmAdmin->CBFon->currentText(), "фон.jpg");
  EXPECT_EQ(main->BAbout->text(), "О программе...");
  EXPECT_EQ(main->BAbout->x(), 605);
  EXPECT_EQ(main->BAbout->width(), 100);
  EXPECT_EQ(main->Label1->text(), "Выбор пользователя");
  EXPECT_EQ(main->Label1->x(), 40);
  const QImage shown = main->Image1->pixmap().toImage();
  EXPECT_EQ(shown.size(), QSize(40, 30));
  EXPECT_GT(qRed(shown.pixel(20, 15)), 150);
}

TEST_F(AdminFrameTest, MissingOrDamagedBackgroundLeavesTheWindowAsDesigned) {
  struct TCase {
    const char* Name;
    bool Damaged;
  };
  for (const TCase c : {TCase{"missing", false}, TCase{"damaged", true}}) {
    SCOPED_TRACE(c.Name);
    if (c.Damaged) temp.WriteFile("фон.jpg", "not a picture");
    WriteConfig({"[Меню]", "Фон=фон.jpg", "[Тест памяти]", "Время начала=4"});
    Start();
    EXPECT_EQ(main->BAbout->text(), "О программе..");
    EXPECT_EQ(main->Label1->text(), "Как Вас зовут?");
    EXPECT_EQ(FmAdmin->CBFon->currentText(), "");  // not applied: the box stays as it was
    EXPECT_EQ(FmAdmin->TMax->value(), 4);          // the rest still loads
    EXPECT_EQ(sink.Shown.size(), c.Damaged ? 1u : 0u);
    main.reset();
    sink.Clear();
  }
}

// "Фон" is a plain file name in the program folder. Anything else is a missing background:
// no file outside the folder is opened, at start or when the frame is shown again.
TEST_F(AdminFrameTest, BackgroundNameThatIsNotAPlainFileOfTheFolderIsIgnored) {
  TTempFolder outside;
  const std::string picture = outside / "фон.jpg";
  WriteJpeg(picture, 40, 30, 200, 10, 10);
  WriteJpeg(temp / "Картинки/фон.jpg", 40, 30, 200, 10, 10);
  ASSERT_EQ(::symlink(picture.c_str(), (temp / "ссылка.jpg").c_str()), 0);
  // Listed in the background list, and still refused by the load.
  ASSERT_EQ(::symlink((temp / "Картинки/фон.jpg").c_str(), (temp / "внутри.jpg").c_str()), 0);
  temp.MakeDir("папка.jpg");
  const std::string outsideName =
      outside.Path().substr(outside.Path().rfind('/', outside.Path().size() - 2) + 1);
  const std::string names[] = {
      "../../../../etc/passwd",
      "../" + outsideName + "фон.jpg",
      "../../../.." + picture,
      picture,
      "Картинки/фон.jpg",
      "Картинки\\фон.jpg",
      "ссылка.jpg",
      "внутри.jpg",
      "папка.jpg",
      ".",
      "..",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    WriteConfig({"[Меню]", "Фон=" + name});
    Start();
    for (const char* moment : {"start", "administrator sign-in"}) {
      SCOPED_TRACE(moment);
      if (std::string(moment) != "start") {
        FmAdmin->show();
        FmAdmin->LoadSettings();
      }
      EXPECT_EQ(main->BAbout->text(), "О программе..");
      EXPECT_EQ(main->Label1->text(), "Как Вас зовут?");
      EXPECT_EQ(FmAdmin->CBFon->currentText(), "");  // not applied, not shown
      EXPECT_NE(main->Image1->pixmap().toImage().size(), QSize(40, 30));
      EXPECT_TRUE(sink.Shown.empty()) << sink.Shown.front().Text;
    }
    main.reset();
    sink.Clear();
  }
}

TEST_F(AdminFrameTest, SkinsFromConfigAndFromTheBox) {
  temp.WriteFile("Skins/BlueIce/skin.qss", "QWidget { color: #010203; }");
  temp.WriteFile("Skins/Sand/skin.qss", "QWidget { color: #040506; }");
  WriteConfig({"[Меню]", "Скин=Sand"});
  Start();
  EXPECT_EQ(main->sSkinManager1.SkinName(), "Sand");
  EXPECT_TRUE(qApp->styleSheet().contains("#040506"));
  QStringList items;
  for (int i = 0; i < FmAdmin->CBScin->count(); ++i) items << FmAdmin->CBScin->itemText(i);
  EXPECT_EQ(items, (QStringList{"BlueIce", "Sand"}));
  EXPECT_EQ(FmAdmin->CBScin->currentText(), "Sand");

  // Typing a name switches at once when its folder exists, and OK stores the skin in use.
  FmAdmin->CBScin->setEditText("BlueIce");
  EXPECT_EQ(main->sSkinManager1.SkinName(), "BlueIce");
  FmAdmin->CBScin->setEditText("Нет такого");
  EXPECT_EQ(main->sSkinManager1.SkinName(), "BlueIce");
  FmAdmin->sBitBtn2Click();
  EXPECT_NE(Config().find("Скин=BlueIce\r\n"), std::string::npos);
  main.reset();

  // A stored skin whose folder is missing keeps the skin in use and shows the stored name.
  WriteConfig({"[Меню]", "Скин=Gone"});
  Start();
  EXPECT_EQ(main->sSkinManager1.SkinName(), "BlueIce");
  EXPECT_EQ(FmAdmin->CBScin->currentText(), "Gone");
}

TEST_F(AdminFrameTest, RefusedWriteIsReportedAndTheFrameStaysOpen) {
  temp.MakeDir("Config.ini");  // a folder where the file should be: nothing can be written
  Start();
  EXPECT_EQ(FmAdmin->EAPas->text(), "580");
  FmAdmin->show();
  FmAdmin->EAPas->setText("changed");
  QTest::mouseClick(FmAdmin->sBitBtn2, Qt::LeftButton);
  ASSERT_EQ(sink.Shown.size(), 1u);
  EXPECT_EQ(sink.Shown[0].Text, "Unable to write to " + temp / "Config.ini");
  EXPECT_FALSE(FmAdmin->isHidden());
  EXPECT_EQ(FmAdmin->EAPas->text(), "changed");  // no reload after the failure
}

// OK saves Config.ini whole or not at all: a save cut short, here by a file-size limit that
// the first keys would still fit under, leaves the file as it was.
TEST_F(AdminFrameTest, AnOkThatCannotBeSavedWholeLeavesConfigAsItWas) {
  const std::string before = IniBytes({"[Меню]", "Анкета=1"});
  temp.WriteFile("Config.ini", before);
  Start();
  FmAdmin->show();
  FmAdmin->CAnketa->setChecked(false);
  // Past the limit a write fails with EFBIG, where the signal would end the process.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  limit.rlim_cur = before.size() + 30;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  QTest::mouseClick(FmAdmin->sBitBtn2, Qt::LeftButton);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  ASSERT_EQ(sink.Shown.size(), 1u);
  EXPECT_EQ(sink.Shown[0].Text, "Unable to write to " + temp / "Config.ini");
  EXPECT_FALSE(FmAdmin->isHidden());
  EXPECT_EQ(ReadWholeFile(temp / "Config.ini"), before);
  EXPECT_FALSE(FmAdmin->CAnketa->isChecked());  // no reload after the failure
}

TEST_F(AdminFrameTest, EditorButtonNeedsTheEditorInTheProgramFolder) {
  Start();
  EXPECT_FALSE(FmAdmin->BEdit->isEnabled());
  temp.WriteFile("Редактор", "#!/bin/sh\n");
  FmAdmin->LoadSettings();
  EXPECT_TRUE(FmAdmin->BEdit->isEnabled());
}

TEST_F(AdminFrameTest, FrameWorksWithoutTheMainWindow) {
  // Other windows' tests build the frame alone: defaults, no settings file, no store.
  TFmAdmin alone{state};
  // Every setting's control, as other windows read it.
  const auto shown = [&alone] {
    QStringList states{alone.EAPas->text(), alone.CBFon->currentText(),
                       alone.CBScin->currentText()};
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             alone.CAnketa, alone.CPasword, alone.ChAbout, alone.ChClick, alone.RFul, alone.ROrfo,
             alone.ChEnd, alone.ChSuff, alone.ChPril, alone.ChInfo, alone.ChEdit})
      states << QString("%1%2").arg(b->isChecked()).arg(b->isEnabled());
    for (QSlider* bar : {alone.Track, alone.TMax, alone.TMin})
      states << QString::number(bar->value());
    states << alone.EStart->text() << alone.EStep->text();
    return states.join('|').toStdString();
  };
  const std::string defaults = "580|||01|11|11|01|01|11|01|01|11|00|01|10|10|10|10|10";
  EXPECT_EQ(shown(), defaults);  // from the start, before any load
  alone.LoadSettings();
  EXPECT_EQ(shown(), defaults);
  EXPECT_EQ(alone.GridUser->rowCount(), 17);
  EXPECT_EQ(FmAdmin, &alone);
}

// Typing into a spin edit: digits only, any number of them; the track bar clamps a number
// above 20 and writes the clamped number back; what is left outside 0..20 when the box is
// left is brought into range.
TEST_F(AdminFrameTest, ANumberAboveTwentyTypedIntoASpinEditBecomesTwenty) {
  struct TTypingCase {
    const char* Name;
    int Start;     // the bar's position before typing
    bool Replace;  // typing replaces the text (else it goes after it)
    const char* Typed;
    const char* Shown;  // the spin edit's text right after typing
    int Bar;
    const char* Left;  // the text once the box is left
  };
  const TTypingCase cases[] = {
      {"a number in range", 10, true, "7", "7", 7, "7"},
      {"25 from 10", 10, true, "25", "20", 20, "20"},
      {"99 from 0", 0, true, "99", "20", 20, "20"},
      {"a digit after 20: the bar stays, so the box is put right on leaving", 20, false, "5", "205",
       20, "20"},
      {"letters and signs are no digits", 10, true, "1a-+ 2", "12", 12, "12"},
  };
  Start();
  main->show();
  TFmAdmin& a = *FmAdmin;
  a.show();
  a.PageControl->setCurrentIndex(2);
  struct TPair {
    QSlider* Bar;
    QSpinBox* Box;
  };
  for (const TPair pair : {TPair{a.TMax, a.EStart}, TPair{a.TMin, a.EStep}}) {
    for (const TTypingCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (pair.Box == a.EStart ? " (EStart)" : " (EStep)"));
      pair.Bar->setValue(c.Start);
      QLineEdit* editor = static_cast<TSpinEdit*>(pair.Box)->Editor();
      pair.Box->setFocus();
      if (c.Replace)
        editor->selectAll();
      else
        editor->end(false);
      QTest::keyClicks(editor, c.Typed);
      EXPECT_EQ(editor->text().toStdString(), c.Shown);
      EXPECT_EQ(pair.Bar->value(), c.Bar);
      QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);  // the box is left
      QApplication::sendEvent(pair.Box, &leave);
      EXPECT_EQ(editor->text().toStdString(), c.Left);
      EXPECT_EQ(pair.Bar->value(), c.Bar);
      EXPECT_EQ(pair.Box->value(), c.Bar);
    }
  }
  EXPECT_TRUE(sink.Shown.empty()) << sink.Texts()[0];
}

// The users grid is wider than the frame: its other columns scroll sideways under a " №"
// column that stays, scrolled up and down with the rows and sharing their selection.
TEST_F(AdminFrameTest, UsersGridKeepsTheNumberColumnWhenScrolledSideways) {
  temp.WriteFile("Users.dat", BuildUsersDat(NumberedUsers(30)));
  Start();
  main->show();
  TFmAdmin& a = *FmAdmin;
  a.show();
  a.PageControl->setCurrentIndex(1);
  QTableWidget* grid = a.GridUser;
  QTableView* fixed = grid->findChild<QTableView*>("FixedColumn");
  ASSERT_TRUE(fixed);
  // Laid out as its page shows: wider than the frame.
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->horizontalScrollBar()->maximum() > 0; }));

  grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
  grid->verticalScrollBar()->setValue(10);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fixed->isVisible() && fixed->rowAt(0) > 0; }));
  EXPECT_TRUE(fixed->isVisible());
  EXPECT_EQ(fixed->geometry().left(), grid->frameWidth());
  EXPECT_EQ(fixed->geometry().top(), grid->frameWidth());
  EXPECT_EQ(fixed->width(), grid->columnWidth(0));
  EXPECT_EQ(fixed->horizontalHeader()->height(), grid->horizontalHeader()->height());
  EXPECT_EQ(fixed->model()->headerData(0, Qt::Horizontal).toString(), " №");
  EXPECT_FALSE(fixed->isColumnHidden(0));
  for (int c = 1; c < 11; ++c) EXPECT_TRUE(fixed->isColumnHidden(c)) << c;
  // The same rows stand side by side: the number beside a row is that row's.
  const int top = grid->rowAt(0);
  EXPECT_GT(top, 0);
  EXPECT_EQ(fixed->rowAt(0), top);
  EXPECT_EQ(fixed->rowViewportPosition(top), grid->rowViewportPosition(top));
  EXPECT_EQ(grid->item(top, 0)->text(), QString::number(top + 1));
  // Scrolling over the fixed column scrolls the rows too.
  fixed->verticalScrollBar()->setValue(3);
  EXPECT_EQ(grid->verticalScrollBar()->value(), 3);

  // A click on a number selects its row and leaves the columns scrolled as they were.
  const int sideways = grid->horizontalScrollBar()->value();
  const QModelIndex number = fixed->model()->index(5, 0);
  QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, fixed->visualRect(number).center());
  EXPECT_TRUE(grid->selectionModel()->isRowSelected(5, QModelIndex()));
  EXPECT_EQ(grid->horizontalScrollBar()->value(), sideways);

  // Widening the column widens the fixed one.
  grid->setColumnWidth(0, 50);
  EXPECT_EQ(fixed->width(), 50);
  EXPECT_EQ(fixed->columnWidth(0), 50);
}

// Under every shipped skin (and none) the frame's controls fit its 361 pixels, the long
// caption of ChInfo included, and the entries of its combo lists show whole.
TEST_F(AdminFrameTest, ControlsFitTheFrameAndListEntriesShowWholeUnderEverySkin) {
  temp.WriteFile("Фон горы.jpg", "x");
  temp.WriteFile("Ёлки.jpg", "x");
  for (const char* look : kLooks) {
    SCOPED_TRACE(std::string("skin ") + look);
    ASSERT_TRUE(ApplyLook(look));
    Start();
    main->show();
    TFmAdmin& a = *FmAdmin;
    a.show();
    ASSERT_EQ(a.width(), 361);
    EXPECT_LE(a.minimumSizeHint().width(), a.width());
    a.PageControl->setCurrentIndex(2);
    QWidget* page = a.PageControl->currentWidget();
    const QRect inside = page->rect();
    // The page lays its controls out as it shows.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      return page->isVisible() &&
             inside.contains(QRect(a.ChInfo->mapTo(page, QPoint(0, 0)), a.ChInfo->size()));
    }));
    for (QWidget* control : page->findChildren<QWidget*>()) {
      if (!control->isVisible() || control->parentWidget() != page) continue;
      EXPECT_TRUE(inside.contains(control->geometry())) << control->metaObject()->className();
    }
    // The whole caption stands in the box, over as many lines as it needs.
    const QRect info(a.ChInfo->mapTo(page, QPoint(0, 0)), a.ChInfo->size());
    EXPECT_TRUE(inside.contains(info));
    EXPECT_LE(a.ChInfo->heightForWidth(a.ChInfo->width()), a.ChInfo->height());
    EXPECT_EQ(a.ChInfo->text(), "Показывать текущую информацию об упражнении");

    a.PageControl->setCurrentIndex(0);
    for (QComboBox* box : {a.CBFon, a.CBScin}) {
      if (box->count() == 0) box->addItems({"BlueIce", "Graphite"});
      box->showPopup();
      QAbstractItemView* list = box->view();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
      const QRect first = list->visualRect(list->model()->index(0, 0));
      // A line of text with room above and below for the entry's frame.
      EXPECT_GE(first.height(), list->fontMetrics().height() + 4);
      EXPECT_GE(first.top(), 0);
      EXPECT_LE(first.bottom(), list->viewport()->height() - 1);
      box->hidePopup();
    }
    main.reset();
  }
}

}  // namespace
