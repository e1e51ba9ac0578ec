#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/TempFolder.h"
#include "platform/core/InstanceLock.h"

TEST(InstanceLock, OneHolderPerFolder) {
  TTempFolder dir;
  const std::string other = dir.MakeDir("другая папка");
  TInstanceLock first(dir.Path());
  TInstanceLock second(dir.Path());
  TInstanceLock elsewhere(other);
  EXPECT_EQ(first.FileName(), dir / ".Vidolik.lock");

  EXPECT_TRUE(first.Acquire());
  EXPECT_TRUE(first.Acquire());  // taking it again is harmless
  EXPECT_FALSE(second.Acquire());
  EXPECT_TRUE(elsewhere.Acquire());  // another program folder has its own lock
  first.Release();
  EXPECT_TRUE(second.Acquire());
}

TEST(InstanceLock, WithoutALockFileTheFolderItselfIsLocked) {
  TTempFolder dir;
  // A lock file in a folder that does not exist cannot be made, as in a read-only folder.
  TInstanceLock first(dir.Path(), "нет/.Vidolik.lock");
  TInstanceLock second(dir.Path(), "нет/.Vidolik.lock");
  EXPECT_TRUE(first.Acquire());
  EXPECT_FALSE(second.Acquire());
  first.Release();
  EXPECT_TRUE(second.Acquire());
  TInstanceLock missing(dir / "нет такой папки", ".Vidolik.lock");
  EXPECT_FALSE(missing.Acquire());
}

TEST(InstanceLock, EndsWithTheProcessThatHeldIt) {
  TTempFolder dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TInstanceLock lock(dir.Path());
    const char answer = lock.Acquire() ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
    for (;;) ::pause();  // killed below, without any clean-up of its own
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');

  TInstanceLock lock(dir.Path());
  EXPECT_FALSE(lock.Acquire());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(lock.Acquire());
  ::close(ready[0]);
  ::close(ready[1]);
}
