// Users.dat read ahead on a worker thread: the load takes it only while the file is still
// the one that was read, and otherwise reads the file as a plain load; only a program that
// holds its folder reads ahead at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "fixtures/TempFolder.h"
#include "fixtures/Unprivileged.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/InstanceLock.h"
#include "trainer/data/FileVL.h"

namespace {

using TSource = TUserFile::TLoadSource;

std::string Store(const std::string& name, int answers) {
  TFixtureBlock block{MakeHeader(5), {}};
  for (int j = 1; j <= answers; ++j) block.Answers.push_back(MakeAnswer(j, "кот", j % 2 == 0));
  return BuildUsersDat({{MakeUser(name), {block}}});
}

void WriteInPlace(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The temporary program folder, claimed as the program claims it.
struct TClaimedFolder {
  TTempFolder Folder;
  TInstanceLock Lock{Folder.Path()};
  TClaimedFolder() { EXPECT_TRUE(Lock.Acquire()); }
};

}  // namespace

TEST(StorePrefetch, LoadTakesTheReadAheadOnlyWhileTheFileIsTheOneRead) {
  const std::string before = Store("Анна", 3);
  struct TCase {
    const char* Change;
    std::function<void(const std::string& path)> Apply;
    std::string After;
    TSource Source;
  };
  const TCase cases[] = {
      {"unchanged", [](const std::string&) {}, before, TSource::ReadAhead},
      // Saved as the program saves: a new file renamed over the old, of the same size.
      {"replaced", [](const std::string& p) { WriteFileAtomic(p, Store("Борис", 3)); },
       Store("Борис", 3), TSource::File},
      {"grown in place", [](const std::string& p) { WriteInPlace(p, Store("Вера", 4)); },
       Store("Вера", 4), TSource::File},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Change);
    TClaimedFolder temp;
    const std::string path = temp.Folder.WriteFile("Users.dat", before);
    TUserFile::PrefetchFile(path, temp.Lock);
    TUserFile::WaitForPrefetch();
    c.Apply(path);
    TUserFile store;
    EXPECT_EQ(store.LoadFromFile(path), c.Source);
    EXPECT_EQ(store.Bytes(), c.After);
    EXPECT_EQ(store.Position(), 0);
  }
}

TEST(StorePrefetch, AFileMissingAtTheLoadFailsAsWithoutPrefetch) {
  TClaimedFolder temp;
  const std::string path = temp.Folder.WriteFile("Users.dat", Store("Анна", 2));
  TUserFile::PrefetchFile(path, temp.Lock);
  TUserFile::WaitForPrefetch();
  std::remove(path.c_str());
  TUserFile store;
  EXPECT_THROW(store.LoadFromFile(path), EInOutError);
}

TEST(StorePrefetch, AFileMissingAtThePrefetchIsReadWhenItAppears) {
  TClaimedFolder temp;
  const std::string path = temp.Folder / "Users.dat";
  TUserFile::PrefetchFile(path, temp.Lock);
  TUserFile::WaitForPrefetch();
  temp.Folder.WriteFile("Users.dat", Store("Анна", 1));
  TUserFile store;
  EXPECT_EQ(store.LoadFromFile(path), TSource::File);
  EXPECT_EQ(store.Bytes(), Store("Анна", 1));
}

TEST(StorePrefetch, APrefetchOfAnotherFileIsLeftForItsOwnLoad) {
  TClaimedFolder temp;
  const std::string first = temp.Folder.WriteFile("a.dat", Store("Анна", 1));
  const std::string second = temp.Folder.WriteFile("b.dat", Store("Борис", 2));
  TUserFile::PrefetchFile(first, temp.Lock);
  TUserFile store;
  EXPECT_EQ(store.LoadFromFile(second), TSource::File);
  EXPECT_EQ(store.Bytes(), Store("Борис", 2));
  EXPECT_EQ(store.LoadFromFile(first), TSource::ReadAhead);
  EXPECT_EQ(store.Bytes(), Store("Анна", 1));
}

// A save in place cut off while it wrote the new content over the old: the file as it
// stands holds a torn front, and the start ends the save before it loads (and says so);
// nothing is read ahead, so that the save is left for the start to end.
TEST(StorePrefetch, AFileWithACutSaveIsNotReadAhead) {
  if (!TLab::TwoUsers()) GTEST_SKIP() << "needs root to save as another user";
  TClaimedFolder temp;
  ::chmod(temp.Folder.Path().c_str(), 0755);
  const std::string path = temp.Folder.WriteFile("Users.dat", Store("Вера", 3));
  ASSERT_EQ(::chown(path.c_str(), kNobody, kLabGroup), 0);
  const std::string saved = Store("Анна", 3);
  const std::string_view content = saved;
  // Cut after the copy (two pieces) and the first piece of the front.
  ASSERT_TRUE(CutSave({kNobody, ""}, path, {content.substr(0, 300), content.substr(300)}, 3));
  TUserFile::PrefetchFile(path, temp.Lock);
  TUserFile::WaitForPrefetch();
  EXPECT_TRUE(RestoreInterruptedSave(path));
  TUserFile store;
  EXPECT_EQ(store.LoadFromFile(path), TSource::File);
  EXPECT_EQ(store.Bytes(), saved);
}

// A second program on the folder is refused the lock, and then reads nothing ahead.
TEST(StorePrefetch, NothingIsReadAheadWithoutTheFolder) {
  TTempFolder temp;
  const std::string path = temp.WriteFile("Users.dat", Store("Анна", 1));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    TInstanceLock lock(temp.Path());
    const char answer = lock.Acquire() ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
    for (;;) ::pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  TInstanceLock refused(temp.Path());
  EXPECT_FALSE(refused.Acquire());
  TUserFile::PrefetchFile(path, refused);
  TUserFile store;
  EXPECT_EQ(store.LoadFromFile(path), TSource::File);
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}
