// One running program per folder, whoever starts it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "fixtures/TempFolder.h"
#include "fixtures/Unprivileged.h"
#include "platform/core/InstanceLock.h"

namespace {

// A process that holds the lock on `folder` (as nobody when `unprivileged`, else as this
// process's user) until it is ended; `Took` tells whether it got the lock. With `fileOnly`
// it locks only the lock file, as the program on another machine of a network share does:
// its lock on the folder stays on its own machine, the file's reaches the file server.
class THolder {
public:
  THolder(const std::string& folder, bool unprivileged, bool fileOnly = false) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      char answer = 'x';
      if (!unprivileged || ::geteuid() != 0 ||
          (::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0)) {
        TInstanceLock lock(folder);
        if (fileOnly) {
          const int fd =
              ::open((folder + "/" + TInstanceLock::kLockFileName).c_str(), O_RDWR | O_CLOEXEC);
          answer = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        } else {
          answer = lock.Acquire() ? 'y' : 'n';
        }
        [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
        for (;;) ::pause();  // killed by the destructor, without any clean-up of its own
      }
      [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    if (::read(ready[0], &answer, 1) == 1) Took = answer == 'y';
    ::close(ready[0]);
  }
  ~THolder() { End(); }
  void End() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool Took = false;

private:
  pid_t pid_ = -1;
};

}  // namespace

TEST(InstanceLock, OneHolderPerFolderAndNothingMadeInIt) {
  TTempFolder dir;
  const std::string other = dir.MakeDir("другая папка");
  TInstanceLock first(dir.Path());
  TInstanceLock second(dir.Path());
  TInstanceLock elsewhere(other);

  EXPECT_TRUE(first.Acquire());
  EXPECT_TRUE(first.Acquire());  // taking it again is harmless
  EXPECT_FALSE(second.Acquire());
  EXPECT_TRUE(elsewhere.Acquire());  // another program folder has its own lock
  first.Release();
  EXPECT_TRUE(second.Acquire());
  // The folder holds only what was there: the lock leaves no file behind for anyone.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"другая папка"});

  TInstanceLock missing(dir / "нет такой папки");
  EXPECT_FALSE(missing.Acquire());
}

// The lock file the install lays out in the folder "prog", open to every user.
std::string WriteLockFile(const TTempFolder& temp) {
  const std::string file = temp.WriteFile(std::string("prog/") + TInstanceLock::kLockFileName, "");
  ::chmod(file.c_str(), 0666);
  return file;
}

// Held by another program, or not to be locked by this user at all: the person is told which.
TEST(InstanceLock, TheRefusalNamesItsCause) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start one program as another user";
  TTempFolder temp;
  ::chmod(temp.Path().c_str(), 0755);
  const std::string folder = temp.MakeDir("prog");
  THolder holder(folder, true);
  ASSERT_TRUE(holder.Took);
  EXPECT_EQ(AsNobody([&]() -> std::string {
              TInstanceLock second(folder);
              if (second.Acquire()) return "took a held lock";
              return second.RefusalText();
            }),
            "Программа уже запущена в этой папке.");
  holder.End();

  // Nothing running; the folder may be entered but not opened by the user (mode 711).
  ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
  EXPECT_EQ(AsNobody([&]() -> std::string {
              TInstanceLock lock(folder);
              if (lock.Acquire()) return "took the lock of a folder it cannot open";
              if (lock.Failure() != EACCES) return "failure " + std::to_string(lock.Failure());
              return lock.RefusalText();
            }),
            "Программа не может занять папку " + folder +
                ": нет доступа.\nОбратитесь к администратору.");
  TInstanceLock missing(temp / "нет такой папки");
  EXPECT_FALSE(missing.Acquire());
  EXPECT_EQ(missing.RefusalText(),
            "Программа не может занять папку " + temp / "нет такой папки" +
                ": файл или папка не найдены.\nОбратитесь к администратору.");
}

