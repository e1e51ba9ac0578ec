// Users.dat at start and at exit when the file system is not on the program's side: leftovers
// of interrupted saves, a store that cannot be saved, a save that fails at exit, a store that
// could not be read. Nothing a run added may be lost without a word.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "fixtures/ErrorOf.h"
#include "fixtures/MainWindow.h"
#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Unprivileged.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/AnketaVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/ResultVL.h"
#include "trainer/ui/TestVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

namespace fs = std::filesystem;

// The person in front of the messages: answers each question by `answer`, which may also
// change the world first (mend the folder, say).
class TPerson : public TScopedRecordingSink {
public:
  std::function<TMsgResult(const std::string& text)> Answer;
  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                        TMsgButtons buttons) override {
    TRecordingSink::MessageBox(text, caption, icon, buttons);
    if (buttons == TMsgButtons::RetryCancel) ++questions;
    return Answer && buttons == TMsgButtons::RetryCancel ? Answer(text) : TMsgResult::Ok;
  }
  int questions = 0;
};

// The rescue copies in a folder.
std::vector<std::string> RescueCopies(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("Users-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".dat")
      found.push_back(e.path().string());
  }
  return found;
}

class StoreSafetyTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) savedHome = home;
    setenv("HOME", homeFolder.Path().c_str(), 1);
  }
  void TearDown() override {
    TMainWindowFixture::TearDown();  // the window saves at its end, under the home above
    setenv("HOME", savedHome.c_str(), 1);
  }
  void WriteStore() {
    temp.WriteFile("Users.dat",
                   BuildUsersDat({{MakeUser("Анна", "abc"), {}}, {MakeUser("Борис"), {}}}));
  }
  // What a run adds: a new user, and an exercise with one answer for Анна.
  void AddRecordsOfARun() {
    state.UserFile->AddUser(MakeUser("Новичок"));
    TUserRecord anna;
    state.UserFile->ReadUser("Анна", anna);
    state.UserFile->AddExercise(anna, MakeHeader(5));
    state.UserFile->AddAnswer(MakeAnswer(1, "кот", true));
  }
  // The run's records are all in the store at `path`.
  void ExpectRecordsOfTheRun(const std::string& path, bool withStoredUsers) {
    TUserFile store;
    store.LoadFromFile(path);
    std::vector<std::string> names;
    store.GetUserNames(names);
    if (!withStoredUsers) {
      EXPECT_EQ(names, (std::vector<std::string>{"Новичок"}));
      return;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Анна", "Борис", "Новичок"}));
    TUserRecord anna;
    store.ReadUser("Анна", anna);
    ASSERT_EQ(anna.ExerciseCount, 1);
    TExerciseHeader header;
    store.ReadExerciseHeader(header);
    EXPECT_EQ(header.AnswerCount, 1);
    TAnswerRecord answer;
    store.ReadAnswer(answer);
    EXPECT_EQ(answer.AnswerText, "кот");
  }
  // Makes Users.dat impossible to write, for root too: a folder takes its name.
  void BlockUsersDat() {
    fs::remove(temp / "Users.dat");
    fs::create_directory(temp / "Users.dat");
  }

  TTempFolder homeFolder;
  std::string savedHome;
  TPerson person;  // made after the fixture's recorder, it takes the messages in its place
};

TEST_F(StoreSafetyTest, TemporaryFilesLeftByInterruptedSavesAreRemovedAtStart) {
  WriteStore();
  const std::string stored = ReadWholeFile(temp / "Users.dat");
  temp.WriteFile("Users.dat.tmp~", std::string(100000, 'u'));
  temp.WriteFile("Config.ini.tmp~", "[Меню");
  Start();
  EXPECT_FALSE(fs::exists(temp / "Users.dat.tmp~"));
  EXPECT_FALSE(fs::exists(temp / "Config.ini.tmp~"));
  EXPECT_EQ(main->ListNames->count(), 4);
  EXPECT_TRUE(person.Shown.empty());
  main.reset();
  EXPECT_TRUE(ReadWholeFile(temp / "Users.dat") == stored);
}

