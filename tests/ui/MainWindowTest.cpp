// The main window: start-up, the user list, sign-in with and without password protection,
// deletion, the keys, and Users.dat at exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include <unistd.h>
#include <memory>

#include "fixtures/MainWindow.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AboutVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/AnketaVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

class MainWindowTest : public TMainWindowFixture {
protected:
  // Users: Анна "abc", Борис with no password, Вера with a password longer than 20.
  void Start(bool withUsers = true) {
    // With no users nothing is written here, so the start meets whatever the test left in the
    // folder beforehand: nothing, a damaged store or a link.
    if (withUsers)
      temp.WriteFile("Users.dat",
                     BuildUsersDat({{MakeUser("Анна", "abc"), {}},
                                    {MakeUser("Борис", ""), {}},
                                    {MakeUser("Вера", "123456789012345678901234"), {}}}));
    // The base Start reads Users.dat, so the file must be on disk before this call.
    TMainWindowFixture::Start();
  }
  // Fills the password box and presses Return in it, as a keyboard sign-in ends; the outcome shows
  // in which frame is up and in the sink's messages.
  void TypePassword(const QString& text) {
    main->EPasword->setText(text);
    QTest::keyClick(main->EPasword, Qt::Key_Return);
  }
  // Reads Users.dat afresh into a separate store, so it sees only what the window wrote at exit;
  // call it after main.reset().
  std::vector<std::string> StoredNames() {
    TUserFile store;
    store.LoadFromFile(temp / "Users.dat");
    std::vector<std::string> names;
    store.GetUserNames(names);
    return names;
  }
};

TEST_F(MainWindowTest, FirstStartInAnEmptyFolderAndExitWritesAnEmptyStore) {
  Start(false);
  EXPECT_EQ(state.ProgramFolder, temp.Path());
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"<Новый пользователь>", "Администратор"}));
  EXPECT_EQ(List()->currentRow(), 0);
  EXPECT_TRUE(main->BoxPersona->isHidden());
  EXPECT_FALSE(main->N3->isVisible());
  EXPECT_FALSE(main->N4->isVisible());
  EXPECT_EQ(main->windowTitle(), "Видолик  ");
  EXPECT_EQ(main->size(), QSize(716, 552));
  EXPECT_EQ(main->Panel->geometry(), QRect(0, 0, 361, 552));
  EXPECT_EQ(FmAdmin->geometry(), main->Panel->geometry());
  EXPECT_EQ(FmMenu->geometry(), main->Panel->geometry());
  EXPECT_TRUE(FmAdmin->isHidden());
  EXPECT_TRUE(FmMenu->isHidden());
  EXPECT_TRUE(FmAdmin->CPasword->isChecked());
  EXPECT_EQ(FmAdmin->EAPas->text(), "580");
  EXPECT_TRUE(sink.Shown.empty());

  // Destroying the window is the program's exit: Users.dat is written here, so every file check
  // must follow this reset.
  main.reset();
  ASSERT_TRUE(FileExists(temp / "Users.dat"));
  EXPECT_EQ(ReadWholeFile(temp / "Users.dat"), "");
  EXPECT_FALSE(FileExists(temp / "Config.ini"));  // only OK in the frame writes it
  EXPECT_EQ(state.UserFile, nullptr);
  EXPECT_EQ(state.IniFile, nullptr);
}

TEST_F(MainWindowTest, StoredUsersFollowTheFixedEntriesAndAreWrittenBackUnchanged) {
  Start();
  // Captured before the window touches the store, so the comparison after exit shows each record
  // written back byte for byte.
  const std::string before = ReadWholeFile(temp / "Users.dat");
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"<Новый пользователь>", "Администратор", "Анна",
                                                 "Борис", "Вера"}));
  main.reset();
  EXPECT_EQ(ReadWholeFile(temp / "Users.dat"), before);
}

TEST_F(MainWindowTest, SelectingEntriesReadsTheUserAndTogglesThePopupItems) {
  Start();
  List()->setCurrentRow(Row("Анна"));
  EXPECT_EQ(state.CurrentUser.Name, "Анна");
  EXPECT_EQ(state.CurrentUser.Password, "abc");
  EXPECT_TRUE(main->N3->isVisible());
  EXPECT_TRUE(main->N4->isVisible());

  Choose("Анна");
  EXPECT_FALSE(main->BoxPersona->isHidden());
  // Администратор is no stored record: the box closes and N3 hides, but the record last read stays
  // Анна's.
  List()->setCurrentRow(Row("Администратор"));
  EXPECT_TRUE(main->BoxPersona->isHidden());
  EXPECT_FALSE(main->N3->isVisible());

  // The record already current is not read again and nothing changes.
  List()->setCurrentRow(Row("Анна"));
  // Because Анна's record is still the one read, selecting her again reads nothing and N3 stays
  // hidden; Борис below is a different record and brings N3 back.
  EXPECT_FALSE(main->N3->isVisible());
  List()->setCurrentRow(Row("Борис"));
  EXPECT_EQ(state.CurrentUser.Name, "Борис");
  EXPECT_TRUE(main->N3->isVisible());
}

