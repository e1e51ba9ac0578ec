// Whole-file saves must leave the old file or the new one, never a torn one: a process killed
// in the middle of a save, a folder that refuses the write, a disk that runs out of room.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"

namespace {

// Runs `save` over and over in a child process and kills it at a random moment, several
// times; after every kill `check` must find a whole file.
void KillWhileSaving(const std::function<void(int)>& save, const std::function<void()>& check) {
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) save(i);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    check();
  }
}

// Runs `action` in a child process whose files may not grow past `limit` bytes, as on a disk
// that is full; returns the child's exit code.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& action) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    _exit(action());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string StoreOf(int users, int answers) {
  std::vector<TFixtureUser> list;
  for (int u = 0; u < users; ++u) {
    TFixtureUser user{MakeUser("Пользователь " + std::to_string(u)), {}};
    TFixtureBlock block{MakeHeader(10), {}};
    for (int a = 0; a < answers; ++a) block.Answers.push_back(MakeAnswer(a % 10 + 1, "кот", true));
    user.Blocks.push_back(block);
    list.push_back(user);
  }
  return BuildUsersDat(list);
}

TEST(InterruptedSave, KilledWhileWritingUsersDatLeavesAStoreThatLoads) {
  TTempFolder folder;
  const std::string path = folder / "Users.dat";
  const std::string small = StoreOf(3, 10), large = StoreOf(300, 100);
  WriteFileAtomic(path, small);
  KillWhileSaving(
      [&](int i) {
        TUserFile store;
        store.LoadFromBytes(i % 2 ? small : large);
        store.SaveToFile(path);
      },
      [&] {
        const std::string now = ReadWholeFile(path);
        EXPECT_TRUE(now == small || now == large) << "torn file of " << now.size() << " bytes";
      });
}

TEST(InterruptedSave, KilledWhileWritingConfigIniLeavesAFileThatReads) {
  TTempFolder folder;
  const std::string path = folder / "Config.ini";
  KillWhileSaving(
      [&](int i) {
        TIniFile ini(path);
        ini.WriteInteger("Тест памяти", "Время начала", i % 2 ? 5 : 15);
        ini.WriteString("Меню", "Фон", std::string(20000, i % 2 ? 'a' : 'b'));
      },
      [&] {
        TIniFile ini(path);
        const int start = ini.ReadInteger("Тест памяти", "Время начала", -1);
        EXPECT_TRUE(start == 5 || start == 15 || start == -1) << start;
        const std::string fon = ini.ReadString("Меню", "Фон", "");
        EXPECT_TRUE(fon.empty() || fon.size() == 2047) << fon.size();
      });
}