// Saves in place of both files were cut off by a kill after their copies were whole, in the
// middle of writing the new content over the old: the start ends them, says so, and reads the
// store and the settings as they were saved.
TEST_F(StoreSafetyTest, SavesCutOffInPlaceArePutBackAtStart) {
  if (!TLab::TwoUsers()) GTEST_SKIP() << "needs root to save as another user";
  WriteStore();
  const std::string saved = BuildUsersDat(
      {{MakeUser("Анна", "abc"), {}}, {MakeUser("Борис"), {}}, {MakeUser("Вера"), {}}});
  temp.WriteFile("Config.ini", Utf8ToCp1251("[Меню]\r\nАнкета=1\r\n"));
  const std::string savedIni = Utf8ToCp1251("[Меню]\r\nАнкета=0\r\n");
  // The files are another user's, in a folder that takes no new file from them.
  ::chmod(temp.Path().c_str(), 0755);
  const TTrainee owner{kNobody, ""};
  for (const auto& [name, bytes] :
       {std::pair{"Users.dat", &saved}, std::pair{"Config.ini", &savedIni}}) {
    const std::string path = temp / name;
    ASSERT_EQ(::chown(path.c_str(), owner.Uid, kLabGroup), 0);
    const std::string_view content = *bytes;
    const std::size_t half = content.size() / 2;
    // Cut after the copy (two pieces) and the first half of the front.
    ASSERT_TRUE(CutSave(owner, path, {content.substr(0, half), content.substr(half)}, 3));
  }
  Start();
  ASSERT_EQ(person.Shown.size(), 2u);
  for (const std::string name : {"Users.dat", "Config.ini"}) {
    const auto& shown = person.Shown[name == "Users.dat" ? 0 : 1];
    EXPECT_EQ(shown.Text, "В прошлый раз программа была прервана во время записи файла " +
                              temp / name +
                              ".\nФайл восстановлен из копии, записанной перед этим, и содержит "
                              "всё, что тогда сохранялось.");
    EXPECT_EQ(shown.Kind, "message");  // a plain notice, its OK button alone
  }
  EXPECT_EQ(main->ListNames->count(), 5);
  EXPECT_FALSE(FmAdmin->CAnketa->isChecked());
  EXPECT_TRUE(ReadWholeFile(temp / "Config.ini") == savedIni);
  EXPECT_EQ(fs::file_size(temp / "Config.ini"), savedIni.size());
  main.reset();
  EXPECT_TRUE(ReadWholeFile(temp / "Users.dat") == saved);
  EXPECT_EQ(fs::file_size(temp / "Users.dat"), saved.size());
}

TEST_F(StoreSafetyTest, AFailedSaveAtExitIsTriedAgainWhenThePersonAsks) {
  WriteStore();
  Start();
  AddRecordsOfARun();
  BlockUsersDat();
  // The first question is answered after mending nothing, the second after mending the folder.
  person.Answer = [&](const std::string&) {
    if (person.questions == 2) fs::remove(temp / "Users.dat");
    return TMsgResult::Retry;
  };
  main.reset();
  ASSERT_EQ(person.questions, 2);
  EXPECT_EQ(person.Shown[0].Text,
            "Не удалось записать файл " + temp / "Users.dat" +
                ": это папка\nРезультаты этого сеанса ещё не сохранены. Повторить попытку?");
  EXPECT_EQ(person.Shown[0].Caption, "Внимание!");
  EXPECT_EQ(person.Shown.size(), 2u);  // no further message once it is saved
  for (const auto& question : person.Shown) EXPECT_EQ(question.Icon, TMsgIcon::Warning);
  ExpectRecordsOfTheRun(temp / "Users.dat", true);
  EXPECT_TRUE(RescueCopies(temp.Path()).empty());
}

TEST_F(StoreSafetyTest, GivingUpWritesTheWholeStoreToARescueCopyThatTheMessageNames) {
  struct TCase {
    const char* Name;
    bool ProgramFolderGone;  // then the copy goes to the home folder
  };
  for (const TCase c : {TCase{"program folder", false}, TCase{"home folder", true}}) {
    SCOPED_TRACE(c.Name);
    WriteStore();
    Start();
    AddRecordsOfARun();
    if (c.ProgramFolderGone)
      fs::remove_all(temp.Path());
    else
      BlockUsersDat();
    person.Answer = [](const std::string&) { return TMsgResult::Cancel; };
    main.reset();
    EXPECT_EQ(person.questions, 1);
    const std::string folder = c.ProgramFolderGone ? homeFolder.Path() : temp.Path();
    const auto copies = RescueCopies(folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fs::path(copies[0]).filename().string().size(),
              std::string("Users-2026-12-14-11-44-24.dat").size());
    ExpectRecordsOfTheRun(copies[0], true);
    ASSERT_EQ(person.Shown.size(), 2u);
    EXPECT_EQ(person.Shown[1].Text, "Файл " + temp / "Users.dat" +
                                        " записать не удалось.\nВсе данные пользователей "
                                        "сохранены в файл " +
                                        copies[0] + "\nСообщите об этом администратору.");
    EXPECT_EQ(person.Shown[1].Icon, TMsgIcon::Warning);
    fs::remove(copies[0]);
    fs::create_directories(temp.Path());
    fs::remove_all(temp / "Users.dat");
    person.Clear();
    person.questions = 0;
  }
}