TEST_F(MainWindowTest, MouseClicksOnTheList) {
  Start();
  main->show();
  // visualItemRect and mouse events need a shown, laid-out list.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  auto at = [this](const char* text) {
    // The entry's centre in viewport coordinates, where QTest delivers the clicks.
    return List()->visualItemRect(List()->item(Row(text))).center();
  };
  // A double click chooses; a later single click on the same fixed entry is a selection
  // again and closes the box, while one on the current user's entry changes nothing.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at("Администратор"));
  // The single click just before selects the entry, as the press of a real double click would.
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, at("Администратор"));
  EXPECT_FALSE(main->BoxPersona->isHidden());
  EXPECT_EQ(main->BoxPersona->title(), "Администратор");
  // On a fixed entry a later single click counts as a new selection and closes the box.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at("Администратор"));
  EXPECT_TRUE(main->BoxPersona->isHidden());

  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at("Анна"));
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, at("Анна"));
  EXPECT_FALSE(main->BoxPersona->isHidden());
  // On the current user's entry the same click finds nothing new and leaves the box and N3 as they
  // are.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at("Анна"));
  EXPECT_FALSE(main->BoxPersona->isHidden());
  EXPECT_TRUE(main->N3->isVisible());

  // A double click below the entries chooses the selected one.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at("Борис"));
  ASSERT_TRUE(main->BoxPersona->isHidden());
  // Ten pixels above the viewport's bottom; with five short entries nothing lies there, which the
  // next assert checks, so the double click hits empty space.
  const QPoint below(10, List()->viewport()->height() - 10);
  ASSERT_FALSE(List()->itemAt(below));
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, below);
  EXPECT_EQ(List()->currentRow(), Row("Борис"));
  EXPECT_FALSE(main->BoxPersona->isHidden());
  EXPECT_EQ(main->BoxPersona->title(), "Борис");
}

TEST_F(MainWindowTest, ChoosingOpensTheBoxForTheEntry) {
  Start();
  Choose("Администратор");
  EXPECT_FALSE(main->BoxPersona->isHidden());
  EXPECT_EQ(main->BoxPersona->title(), "Администратор");
  EXPECT_EQ(state.CurrentUserName, "Администратор");
  EXPECT_TRUE(main->BDel->isHidden());
  EXPECT_TRUE(main->Label2->isEnabled());
  EXPECT_FALSE(main->EPasword->isHidden());

  // Text left from one entry must not carry over to the next user's box.
  main->EPasword->setText("typed");
  Choose("Анна");
  EXPECT_EQ(main->BoxPersona->title(), "Анна");
  EXPECT_EQ(state.CurrentUserName, "Анна");
  EXPECT_FALSE(main->BDel->isHidden());
  EXPECT_TRUE(main->EPasword->text().isEmpty());

  // The password shows as "*" for each character, also under a skin's style sheet.
  EXPECT_EQ(main->EPasword->echoMode(), QLineEdit::Password);
  // An empty sheet and one restyling QLineEdit; the mask character must stay '*' under both.
  for (const char* skin : {"", "QLineEdit { color: #102030; }"}) {
    qApp->setStyleSheet(skin);
    EXPECT_EQ(main->EPasword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                 main->EPasword),
              '*');
    main->EPasword->setText("abc");
    EXPECT_EQ(main->EPasword->displayText(), "***");
    main->EPasword->clear();
  }
  // Restores the default style for the rest of the process.
  qApp->setStyleSheet(QString());

  // Without protection the password box is hidden and its label greyed.
  FmAdmin->CPasword->setChecked(false);
  // The box reads protection as it opens, so the checkbox is changed before choosing.
  Choose("Борис");
  EXPECT_FALSE(main->Label2->isEnabled());
  EXPECT_TRUE(main->EPasword->isHidden());
}

// Protection sets the admin frame's CPasword; Entry is the list entry chosen, Typed what goes into
// the box, Passes whether that entry's frame should show.
struct TSignInCase {
  const char* Name;
  bool Protection;
  const char* Entry;
  const char* Typed;
  bool Passes;
};