TEST(InterruptedSave, KilledWhileWritingASetFileLeavesASetThatLoads) {
  TTempFolder folder;
  TScopedRecordingSink messages;
  const std::string set = WriteSetFolder(folder, "Набор1", 5, SimpleSetLines(5, {"кот, кошка"}));
  const std::string longer = SetFileBytes(5, SimpleSetLines(5, {std::string(3000, 'x') + ", кот"}));
  const std::string shorter = ReadWholeFile(set + "Набор.txt");
  KillWhileSaving([&](int i) { WriteFileAtomic(set + "Набор.txt", i % 2 ? shorter : longer); },
                  [&] { EXPECT_TRUE(LoadSet(set)); });
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(RefusedSave, ReadOnlyFolderGivesTheReasonAndKeepsTheOldFile) {
  TTempFolder folder;
  const std::string path = folder / "Users.dat";
  WriteFileAtomic(path, "old");
  chmod(path.c_str(), 0644);
  chmod(folder.Path().c_str(), 0555);
  // Root writes into read-only folders; the save is tried by an ordinary user then.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
    TUserFile store;
    store.LoadFromBytes(StoreOf(1, 1));
    try {
      store.SaveToFile(path);
    } catch (const EInOutError& e) {
      const std::string text = e.what();
      _exit(text.find(path) != std::string::npos && text.find("нет доступа") != std::string::npos
                ? 0
                : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(folder.Path().c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: the message lacks the file or the reason";
  EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST(RefusedSave, FullDiskGivesAnErrorAndKeepsTheOldFile) {
  TTempFolder folder;
  const std::string users = folder / "Users.dat";
  const std::string ini = folder / "Config.ini";
  WriteFileAtomic(users, "old store");
  WriteFileAtomic(ini, "[Меню]\r\nАнкета=1\r\n");
  const std::string oldIni = ReadWholeFile(ini);

  // 0: the error came as EInOutError with the reason; 1: no error; 2: another exception.
  const auto expectInOutError = [](const std::function<void()>& save) {
    try {
      save();
    } catch (const EInOutError& e) {
      return std::string(e.what()).empty() ? 2 : 0;
    } catch (...) {
      return 2;
    }
    return 1;
  };
  EXPECT_EQ(WithFileSizeLimit(4096,
                              [&] {
                                return expectInOutError([&] {
                                  TUserFile store;
                                  store.LoadFromBytes(StoreOf(50, 50));
                                  store.SaveToFile(users);
                                });
                              }),
            0);
  EXPECT_EQ(WithFileSizeLimit(16,
                              [&] {
                                return expectInOutError([&] {
                                  TIniFile(ini).WriteString("Меню", "Фон", std::string(100, 'f'));
                                });
                              }),
            0);
  EXPECT_EQ(ReadWholeFile(users), "old store");
  EXPECT_EQ(ReadWholeFile(ini), oldIni);
  // No temporary file is left behind.
  EXPECT_FALSE(FileExists(users + ".tmp~"));
}

// The temporary file of a save that was killed stays beside the target; the clean-up removes
// it, but never the temporary file of a save another process is making at that moment.
TEST(StaleTemporary, LeftByAKilledSaveIsRemovedOneBeingWrittenStays) {
  TTempFolder folder;
  const std::string path = folder / "Набор.txt";
  const std::string temp = path + ".tmp~";
  WriteFileAtomic(path, "old");
  // A large content in many pieces, so that the save can be caught in the middle.
  const std::string block(65536, 'n');
  const std::vector<std::string_view> pieces(1024, block);
  const off_t total = static_cast<off_t>(block.size() * pieces.size());
  const auto startSave = [&] {
    const pid_t child = fork();
    if (child == 0) {
      try {
        WriteFileAtomicPieces(path, pieces);
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    return child;
  };
  // Waits until the child has written part of its temporary file; false when it got done.
  const auto caughtInTheMiddle = [&](pid_t child) {
    for (;;) {
      struct stat st {};
      if (::stat(temp.c_str(), &st) == 0 && st.st_size > 0 && st.st_size < total) return true;
      if (waitpid(child, nullptr, WNOHANG) == child) return false;
    }
  };

  // Killed: the temporary file stays until the clean-up.
  bool tried = false;
  for (int round = 0; round < 5 && !tried; ++round) {
    const pid_t child = startSave();
    if (!caughtInTheMiddle(child)) continue;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    tried = true;
    ASSERT_TRUE(FileExists(temp));
    RemoveStaleTemporary(path);
    EXPECT_FALSE(FileExists(temp));
    EXPECT_EQ(ReadWholeFile(path), "old");
  }
  ASSERT_TRUE(tried) << "no save was caught in the middle";

  // Stopped in the middle of its write: the clean-up leaves the file alone, and the save
  // goes on to its end when the process continues.
  tried = false;
  for (int round = 0; round < 5 && !tried; ++round) {
    const pid_t child = startSave();
    if (!caughtInTheMiddle(child)) continue;
    kill(child, SIGSTOP);
    int status = 0;
    waitpid(child, &status, WUNTRACED);
    if (!FileExists(temp)) {  // stopped only after its rename
      kill(child, SIGCONT);
      waitpid(child, nullptr, 0);
      WriteFileAtomic(path, "old");
      continue;
    }
    tried = true;
    RemoveStaleTemporary(path);
    EXPECT_TRUE(FileExists(temp));
    kill(child, SIGCONT);
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, total);
    EXPECT_FALSE(FileExists(temp));
  }
  ASSERT_TRUE(tried) << "no save was caught in the middle";

  // Two saves at once (two programs writing the same set): the later one waits for the
  // earlier one, and each leaves a whole file; the one that ends last wins.
  tried = false;
  for (int round = 0; round < 5 && !tried; ++round) {
    const pid_t child = startSave();
    if (!caughtInTheMiddle(child)) continue;
    kill(child, SIGSTOP);
    waitpid(child, nullptr, WUNTRACED);
    if (!FileExists(temp)) {
      kill(child, SIGCONT);
      waitpid(child, nullptr, 0);
      continue;
    }
    tried = true;
    std::thread resume([child] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      kill(child, SIGCONT);
    });
    WriteFileAtomic(path, "mine");
    resume.join();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string now = ReadWholeFile(path);
    EXPECT_TRUE(now == "mine") << "a file of " << now.size() << " bytes";
    EXPECT_FALSE(FileExists(temp));
  }
  ASSERT_TRUE(tried) << "no save was caught in the middle";
}

}  // namespace