// The program's folder moved away while it runs and a copy put in its place, where a second
// program, not refused there, has saved its own work since. Nothing is written into the copy:
// the settings are refused, and the exit save goes to a rescue copy in the program's own
// folder, wherever it is now, with messages that name both folders.
TEST_F(StoreSafetyTest, AFolderPutInPlaceOfTheProgramsOwnGetsNothingFromIt) {
  const std::string app = temp.MakeDir("app");
  const std::string moved = temp / "app.old/";
  temp.WriteFile("app/Users.dat",
                 BuildUsersDat({{MakeUser("Анна", "abc"), {}}, {MakeUser("Борис"), {}}}));
  temp.WriteFile("app/Config.ini", "[Настройки]\r\nАнкета=1\r\n");
  TInstanceLock lock(app);
  ASSERT_TRUE(lock.Acquire());
  state = TSharedState{};
  main = std::make_unique<TMainForm>(state, app, lock);
  AddRecordsOfARun();

  // mv app app.old; cp -a app.old app; the second program there adds Глеб and quits.
  fs::rename(app, moved);
  fs::copy(moved, app, fs::copy_options::recursive);
  {
    TInstanceLock second(app);
    EXPECT_TRUE(second.Acquire());
    TUserFile store;
    store.LoadFromFile(app + "Users.dat");
    store.AddUser(MakeUser("Глеб"));
    store.SaveToFile(app + "Users.dat");
  }
  const std::string theirs = ReadWholeFile(app + "Users.dat");
  const std::string theirSettings = ReadWholeFile(app + "Config.ini");
  const std::string replaced = "Папка программы " + app +
                               " подменена: папку, в которой запущена программа, переместили в " +
                               moved + ", а по прежнему пути теперь другая папка.";

  EXPECT_EQ(ErrorOf([] { FmAdmin->sBitBtn2Click(); }),
            replaced + "\nНастройки не записаны в файл " + app + "Config.ini.");
  EXPECT_EQ(ReadWholeFile(app + "Config.ini"), theirSettings);
  EXPECT_EQ(ReadWholeFile(moved + "Config.ini"), "[Настройки]\r\nАнкета=1\r\n");

  person.Answer = [](const std::string&) { return TMsgResult::Cancel; };
  main.reset();
  EXPECT_EQ(ReadWholeFile(app + "Users.dat"), theirs);
  EXPECT_TRUE(RescueCopies(app).empty());
  const auto copies = RescueCopies(moved);
  ASSERT_EQ(copies.size(), 1u);
  ExpectRecordsOfTheRun(copies[0], true);
  ASSERT_EQ(person.Shown.size(), 2u);
  EXPECT_EQ(person.Shown[0].Text,
            replaced + "\nФайл " + app +
                "Users.dat не записан, чтобы не стереть чужие данные.\n"
                "Результаты этого сеанса ещё не сохранены. Повторить попытку?");
  EXPECT_EQ(person.Shown[1].Text, "Файл " + app +
                                      "Users.dat записать не удалось.\nВсе данные пользователей "
                                      "сохранены в файл " +
                                      copies[0] + "\nСообщите об этом администратору.");
}

// Neither the program folder nor the home folder takes a copy: the person is asked again,
// as every question of the program asks, with the exclamation icon.
TEST_F(StoreSafetyTest, WhenNoRescueCopyCanBeWrittenThePersonIsAskedAgain) {
  WriteStore();
  Start();
  AddRecordsOfARun();
  fs::remove_all(temp.Path());
  fs::remove_all(homeFolder.Path());
  person.Answer = [](const std::string&) { return TMsgResult::Cancel; };
  main.reset();
  ASSERT_EQ(person.questions, 2);
  EXPECT_NE(person.Shown[1].Text.find("\nРезультаты этого сеанса не сохранены. Повторить попытку?"),
            std::string::npos)
      << person.Shown[1].Text;
  for (const auto& question : person.Shown) {
    EXPECT_EQ(question.Caption, "Внимание!");
    EXPECT_EQ(question.Icon, TMsgIcon::Warning);
    EXPECT_EQ(question.Buttons, TMsgButtons::RetryCancel);
  }
}