// A program on another machine of a network share holds only the lock file as far as this
// machine can see: the program here is refused all the same, and its own lock is seen there.
TEST(InstanceLock, TheLockFileHeldElsewhereRefusesTheProgram) {
  TTempFolder temp;
  ::chmod(temp.Path().c_str(), 0755);
  const std::string folder = temp.MakeDir("prog");
  const std::string file = WriteLockFile(temp);
  {
    THolder elsewhere(folder, true, true);
    ASSERT_TRUE(elsewhere.Took);
    TInstanceLock here(folder);
    EXPECT_FALSE(here.Acquire());
    EXPECT_EQ(here.Failure(), 0);
    EXPECT_EQ(here.RefusalText(), "Программа уже запущена в этой папке.");
    elsewhere.End();
    EXPECT_TRUE(here.Acquire());
    THolder later(folder, true, true);
    EXPECT_FALSE(later.Took);  // the lock file is held by the program here
  }
  // A lock file this user cannot open for writing leaves the folder's lock alone at work.
  ::chmod(file.c_str(), 0644);
  EXPECT_EQ(AsNobody([&]() -> std::string {
              TInstanceLock lock(folder);
              return lock.Acquire() ? "" : "refused where only the folder can be locked";
            }),
            "");
  // Something else in its place is never opened for writing or waited on.
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
  TInstanceLock lock(folder);
  EXPECT_TRUE(lock.Acquire());
}

TEST(InstanceLock, EndsWithTheProcessThatHeldIt) {
  TTempFolder dir;
  THolder holder(dir.Path(), false);
  EXPECT_TRUE(holder.Took);
  TInstanceLock lock(dir.Path());
  EXPECT_FALSE(lock.Acquire());
  holder.End();
  EXPECT_TRUE(lock.Acquire());
}

// A shared install: the folder is root's, the store and the settings are the user's. The user
// cannot create a file there, root can; the second program is refused in either order.
TEST(InstanceLock, TheSecondProgramIsRefusedWhicheverUserStartedTheFirst) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start one program as another user";
  TTempFolder temp;
  ::chmod(temp.Path().c_str(), 0755);
  const std::string folder = temp.MakeDir("prog");
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  for (const char* name : {"Users.dat", "Config.ini"}) {
    const std::string file = temp.WriteFile(std::string("prog/") + name, "");
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNoGroup), 0);
  }
  WriteLockFile(temp);
  for (const bool nobodyFirst : {true, false}) {
    SCOPED_TRACE(nobodyFirst ? "nobody, then root" : "root, then nobody");
    THolder first(folder, nobodyFirst);
    EXPECT_TRUE(first.Took);
    if (nobodyFirst) {
      TInstanceLock second(folder);
      EXPECT_FALSE(second.Acquire());
    } else {
      EXPECT_EQ(AsNobody([&]() -> std::string {
                  TInstanceLock second(folder);
                  return second.Acquire() ? "nobody took the lock root holds" : "";
                }),
                "");
    }
    first.End();
    // Free again for either user.
    EXPECT_EQ(AsNobody([&]() -> std::string {
                TInstanceLock again(folder);
                return again.Acquire() ? "" : "nobody was refused a free folder";
              }),
              "");
  }
}

// A folder moved away while the program runs, another put in its place: the program knows
// its own folder from the other, and where its own is now.
TEST(InstanceLock, AFolderPutInPlaceOfTheOneLockedIsToldApart) {
  TTempFolder temp;
  const std::string folder = temp.MakeDir("app");
  TInstanceLock lock(folder);
  EXPECT_TRUE(lock.Names(folder));
  EXPECT_EQ(lock.ReplacedText(folder), "");
  ASSERT_TRUE(lock.Acquire());
  EXPECT_TRUE(lock.Names(folder));
  EXPECT_EQ(lock.WhereNow(), folder);
  EXPECT_EQ(lock.ReplacedText(folder), "");

  std::filesystem::rename(temp / "app", temp / "app.old");
  EXPECT_FALSE(lock.Names(folder));
  EXPECT_EQ(lock.WhereNow(), temp / "app.old/");
  EXPECT_EQ(lock.ReplacedText(folder), "Папка программы " + folder +
                                           " подменена: папку, в которой запущена программа, "
                                           "переместили в " +
                                           temp / "app.old/" + ".");
  std::filesystem::create_directory(temp / "app");
  EXPECT_FALSE(lock.Names(folder));
  EXPECT_EQ(lock.ReplacedText(folder), "Папка программы " + folder +
                                           " подменена: папку, в которой запущена программа, "
                                           "переместили в " +
                                           temp / "app.old/" +
                                           ", а по прежнему пути теперь другая папка.");

  std::filesystem::remove(temp / "app.old");
  EXPECT_EQ(lock.WhereNow(), "");
  EXPECT_EQ(lock.ReplacedText(folder), "Папка программы " + folder +
                                           " подменена: папку, в которой запущена программа, "
                                           "удалили, а по прежнему пути теперь другая папка.");
}