TEST_F(MainWindowTest, SignInChecksThePasswordExactly) {
  const TSignInCase cases[] = {
      {"admin, default password", true, "Администратор", "580", true},
      {"admin, empty", true, "Администратор", "", false},
      {"user, right", true, "Анна", "abc", true},
      {"user, other letter case", true, "Анна", "ABC", false},
      {"user, trailing blank", true, "Анна", "abc ", false},
      {"user, empty", true, "Анна", "", false},
      {"user without password, empty", true, "Борис", "", true},
      // All that was typed when the user was made: compared as the field holds it.
      {"stored cut to 20, all typed", true, "Вера", "123456789012345678901234", true},
      {"stored cut to 20, first 20", true, "Вера", "12345678901234567890", true},
      {"no protection, wrong user password", false, "Анна", "wrong", true},
      {"no protection, admin empty", false, "Администратор", "", true},
  };
  // Each case starts a fresh window and destroys it at the end, so no case sees frames or messages
  // of another.
  for (const TSignInCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Start();
    FmAdmin->CPasword->setChecked(c.Protection);
    Choose(c.Entry);
    TypePassword(c.Typed);
    const bool admin = QString(c.Entry) == "Администратор";
    // Администратор leads to FmAdmin, a user to FmMenu.
    QWidget* frame = admin ? static_cast<QWidget*>(FmAdmin) : FmMenu;
    EXPECT_EQ(!frame->isHidden(), c.Passes);
    EXPECT_EQ(MessageShown(kPasswordMessage), !c.Passes);
    if (!c.Passes) {
      const auto& box = sink.Shown.back();
      EXPECT_EQ(box.Caption, "Внимание!");
      EXPECT_EQ(box.Icon, TMsgIcon::Warning);
      EXPECT_EQ(box.Buttons, TMsgButtons::Ok);
    }
    // Passed or not, the password box is emptied and the box stays open.
    EXPECT_TRUE(main->EPasword->text().isEmpty());
    EXPECT_FALSE(main->BoxPersona->isHidden());
    main.reset();
    sink.Clear();
  }
}

TEST_F(MainWindowTest, AdministratorSignInReloadsTheFrameFromConfig) {
  Start();
  // The admin password is checked against EAPas as it stands, so "новый" passes; the frame is then
  // filled again, and "580" replaces the edited text.
  FmAdmin->EAPas->setText("новый");
  Choose("Администратор");
  TypePassword("новый");
  ASSERT_FALSE(FmAdmin->isHidden());
  EXPECT_EQ(FmAdmin->EAPas->text(), "580");
}