TEST_F(StoreSafetyTest, AStoreUnreadAtStartIsNeverWrittenOverAndTheRunsAdditionsAreRescued) {
  // A link to a file whose reading fails.
  ASSERT_EQ(symlink("/proc/self/mem", (temp / "Users.dat").c_str()), 0);
  Start();
  ASSERT_EQ(person.Shown.size(), 1u);  // the reading error
  state.UserFile->AddUser(MakeUser("Новичок"));
  person.Clear();
  main.reset();
  EXPECT_TRUE(fs::is_symlink(temp / "Users.dat"));
  const auto copies = RescueCopies(temp.Path());
  ASSERT_EQ(copies.size(), 1u);
  ExpectRecordsOfTheRun(copies[0], false);
  ASSERT_EQ(person.Shown.size(), 1u);
  EXPECT_EQ(person.Shown[0].Text,
            "Файл " + temp / "Users.dat" +
                " не удалось прочитать при запуске программы, поэтому он не перезаписан.\n"
                "Пользователи и результаты этого сеанса сохранены в файл " +
                copies[0] + "\nСообщите об этом администратору.");
}

TEST_F(StoreSafetyTest, AStoreThatCannotBeSavedIsReportedOnceAtStartAndTheProgramGoesOn) {
  WriteStore();
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  limit.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  Start();
  setrlimit(RLIMIT_FSIZE, &saved);
  ASSERT_EQ(person.Shown.size(), 1u);
  EXPECT_EQ(person.Shown[0].Text,
            "Данные пользователей не удастся сохранить в папке " + temp.Path() +
                ": файл превышает допустимый размер.\nОбратитесь к администратору.");
  EXPECT_EQ(person.Shown[0].Caption, "Внимание!");
  EXPECT_EQ(person.Shown[0].Icon, TMsgIcon::Warning);
  EXPECT_EQ(main->ListNames->count(), 4);
  main.reset();
  EXPECT_EQ(person.Shown.size(), 1u);  // saved at exit, with the limit gone
}

// What the program can read of every user in the list, as the menu reads it: the record and
// the results, or the store's message.
std::vector<std::string> ResultsOfEveryListedUser(TSharedState& state, QListWidget* list) {
  std::vector<std::string> read;
  for (int i = 2; i < list->count(); ++i) {
    const std::string name = list->item(i)->text().toStdString();
    std::string got = name + "|";
    try {
      state.UserFile->ReadUser(name, state.CurrentUser);
      got += UserBytes(state.CurrentUser);
      LoadUserResults(state);
      for (std::size_t k = 0; k < state.ExerciseHeaders.size(); ++k) {
        got += "|" + HeaderBytes(state.ExerciseHeaders[k]);
        for (const TAnswerRecord& a : state.ExerciseAnswers[k]) got += AnswerBytes(a);
      }
    } catch (const EError& e) {
      got += e.what();
    }
    read.push_back(got);
  }
  return read;
}

