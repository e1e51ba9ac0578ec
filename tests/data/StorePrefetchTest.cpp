// Users.dat read ahead on a worker thread: the load takes it only while the file is still
// the one that was read, and otherwise behaves as a plain load.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "fixtures/TempFolder.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "trainer/data/FileVL.h"

namespace {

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

void LetTheWorkerFinish() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

}  // namespace

TEST(StorePrefetch, LoadTakesTheFileAsItStandsAtTheLoad) {
  const std::string before = Store("Анна", 3);
  struct TCase {
    const char* Change;
    std::function<void(const std::string& path)> Apply;
    std::string After;
  };
  const TCase cases[] = {
      {"unchanged", [](const std::string&) {}, before},
      // Saved as the program saves: a new file renamed over the old, of the same size.
      {"replaced", [](const std::string& p) { WriteFileAtomic(p, Store("Борис", 3)); },
       Store("Борис", 3)},
      {"grown in place", [](const std::string& p) { WriteInPlace(p, Store("Вера", 4)); },
       Store("Вера", 4)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Change);
    TTempFolder temp;
    const std::string path = temp.WriteFile("Users.dat", before);
    TUserFile::PrefetchFile(path);
    LetTheWorkerFinish();
    c.Apply(path);
    TUserFile store;
    store.LoadFromFile(path);
    EXPECT_EQ(store.Bytes(), c.After);
    EXPECT_EQ(store.Position(), 0);
  }
}

TEST(StorePrefetch, AFileMissingAtTheLoadFailsAsWithoutPrefetch) {
  TTempFolder temp;
  const std::string path = temp.WriteFile("Users.dat", Store("Анна", 2));
  TUserFile::PrefetchFile(path);
  LetTheWorkerFinish();
  std::remove(path.c_str());
  TUserFile store;
  EXPECT_THROW(store.LoadFromFile(path), EInOutError);
}

TEST(StorePrefetch, AFileMissingAtThePrefetchIsReadWhenItAppears) {
  TTempFolder temp;
  const std::string path = temp / "Users.dat";
  TUserFile::PrefetchFile(path);
  LetTheWorkerFinish();
  temp.WriteFile("Users.dat", Store("Анна", 1));
  TUserFile store;
  store.LoadFromFile(path);
  EXPECT_EQ(store.Bytes(), Store("Анна", 1));
}

TEST(StorePrefetch, APrefetchOfAnotherFileIsLeftForItsOwnLoad) {
  TTempFolder temp;
  const std::string first = temp.WriteFile("a.dat", Store("Анна", 1));
  const std::string second = temp.WriteFile("b.dat", Store("Борис", 2));
  TUserFile::PrefetchFile(first);
  TUserFile store;
  store.LoadFromFile(second);
  EXPECT_EQ(store.Bytes(), Store("Борис", 2));
  store.LoadFromFile(first);
  EXPECT_EQ(store.Bytes(), Store("Анна", 1));
}
