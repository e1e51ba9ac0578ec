// One running program per folder, whoever starts it.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixtures/TempFolder.h"
#include "fixtures/Unprivileged.h"
#include "platform/core/InstanceLock.h"

namespace {

// A process that holds the lock on `folder` (as nobody when `unprivileged`, else as this
// process's user) until it is ended; `Took` tells whether it got the lock.
class THolder {
public:
  THolder(const std::string& folder, bool unprivileged) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      char answer = 'x';
      if (!unprivileged || ::geteuid() != 0 ||
          (::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0)) {
        TInstanceLock lock(folder);
        answer = lock.Acquire() ? 'y' : 'n';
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
