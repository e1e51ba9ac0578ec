// Saves in place in a lab's shared install, as two trainees of one group use it: the program
// folder is root's and takes no new file, the files are root's with the lab's group, mode
// 664, so each trainee's save writes them in place. A save cut off at any of its pieces must
// be seen whole by whoever starts next, of either trainee and either program, and nothing a
// later save wrote may be undone. Only the save's own copy, kept in the file itself, is ever
// put back; nothing that lies beside the file is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "fixtures/ErrorOf.h"
#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Unprivileged.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"

namespace {

namespace fs = std::filesystem;

// The file's bytes as they lie on the disk, trailer and all.
std::string RawBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A content in four pieces, as a save hands it on.
std::vector<std::string_view> InPieces(const std::string& bytes) {
  std::vector<std::string_view> pieces;
  const std::size_t piece = (bytes.size() + 3) / 4;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    pieces.push_back(std::string_view(bytes).substr(at, piece));
  return pieces;
}
// Every moment a save of four pieces can be cut off at: after each piece it writes, the copy
// first and then the file's front.
constexpr int kCutPoints = 8;

std::string Store(const std::vector<std::string>& names) {
  std::vector<TFixtureUser> users;
  for (const std::string& name : names) {
    TFixtureBlock block{MakeHeader(10), {}};
    for (int a = 0; a < 40; ++a) block.Answers.push_back(MakeAnswer(a % 10 + 1, name, a % 2));
    users.push_back({MakeUser(name), {block}});
  }
  return BuildUsersDat(users);
}

std::string Names(TUserFile& store) {
  std::vector<std::string> names;
  store.GetUserNames(names);
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  return joined;
}

// What the training program does with Users.dat as it starts; the users it then lists.
std::string StartWithStore(const std::string& path) {
  RemoveStaleTemporary(path);
  RestoreInterruptedSave(path);
  TUserFile store;
  store.LoadFromFile(path);
  return Names(store);
}

class SharedSave : public ::testing::Test {
protected:
  void SetUp() override {
    if (!TLab::TwoUsers()) GTEST_SKIP() << "needs root to run as two users of one group";
    ::chmod(temp.Path().c_str(), 0755);
  }
  // A file of the install: root's, in the lab's group, mode 664.
  std::string LabFile(const std::string& relative, const std::string& bytes) const {
    const std::string path = temp.WriteFile(relative, bytes);
    EXPECT_EQ(::chown(path.c_str(), 0, kLabGroup), 0);
    EXPECT_EQ(::chmod(path.c_str(), 0664), 0);
    return path;
  }

  TTempFolder temp;
  TLab lab;
  const std::string before = Store({"Анна", "Борис", "Глеб"});
  const std::string afterA = Store({"Борис", "Глеб"});  // A deleted the first user
};

}  // namespace

// A deletes the first user and quits, cut off at any moment of that save; B starts, adds
// Вера and quits; A starts again. B reads A's old store or A's new one, and Вера stays: the
// next start puts nothing back over B's save.
TEST_F(SharedSave, ACutSaveIsSeenWholeByTheOtherTraineeAndNothingLaterIsUndone) {
  const std::string path = temp / "Users.dat";
  for (int cut = 1; cut <= kCutPoints; ++cut) {
    SCOPED_TRACE("cut after piece " + std::to_string(cut));
    LabFile("Users.dat", before);
    ASSERT_TRUE(CutSave(lab.A(), path, InPieces(afterA), cut));
    EXPECT_EQ(AsTrainee(lab.B(),
                        [&]() -> std::string {
                          const std::string readByB = StartWithStore(path);
                          if (readByB != "Анна,Борис,Глеб" && readByB != "Борис,Глеб")
                            return "B read a torn store: " + readByB;
                          TUserFile store;
                          store.LoadFromFile(path);
                          store.AddUser(MakeUser("Вера"));
                          store.SaveToFile(path);
                          return "";
                        }),
              "");
    EXPECT_EQ(AsTrainee(lab.A(),
                        [&]() -> std::string {
                          const bool putBack = RestoreInterruptedSave(path);
                          const std::string names = StartWithStore(path);
                          if (putBack) return "A's start put something back over B's save";
                          if (names.find("Вера") == std::string::npos)
                            return "Вера is gone: " + names;
                          return names == "Анна,Борис,Глеб,Вера" || names == "Борис,Глеб,Вера"
                                     ? ""
                                     : "a store never saved: " + names;
                        }),
              "");
  }
}

