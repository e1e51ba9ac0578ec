// Whole-file saves must leave the old file or the new one, never a torn one: a process killed
// in the middle of a save, a folder that refuses the write, a disk that runs out of room.
// Saves are tried on both of their paths: a temporary file renamed over the old one, and,
// where the folder takes no new file, a write in place with a copy inside the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Unprivileged.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"

namespace {

namespace fs = std::filesystem;

enum class TSavePath { Rename, InPlace };

std::string PathName(const ::testing::TestParamInfo<TSavePath>& info) {
  return info.param == TSavePath::Rename ? "Rename" : "InPlace";
}

// A program folder whose saves take the given path. In place: the folders of the files take no
// new file (root's, or this user's made read-only), the files are the saving user's (nobody
// when the tests run as root).
class TSaveFolder {
public:
  explicit TSaveFolder(TSavePath path) : path_(path) { ::chmod(temp_.Path().c_str(), 0755); }
  ~TSaveFolder() {
    for (const std::string& folder : closed_) ::chmod(folder.c_str(), 0755);
  }
  const TTempFolder& Temp() const { return temp_; }
  std::string operator/(const std::string& relative) const { return temp_ / relative; }

  // Hands the written file `path` to the saving user; in place, its folder takes no new file.
  void Hand(const std::string& path) {
    if (path_ != TSavePath::InPlace) return;
    const std::string folder = fs::path(path).parent_path().string();
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown(path.c_str(), kNobody, kNoGroup), 0);
      EXPECT_EQ(::chmod(folder.c_str(), 0755), 0);
    } else {
      EXPECT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    closed_.push_back(folder);
  }