TEST_F(MainWindowTest, TheFrameShownAfterSignInTakesTheKeyboard) {
  // Typed from the keyboard alone, as a person does: the second Enter belongs to the frame
  // now in view (its OK), not to the password box it covers.
  for (const char* entry : {"Администратор", "Анна"}) {
    SCOPED_TRACE(entry);
    Start();
    main->show();
    main->activateWindow();
    // Key events only reach a focused widget in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    Choose(entry);
    ASSERT_EQ(QApplication::focusWidget(), main->EPasword);
    // Characters go as key events to whatever holds the focus, which the assert above pins to the
    // password box, so nothing is set directly.
    for (QChar ch : QString(QString(entry) == "Администратор" ? "580" : "abc"))
      QTest::sendKeyEvent(QTest::KeyAction::Click, QApplication::focusWidget(), Qt::Key_unknown, ch,
                          Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* frame = QString(entry) == "Администратор" ? static_cast<QWidget*>(FmAdmin) : FmMenu;
    ASSERT_FALSE(frame->isHidden());
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(frame->isAncestorOf(QApplication::focusWidget()));
    if (frame == FmAdmin) {
      // The frame now holds the focus, so this Return is its OK: the frame hides and Config.ini is
      // written.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      EXPECT_TRUE(FmAdmin->isHidden());
      EXPECT_TRUE(FileExists(temp / "Config.ini"));
    }
    EXPECT_FALSE(MessageShown(kPasswordMessage));
    main.reset();
    sink.Clear();
  }
}

TEST_F(MainWindowTest, EditWithProtectionAndAnEmptyPasswordIsRefused) {
  Start();
  List()->setCurrentRow(Row("Анна"));
  // With protection on, N3 goes through a sign-in, and the empty box fails it.
  main->N3->trigger();
  EXPECT_TRUE(MessageShown(kPasswordMessage));
  EXPECT_FALSE(TFAnketa::EditMode);  // cleared at the end of every sign-in
}

// Answer is queued for the yes/no question; Asked says whether that question comes up, Deleted
// whether Анна leaves the list, the store and the file.
struct TDeleteCase {
  const char* Name;
  bool Protection;
  const char* Typed;
  TMsgResult Answer;
  bool Asked;
  bool Deleted;
};

TEST_F(MainWindowTest, DeletingAUserAsksAndWithProtectionWantsTheUsersPassword) {
  const TDeleteCase cases[] = {
      {"no protection, yes", false, "", TMsgResult::Yes, true, true},
      {"no protection, no", false, "", TMsgResult::No, true, false},
      {"protection, right password, yes", true, "abc", TMsgResult::Yes, true, true},
      {"protection, right password, no", true, "abc", TMsgResult::No, true, false},
      {"protection, wrong password", true, "abd", TMsgResult::Yes, false, false},
      {"protection, no password typed", true, "", TMsgResult::Yes, false, false},
  };
  for (const TDeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Start();
    FmAdmin->CPasword->setChecked(c.Protection);
    Choose("Анна");
    main->EPasword->setText(c.Typed);
    // Queued before the click so the sink returns it when the question comes; cases that never ask
    // leave it unused until sink.Clear().
    sink.Answers.push_back(c.Answer);
    QTest::mouseClick(main->BDel, Qt::LeftButton);

    EXPECT_EQ(MessageShown("Вы действительно хотите удалить пользователя Анна"), c.Asked);
    if (c.Asked) {
      const auto& box = sink.Shown.back();
      EXPECT_EQ(box.Caption, "Внимание!");
      EXPECT_EQ(box.Icon, TMsgIcon::Warning);
      EXPECT_EQ(box.Buttons, TMsgButtons::YesNo);
      // Asking closes the box whatever the answer; a refused password keeps it open.
      EXPECT_TRUE(main->BoxPersona->isHidden());
    } else {
      EXPECT_TRUE(MessageShown(kPasswordMessage));
      EXPECT_FALSE(main->BoxPersona->isHidden());
    }
    // Row gives a negative value for an entry no longer in the list.
    EXPECT_EQ(Row("Анна") >= 0, !c.Deleted);
    if (c.Deleted) {
      EXPECT_EQ(List()->currentRow(), -1);
    }
    EXPECT_EQ(state.UserFile->FindUser("Анна"), !c.Deleted);

    main.reset();
    const auto names = StoredNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Анна"), c.Deleted ? 0 : 1);
    // Three users were stored; a deletion leaves two.
    EXPECT_EQ(names.size(), c.Deleted ? 2u : 3u);
    sink.Clear();
  }
}

TEST_F(MainWindowTest, KeysInTheList) {
  Start();
  FmAdmin->CPasword->setChecked(false);
  // Delete on the fixed entries does nothing.
  for (const char* fixed : {"<Новый пользователь>", "Администратор"}) {
    List()->setCurrentRow(Row(fixed));
    QTest::keyClick(List(), Qt::Key_Delete);
  }
  EXPECT_TRUE(sink.Shown.empty());
  // Two fixed entries and three users, untouched.
  EXPECT_EQ(List()->count(), 5);

  // Space chooses like Enter; Delete on a user asks.
  List()->setCurrentRow(Row("Борис"));
  QTest::keyClick(List(), Qt::Key_Space);
  EXPECT_EQ(main->BoxPersona->title(), "Борис");
  EXPECT_FALSE(main->BoxPersona->isHidden());
  sink.Answers.push_back(TMsgResult::Yes);
  QTest::keyClick(List(), Qt::Key_Delete);
  // Борис is gone with the answer Yes, and no row stays selected.
  EXPECT_EQ(List()->count(), 4);
  ASSERT_EQ(List()->currentRow(), -1);

  // With no entry selected the commands and keys do nothing.
  sink.Clear();
  // With currentRow -1 each of these must return without a message or an open box.
  main->N1->trigger();
  main->N3->trigger();
  main->N4->trigger();
  QTest::keyClick(List(), Qt::Key_Return);
  QTest::keyClick(List(), Qt::Key_Space);
  EXPECT_TRUE(sink.Shown.empty());
  EXPECT_TRUE(main->BoxPersona->isHidden());
  EXPECT_EQ(List()->count(), 4);
}

TEST_F(MainWindowTest, NewUserEntryOpensTheQuestionnaireAndOnlyItsOkLeadsToTheMenu) {
  for (const bool created : {false, true}) {
    SCOPED_TRACE(created);
    Start();
    TFAnketa anketa{state};
    FAnketa = &anketa;
    bool opened = false;
    // The timer fires from the event loop that runs while the questionnaire is open inside Choose,
    // so it sees the dialog up and closes it one way or the other.
    QTimer::singleShot(0, [&] {
      opened = anketa.isVisible();
      if (created) {
        // As the questionnaire does: the new user becomes current, then OK.
        state.CurrentUserName = "Борис";
        anketa.accept();
      } else {
        anketa.reject();
      }
    });
    Choose("<Новый пользователь>");
    // FAnketa points at a local object and is cleared before that object goes out of scope.
    FAnketa = nullptr;
    EXPECT_TRUE(opened);
    EXPECT_EQ(!FmMenu->isHidden(), created);
    // The callback adds no user, only names Борис current, so the list keeps its five entries.
    EXPECT_EQ(List()->count(), 5);
    EXPECT_TRUE(main->BoxPersona->isHidden());
    main.reset();
  }
}

TEST_F(MainWindowTest, AnUnreadableStoreIsReportedAndNeverOverwritten) {
  // A link to a file whose reading fails: the start goes on with an empty list.
  ASSERT_EQ(symlink("/proc/self/mem", (temp / "Users.dat").c_str()), 0);
  Start(false);
  // One message, and the list holds only the two fixed entries, the first selected.
  EXPECT_EQ(sink.Shown.size(), 1u);
  EXPECT_EQ(List()->count(), 2);
  EXPECT_EQ(List()->currentRow(), 0);
  ASSERT_TRUE(state.IniFile);
  main.reset();
  std::error_code ec;
  // Users.dat is still the link after exit: the empty list was not written over it.
  EXPECT_TRUE(std::filesystem::is_symlink(temp / "Users.dat", ec));
}

TEST_F(MainWindowTest, AStoreDamagedAnywhereIsReportedOnceAtStart) {
  const std::string kDamaged = "Файл с данными пользователей поврежден!";
  std::string claims = BuildUsersDat({{MakeUser("Анна"), {}}, {MakeUser("Борис"), {}}});
  // The second record's block count is overwritten after the first user's TUserRecord::Size bytes,
  // so Анна stays whole.
  PutInt32At(claims, TUserRecord::Size + 56, 1001);  // Борис claims 1001 blocks
  struct TCase {
    const char* What;
    std::string Bytes;
    bool Damaged;
    int Users;
  };
  const TCase cases[] = {
      {"whole lab-scale store", LabScaleUsersDat(), false, 200},
      {"lab-scale store cut inside user 100", CutLabScaleUsersDat(100), true, 100},
      {"a user claims 1001 blocks", claims, true, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    temp.WriteFile("Users.dat", c.Bytes);
    sink.Clear();
    Start(false);
    EXPECT_EQ(sink.Texts(),
              c.Damaged ? std::vector<std::string>{kDamaged} : std::vector<std::string>{});
    // Two fixed entries plus the users listed: 200 for the whole store, 100 for the cut one, 2 for
    // the false claim.
    EXPECT_EQ(List()->count(), 2 + c.Users);
    // Signing in a whole user afterwards says nothing more.
    FmAdmin->CPasword->setChecked(false);
    // Row 2 is the first stored user after the fixed entries, whole in every case.
    const QString first = List()->item(2)->text();
    sink.Clear();
    Choose(first);
    // Protection is off, so Return with the empty box signs the user in.
    QTest::keyClick(main->EPasword, Qt::Key_Return);
    EXPECT_FALSE(FmMenu->isHidden());
    EXPECT_FALSE(MessageShown(kDamaged));
    main.reset();
  }
}

TEST_F(MainWindowTest, ProgramFolderFromTheEnvironment) {
  // The folder without its trailing slash, which resolution adds back.
  setenv("VIDOLIK_FOLDER", temp.Path().substr(0, temp.Path().size() - 1).c_str(), 1);
  EXPECT_EQ(TMainForm::ResolveProgramFolder(), temp.Path());
  // An explicit folder overrides the variable; "/x/y" gains its slash to "/x/y/".
  EXPECT_EQ(TMainForm::ResolveProgramFolder("/x/y"), "/x/y/");
  unsetenv("VIDOLIK_FOLDER");
  // With the variable unset the folder falls back to the executable's directory plus "/".
  EXPECT_EQ(TMainForm::ResolveProgramFolder(),
            QCoreApplication::applicationDirPath().toStdString() + "/");
}

}  // namespace