// Whichever file is cut off and whichever reading of it comes first: the program reads the
// old content or the new one, without any step of the training program's start (a set is
// read by the set loader alone); and a reader that may write the file ends the save, so that
// the file on the disk holds exactly that content.
TEST_F(SharedSave, EveryFileReadsAsTheOldOrTheNewContentInEveryProgram) {
  struct TCase {
    const char* What;
    std::string Relative;  // the file under the program folder
    std::string Old, New;
    // What the program takes from the file at `path`: the user names, the setting, the set's
    // answers.
    std::function<std::string(const std::string& path)> Read;
  };
  const auto folderOf = [](const std::string& path) { return path.substr(0, path.rfind('/') + 1); };
  const std::string longer = std::string(3000, 'x') + ", кот";
  const TCase cases[] = {
      {"the store, loaded by the training program", "Users.dat", before, afterA,
       [](const std::string& path) {
         TUserFile store;
         store.LoadFromFile(path);
         return Names(store);
       }},
      {"the settings, read by the training program", "Config.ini",
       Utf8ToCp1251("[Меню]\r\nАнкета=0\r\nФон=" + std::string(500, 'a') + "\r\n"),
       Utf8ToCp1251("[Меню]\r\nАнкета=1\r\nФон=b.jpg\r\n"),
       [](const std::string& path) {
         TIniFile ini(path);
         return ini.ReadString("Меню", "Анкета", "?") + ini.ReadString("Меню", "Фон", "?");
       }},
      {"a set, loaded by the training program", "Картинки/Упражнение1/Набор1/Набор.txt",
       SetFileBytes(5, SimpleSetLines(5, {"кот, кошка"})),
       SetFileBytes(5, SimpleSetLines(5, {longer})),
       [&](const std::string& path) {
         TScopedRecordingSink quiet;
         TSharedState state;
         if (!LoadSet(state, folderOf(path))) return std::string("not loaded");
         return state.Items[0].Variants[1] + "|" + state.Items[4].Variants[1];
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // What the program takes from the whole old and the whole new file.
    std::string whole[2];
    for (int i = 0; i < 2; ++i) {
      TTempFolder aside;
      WriteSetFolder(aside, "Картинки/Упражнение1/Набор1", 5, SimpleSetLines(5, {"кот"}));
      whole[i] = c.Read(aside.WriteFile(c.Relative, i == 0 ? c.Old : c.New));
    }
    ASSERT_NE(whole[0], whole[1]);
    for (int cut = 1; cut <= kCutPoints; ++cut) {
      SCOPED_TRACE("cut after piece " + std::to_string(cut));
      WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 5, SimpleSetLines(5, {"кот"}));
      for (const char* folder : {"Картинки", "Картинки/Упражнение1", "Картинки/Упражнение1/Набор1"})
        ::chmod((temp / folder).c_str(), 0755);
      const std::string path = LabFile(c.Relative, c.Old);
      ASSERT_TRUE(CutSave(lab.A(), path, InPieces(c.New), cut));
      EXPECT_EQ(AsTrainee(lab.B(),
                          [&]() -> std::string {
                            const std::string read = c.Read(path);
                            if (read != whole[0] && read != whole[1]) return "torn: " + read;
                            if (ReadWholeFile(path) != RawBytes(path))
                              return "the save was left unended";
                            return "";
                          }),
                "");
    }
  }
}

// B may read A's file but not write it: B reads it as the save would end, and leaves it as it
// is; A's next start ends the save and says so when it put the new content back.
TEST_F(SharedSave, AReaderWhoMayNotWriteReadsTheFileAsTheSaveWouldEnd) {
  const std::string path = temp / "Users.dat";
  for (int cut = 1; cut <= kCutPoints; ++cut) {
    SCOPED_TRACE("cut after piece " + std::to_string(cut));
    LabFile("Users.dat", before);
    ASSERT_EQ(::chown(path.c_str(), lab.A().Uid, kLabGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(CutSave(lab.A(), path, InPieces(afterA), cut));
    const std::string cutOff = RawBytes(path);
    const std::string readByB = AsTrainee(lab.B(), [&] { return StartWithStore(path); });
    EXPECT_TRUE(readByB == "Анна,Борис,Глеб" || readByB == "Борис,Глеб") << readByB;
    EXPECT_TRUE(RawBytes(path) == cutOff) << "B changed a file it may not write";
    EXPECT_EQ(AsTrainee(lab.A(),
                        [&]() -> std::string {
                          const bool putBack = RestoreInterruptedSave(path);
                          const std::string names = StartWithStore(path);
                          if (names != readByB) return "A reads " + names + ", B read " + readByB;
                          if (putBack != (names == "Борис,Глеб"))
                            return "put back: " + std::to_string(putBack);
                          if (RestoreInterruptedSave(path)) return "put back twice";
                          return "";
                        }),
              "");
  }
}

// What lies beside the store under the name of a copy is never written over it, whoever left
// it there and whenever: in a folder open to all with the sticky bit, where B may leave a file
// that A cannot remove, and where the store is A's alone.
TEST_F(SharedSave, NothingBesideTheStoreIsEverPutBack) {
  struct TCase {
    const char* What;
    uid_t Owner;
    std::string Bytes;
    bool Old;  // dated 2020
  };
  const TCase cases[] = {
      {"a copy of B's save, which A cannot remove", lab.B().Uid, Store({"Борис"}), false},
      {"a copy planted by B", lab.B().Uid, Store({"Злодей"}), false},
      {"an old copy of A's own", lab.A().Uid, Store({"Анна"}), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTempFolder shared;
    ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);
    const std::string path = shared.WriteFile("Users.dat", before);
    ASSERT_EQ(::chown(path.c_str(), lab.A().Uid, kLabGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const std::string copy = shared.WriteFile("Users.dat.new~", c.Bytes);
    ASSERT_EQ(::chown(copy.c_str(), c.Owner, kLabGroup), 0);
    if (c.Old) {
      const timespec times[2] = {{1577880000, 0}, {1577880000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    }
    // A starts, adds Вера and quits; then starts again.
    EXPECT_EQ(AsTrainee(lab.A(),
                        [&]() -> std::string {
                          if (const std::string names = StartWithStore(path);
                              names != "Анна,Борис,Глеб")
                            return "the first start found " + names;
                          TUserFile store;
                          store.LoadFromFile(path);
                          store.AddUser(MakeUser("Вера"));
                          store.SaveToFile(path);
                          if (const std::string names = StartWithStore(path);
                              names != "Анна,Борис,Глеб,Вера")
                            return "the next start found " + names;
                          return "";
                        }),
              "");
  }
}

// A trainee without a home, whose folder under /var/tmp another user made first: the save
// needs neither, and a cut at any piece still leaves the old store or the new one.
TEST_F(SharedSave, ASaveWithoutAPlaceOfItsOwnIsStillProtected) {
  const std::string path = temp / "Users.dat";
  const TTrainee homeless{lab.A().Uid, ""};
  const std::string taken = "/var/tmp/Vidolik-" + std::to_string(homeless.Uid);
  std::error_code ec;
  const bool madeHere = fs::create_directory(taken, ec);
  ASSERT_EQ(::chown(taken.c_str(), lab.B().Uid, kLabGroup), 0);
  ASSERT_EQ(::chmod(taken.c_str(), 0777), 0);
  for (int cut = 1; cut <= kCutPoints; ++cut) {
    SCOPED_TRACE("cut after piece " + std::to_string(cut));
    LabFile("Users.dat", before);
    ASSERT_TRUE(CutSave(homeless, path, InPieces(afterA), cut));
    EXPECT_EQ(AsTrainee(homeless,
                        [&]() -> std::string {
                          const std::string names = StartWithStore(path);
                          return names == "Анна,Борис,Глеб" || names == "Борис,Глеб"
                                     ? ""
                                     : "torn: " + names;
                        }),
              "");
  }
  if (madeHere) fs::remove_all(taken, ec);
}

// Where the file cannot take the copy of the new content (here a file-size limit that leaves
// room for the new content alone), nothing is written in place: the save fails as a save
// does, with the reason, and leaves the old file as it was.
TEST_F(SharedSave, ASaveThatCannotTakeItsCopyWritesNothing) {
  const std::string path = LabFile("Users.dat", before);
  const std::string bigger = Store({"Анна", "Борис", "Глеб", "Вера"});
  EXPECT_EQ(AsTrainee(lab.A(),
                      [&]() -> std::string {
                        ::signal(SIGXFSZ, SIG_IGN);
                        const rlim_t room = bigger.size() + 100;
                        const rlimit limit{room, room};
                        ::setrlimit(RLIMIT_FSIZE, &limit);
                        TUserFile store;
                        store.LoadFromBytes(bigger);
                        return ErrorOf<EInOutError>([&] { store.SaveToFile(path); });
                      }),
            "Не удалось записать файл " + path + ": файл превышает допустимый размер");
  EXPECT_TRUE(RawBytes(path) == before);
}