  // Starts `action` in a child process as the saving user; the child ends with the action.
  pid_t Start(const std::function<void()>& action) const {
    const pid_t child = ::fork();
    if (child == 0) {
      if (path_ == TSavePath::InPlace && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
        ::_exit(3);
      try {
        action();
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    return child;
  }
  // Runs `action` as the saving user; true when it ended without an exception.
  bool Run(const std::function<void()>& action) const {
    int status = 0;
    ::waitpid(Start(action), &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // What the training program does with Users.dat and Config.ini as it starts, before it reads
  // them, as the saving user. A set has no such step: it is read by the set loader alone.
  void StartUp(const std::string& path) const {
    EXPECT_TRUE(Run([&] {
      RemoveStaleTemporary(path);
      RestoreInterruptedSave(path);
    }));
  }

  // Whether a save left anything beside the file, or in it beyond its content.
  bool LeftNothing(const std::string& path) const {
    std::error_code ec;
    for (const std::string& left : {path + ".tmp~", path + ".new~", path + ".new~.part"})
      if (fs::exists(left, ec)) return false;
    return fs::file_size(path, ec) == ReadWholeFile(path).size();
  }

private:
  TSavePath path_;
  TTempFolder temp_;
  std::vector<std::string> closed_;
};

class InterruptedSave : public ::testing::TestWithParam<TSavePath> {};

// Saves over and over in a child process as the saving user, kills it at a random moment,
// then lets `check` read the file as the next program does; several times.
void KillWhileSaving(const TSaveFolder& folder, const std::function<void(int)>& save,
                     const std::function<void()>& check) {
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = folder.Start([&] {
      for (int i = 0;; ++i) save(i);
    });
    ASSERT_GE(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 20000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    check();
  }
}

// Whether `condition` comes true within ten seconds, looked at every millisecond.
bool Eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Whether process `pid` has the file at `path` open.
bool HoldsOpen(pid_t pid, const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return false;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    struct stat held {};
    if (::stat(fd.path().c_str(), &held) == 0 && held.st_dev == file.st_dev &&
        held.st_ino == file.st_ino)
      return true;
  }
  return false;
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

}  // namespace

TEST_P(InterruptedSave, KilledWhileWritingUsersDatLeavesAStoreThatLoads) {
  TSaveFolder folder(GetParam());
  const std::string small = StoreOf(3, 10), large = StoreOf(300, 100);
  const std::string path = folder.Temp().WriteFile("Users.dat", small);
  folder.Hand(path);
  KillWhileSaving(
      folder,
      [&](int i) {
        TUserFile store;
        store.LoadFromBytes(i % 2 ? small : large);
        store.SaveToFile(path);
      },
      [&] {
        folder.StartUp(path);
        const std::string now = ReadWholeFile(path);
        EXPECT_TRUE(now == small || now == large) << "torn file of " << now.size() << " bytes";
      });
  EXPECT_TRUE(folder.LeftNothing(path));
}

TEST_P(InterruptedSave, KilledWhileWritingConfigIniLeavesAFileThatReads) {
  TSaveFolder folder(GetParam());
  const std::string path = folder.Temp().WriteFile("Config.ini", "");
  folder.Hand(path);
  KillWhileSaving(
      folder,
      [&](int i) {
        TIniFile ini(path);
        ini.WriteInteger("Тест памяти", "Время начала", i % 2 ? 5 : 15);
        ini.WriteString("Меню", "Фон", std::string(20000, i % 2 ? 'a' : 'b'));
      },
      [&] {
        folder.StartUp(path);
        TIniFile ini(path);
        const int start = ini.ReadInteger("Тест памяти", "Время начала", -1);
        EXPECT_TRUE(start == 5 || start == 15 || start == -1) << start;
        const std::string fon = ini.ReadString("Меню", "Фон", "");
        EXPECT_TRUE(fon.empty() || fon.size() == 2047) << fon.size();
      });
  EXPECT_TRUE(folder.LeftNothing(path));
}

TEST_P(InterruptedSave, KilledWhileWritingASetFileLeavesASetThatLoads) {
  TSaveFolder folder(GetParam());
  TScopedRecordingSink messages;
  const std::string set =
      WriteSetFolder(folder.Temp(), "Набор1", 5, SimpleSetLines(5, {"кот, кошка"}));
  const std::string longer = SetFileBytes(5, SimpleSetLines(5, {std::string(3000, 'x') + ", кот"}));
  const std::string shorter = ReadWholeFile(set + "Набор.txt");
  folder.Hand(set + "Набор.txt");
  KillWhileSaving(
      folder, [&](int i) { WriteFileAtomic(set + "Набор.txt", i % 2 ? shorter : longer); },
      [&] {
        // The set loader alone, as the programs read a set.
        TSharedState state;
        EXPECT_TRUE(LoadSet(state, set));
        const std::string now = ReadWholeFile(set + "Набор.txt");
        EXPECT_TRUE(now == shorter || now == longer) << "torn file of " << now.size() << " bytes";
        EXPECT_TRUE(state.Items[0].Variants[1] == "кот" || state.Items[0].Variants[1].size() >= 30)
            << state.Items[0].Variants[1];
      });
  // A temporary file of the rename path stays until the set's next save; nothing is left in
  // the file itself.
  EXPECT_EQ(fs::file_size(set + "Набор.txt"), ReadWholeFile(set + "Набор.txt").size());
  EXPECT_TRUE(messages.Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(BothPaths, InterruptedSave,
                         ::testing::Values(TSavePath::Rename, TSavePath::InPlace), PathName);

// A save caught while it writes the file's bytes: on the rename path its temporary file; in
// place the file itself, either while the copy of the new content goes behind the old one or
// while the new content goes over the front.
class SaveInTheMiddle : public ::testing::TestWithParam<TSavePath> {
protected:
  SaveInTheMiddle()
      : folder(GetParam()),
        path(folder.Temp().WriteFile("Набор.txt", "old")),
        temp(path + ".tmp~") {
    folder.Hand(path);
  }

  // Where a save is stopped, by the pieces written before, and the content that a save cut
  // off there leaves.
  struct TStop {
    const char* Where;
    int AfterPieces;
    bool LeavesTheNew;
  };
  std::vector<TStop> Stops() const {
    if (GetParam() == TSavePath::Rename) return {{"in the temporary file", 1, false}};
    return {{"in the copy", 1, false}, {"over the front", kPieces + 1, true}};
  }

  // Starts a save of the content as the saving user, which stops itself (SIGSTOP) right after
  // `afterPieces` pieces have reached the file it writes (the temporary file, or in place the
  // file itself).
  std::optional<pid_t> StoppedInTheMiddle(int afterPieces = 1) {
    const std::string written = GetParam() == TSavePath::Rename ? temp : path;
    const pid_t child = folder.Start([&] {
      StopAfterAPieceOf() = written;
      PiecesBeforeTheStop() = afterPieces;
      SetPieceWrittenHook(&StopOnceInTheMiddle);
      WriteFileAtomicPieces(path, pieces);
    });
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) {
      ResetFile();
      return std::nullopt;
    }
    EXPECT_TRUE(InTheMiddle());
    return child;
  }

  // A save stopped as above, then killed; false when none was caught in the middle.
  bool KilledInTheMiddle(int afterPieces) {
    const std::optional<pid_t> child = StoppedInTheMiddle(afterPieces);
    if (!child) return false;
    ::kill(*child, SIGKILL);
    ::waitpid(*child, nullptr, 0);
    return true;
  }

  // In the saving child: the file whose pieces stop it, and how many are written first.
  static std::string& StopAfterAPieceOf() {
    static std::string path;
    return path;
  }
  static int& PiecesBeforeTheStop() {
    static int pieces = 1;
    return pieces;
  }
  static void StopOnceInTheMiddle(int fd) {
    struct stat written {
    }, watched{};
    if (PiecesBeforeTheStop() <= 0 || ::fstat(fd, &written) != 0 ||
        ::stat(StopAfterAPieceOf().c_str(), &watched) != 0 || written.st_ino != watched.st_ino ||
        written.st_dev != watched.st_dev)
      return;
    if (--PiecesBeforeTheStop() == 0) ::raise(SIGSTOP);
  }

  // The save's own file holds part of the new content: on the rename path the temporary
  // file; in place the file, which carries the copy and its trailer behind its content.
  bool InTheMiddle() const {
    struct stat st {};
    if (GetParam() == TSavePath::Rename)
      return ::stat(temp.c_str(), &st) == 0 && st.st_size > 0 && st.st_size < kTotal;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > kTotal;
  }

  void ResetFile() const {
    EXPECT_TRUE(folder.Run([&] { WriteFileAtomic(path, "old"); }));
  }

  // The new content, in pieces, so that a save has a middle.
  static constexpr std::size_t kPiece = 65536, kPieces = 4;
  static constexpr off_t kTotal = static_cast<off_t>(kPiece * kPieces);
  const std::string block = std::string(kPiece, 'n');
  const std::vector<std::string_view> pieces = std::vector<std::string_view>(kPieces, block);

  TSaveFolder folder;
  const std::string path;
  const std::string temp;

  ::testing::AssertionResult HoldsTheNewContent() const {
    const std::string now = ReadWholeFile(path);
    if (now.size() != static_cast<std::size_t>(kTotal))
      return ::testing::AssertionFailure() << "a file of " << now.size() << " bytes";
    if (now.find_first_not_of('n') != std::string::npos)
      return ::testing::AssertionFailure() << "a torn file";
    return ::testing::AssertionSuccess();
  }
};

// Killed: the next start finds the old file (and removes what the save left) or the new one
// (finished from the copy), as far as the save had gone.
TEST_P(SaveInTheMiddle, KilledLeavesTheOldOrTheNewFileAtTheNextStart) {
  for (const TStop& stop : Stops()) {
    SCOPED_TRACE(stop.Where);
    ResetFile();
    ASSERT_TRUE(KilledInTheMiddle(stop.AfterPieces)) << "no save was caught in the middle";
    folder.StartUp(path);
    if (stop.LeavesTheNew)
      EXPECT_TRUE(HoldsTheNewContent());
    else
      EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_TRUE(folder.LeftNothing(path));
  }
}

// Stopped: the next start (another program on the same file) leaves the save alone, and the
// save goes on to its end when the process continues.
TEST_P(SaveInTheMiddle, StoppedIsLeftAloneByTheStartAndGoesOnToItsEnd) {
  for (const TStop& stop : Stops()) {
    SCOPED_TRACE(stop.Where);
    ResetFile();
    const std::optional<pid_t> child = StoppedInTheMiddle(stop.AfterPieces);
    ASSERT_TRUE(child) << "no save was caught in the middle";
    folder.StartUp(path);
    EXPECT_TRUE(InTheMiddle());
    ::kill(*child, SIGCONT);
    int status = 0;
    ::waitpid(*child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(HoldsTheNewContent());
    EXPECT_TRUE(folder.LeftNothing(path));
  }
}

// Two saves at once (two programs writing the same set): the later one waits for the earlier
// one, and each leaves a whole file; the one that ends last wins.
TEST_P(SaveInTheMiddle, ASecondSaveWaitsForTheFirstAndTheLastOneWins) {
  const std::optional<pid_t> child = StoppedInTheMiddle();
  ASSERT_TRUE(child) << "no save was caught in the middle";
  // The first save goes on once the second one waits for it, holding the file it writes.
  const std::string written = GetParam() == TSavePath::Rename ? temp : path;
  const pid_t second = folder.Start([&] { WriteFileAtomic(path, "mine"); });
  EXPECT_TRUE(Eventually([&] { return HoldsOpen(second, written); }));
  ::kill(*child, SIGCONT);
  int status = 0;
  ::waitpid(second, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::waitpid(*child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string now = ReadWholeFile(path);
  EXPECT_TRUE(now == "mine") << "a file of " << now.size() << " bytes";
  EXPECT_TRUE(folder.LeftNothing(path));
}

// Killed, then the file replaced whole by a save that could rename (another user's, root's):
// what the killed save left is never put back over the file that replaced it.
TEST_P(SaveInTheMiddle, KilledThenReplacedKeepsTheReplacement) {
  for (const TStop& stop : Stops()) {
    SCOPED_TRACE(stop.Where);
    ResetFile();
    ASSERT_TRUE(KilledInTheMiddle(stop.AfterPieces)) << "no save was caught in the middle";
    // Replaced as this process saves: root renames into any folder, this user into its own.
    const std::string dir = fs::path(path).parent_path().string();
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    ::chmod(dir.c_str(), st.st_mode | S_IWUSR);
    WriteFileAtomic(path, "replaced");
    ::chmod(dir.c_str(), st.st_mode & 07777);
    folder.StartUp(path);
    EXPECT_EQ(ReadWholeFile(path), "replaced");
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SaveInTheMiddle,
                         ::testing::Values(TSavePath::Rename, TSavePath::InPlace), PathName);

namespace {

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

}  // namespace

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
