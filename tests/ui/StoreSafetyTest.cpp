// Users.dat at start and at exit when the file system is not on the program's side: leftovers
// of interrupted saves, a store that cannot be saved, a save that fails at exit, a store that
// could not be read. Nothing a run added may be lost without a word.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <QListWidget>

#include "fixtures/TempFolder.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/MainVL.h"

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

class StoreSafetyTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) savedHome = home;
    setenv("HOME", homeFolder.Path().c_str(), 1);
  }
  void TearDown() override {
    main.reset();
    ResetSharedState();
    setenv("HOME", savedHome.c_str(), 1);
  }
  void WriteStore() {
    temp.WriteFile("Users.dat",
                   BuildUsersDat({{MakeUser("Анна", "abc"), {}}, {MakeUser("Борис"), {}}}));
  }
  void Start() {
    ResetSharedState();
    main = std::make_unique<TMainForm>(temp.Path());
  }
  // What a run adds: a new user, and an exercise with one answer for Анна.
  void AddRecordsOfARun() {
    UserFile->AddUser(MakeUser("Новичок"));
    TUserRecord anna;
    UserFile->ReadUser("Анна", anna);
    UserFile->AddExercise(anna, MakeHeader(5));
    UserFile->AddAnswer(MakeAnswer(1, "кот", true));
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

  TTempFolder temp;
  TTempFolder homeFolder;
  std::string savedHome;
  TPerson person;
  std::unique_ptr<TMainForm> main;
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
  UserFile->AddUser(MakeUser("Новичок"));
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

}  // namespace