// A user created on a store cut inside another user's claimed blocks, as measured on the
// lab-scale store: the new user reaches the menu, runs a set, and after a restart signs in
// and finds the set's results; every user that could be read before reads the same.
TEST_F(StoreSafetyTest, AUserCreatedOnACutStoreKeepsTheResultsOfItsRun) {
  // Cut at byte 32,698,000: user 101 claims 30 blocks, of which 13 are whole.
  temp.WriteFile("Users.dat", LabScaleUsersDat().substr(0, 32698000));
  for (const char* set : {"Набор1", "Набор2"})
    WriteSetFolder(temp, std::string("Картинки/Упражнение1/") + set, 2, SimpleSetLines(2, {"кот"}));
  Start();
  EXPECT_EQ(person.Texts(), std::vector<std::string>{kStoreDamagedText});
  ASSERT_EQ(main->ListNames->count(), 2 + 101);
  const std::vector<std::string> before = ResultsOfEveryListedUser(state, main->ListNames);
  FmAdmin->CAnketa->setChecked(false);
  FmAdmin->CPasword->setChecked(false);
  FmAdmin->TMax->setValue(1);

  // The previous user in the menu, then the new one from the list.
  state.CurrentUserName = "Пользователь 7";
  FmMenu->show();
  FmMenu->RefreshMenu();
  TFAnketa anketa{state};
  FAnketa = &anketa;
  TFTest run{state};
  FTest = &run;
  run.SetTickInterval(2);
  main->ListNames->setCurrentRow(0);
  QTimer::singleShot(0, &anketa, [&] {
    anketa.EditName->setText("NewAfterCut");
    QTest::mouseClick(anketa.BitBtn1, Qt::LeftButton);
  });
  person.Clear();
  Guarded([&] { main->ListNamesDblClick(); });
  EXPECT_TRUE(person.Texts().empty()) << person.Texts().front();
  EXPECT_EQ(FmMenu->LName->text(), "NewAfterCut");
  ASSERT_TRUE(FmMenu->BTest->isEnabled());

  // The first set of exercise 1, both pictures answered "кот", as a person goes through it,
  // then back to the menu.
  QTimer driver;
  driver.setInterval(1);
  int answered = 0;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (!run.isVisible()) return;
    if (run.Run.AnswerPending && run.EOtvet->isVisible()) {
      run.EOtvet->setText("кот");
      QTest::keyClick(run.EOtvet, Qt::Key_Return);
      ++answered;
    } else if (answered == 2 && run.Bback->isVisible() && run.Bback->isEnabled()) {
      QTest::mouseClick(run.Bback, Qt::LeftButton);
    } else if (run.BNextPic->isVisible() && run.BNextPic->isEnabled()) {
      QTest::mouseClick(run.BNextPic, Qt::LeftButton);
    } else if (run.sLabel2->isVisible()) {
      QTest::keyClick(&run, Qt::Key_Space);
    }
  });
  driver.start();
  QTimer::singleShot(30000, &run, [&] { run.done(99); });
  Guarded([&] { QTest::mouseClick(FmMenu->BTest, Qt::LeftButton); });
  driver.stop();
  EXPECT_TRUE(person.Texts().empty()) << person.Texts().front();
  FTest = nullptr;
  FAnketa = nullptr;

  // Saved at exit, loaded at the next start, signed in from the list.
  main.reset();
  person.Clear();
  Start();
  EXPECT_EQ(person.Texts(), std::vector<std::string>{kStoreDamagedText});
  std::vector<std::string> after = ResultsOfEveryListedUser(state, main->ListNames);
  const auto added = std::find_if(after.begin(), after.end(), [](const std::string& r) {
    return r.rfind("NewAfterCut|", 0) == 0;
  });
  ASSERT_NE(added, after.end());
  after.erase(added);
  EXPECT_TRUE(after == before);

  FmAdmin->CPasword->setChecked(false);
  const auto entries = main->ListNames->findItems("NewAfterCut", Qt::MatchExactly);
  ASSERT_EQ(entries.size(), 1);
  main->ListNames->setCurrentItem(entries.front());
  person.Clear();
  main->ListNamesDblClick();
  main->BOkClick();
  EXPECT_TRUE(person.Texts().empty()) << person.Texts().front();
  EXPECT_FALSE(FmMenu->isHidden());
  EXPECT_EQ(FmMenu->LName->text(), "NewAfterCut");
  EXPECT_EQ(FmMenu->LP->text(), "1");
  ASSERT_TRUE(FmMenu->BResult->isEnabled());
  ASSERT_EQ(state.ExerciseHeaders.size(), 1u);
  EXPECT_EQ(state.ExerciseHeaders[0].PicturesPerSet, 2);
  ASSERT_EQ(state.ExerciseAnswers[0].size(), 2u);
  for (const TAnswerRecord& a : state.ExerciseAnswers[0]) {
    EXPECT_EQ(a.AnswerText, "кот");
    EXPECT_TRUE(a.Correct);
  }
  // The results view shows the user's tree with the block.
  FmMenu->BResultClick();
  ASSERT_EQ(FmResult->TreeU->topLevelItemCount(), 1);
  EXPECT_EQ(FmResult->TreeU->topLevelItem(0)->text(0), "NewAfterCut");
  EXPECT_EQ(FmResult->TreeU->topLevelItem(0)->childCount(), 1);
}

}  // namespace
