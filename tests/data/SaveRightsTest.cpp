// Saves in shared installs: a program folder the user may not add files to, files that belong
// to someone else, links, and the permission bits of a replaced file. Rights only mean
// something for an ordinary user (root may write anywhere), so each save runs in a child
// process as the user nobody.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "fixtures/ErrorOf.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Unprivileged.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "trainer/data/FileVL.h"

namespace {

namespace fs = std::filesystem;

std::string StoreOf(int users) {
  std::vector<TFixtureUser> list;
  for (int u = 0; u < users; ++u)
    list.push_back({MakeUser("Пользователь " + std::to_string(u)),
                    {{MakeHeader(2), {MakeAnswer(1, "кот", true), MakeAnswer(2, "", false)}}}});
  return BuildUsersDat(list);
}

// Whether a file holds exactly these bytes (without printing a whole store when it does not).
::testing::AssertionResult Holds(const std::string& path, const std::string& bytes) {
  const std::string now = ReadWholeFile(path);
  if (now == bytes) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << path << " holds " << now.size() << " bytes, not the " << bytes.size() << " expected";
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// Names of what a folder holds that a save may have left behind.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (const std::string name = e.path().filename().string();
        name.find(".tmp~") != std::string::npos || name.find(".new~") != std::string::npos)
      names.push_back(e.path().filename().string());
  return names;
}

// A folder under `temp` with the given owner and mode; `temp` itself is opened to others.
std::string Folder(const TTempFolder& temp, const std::string& name, uid_t owner, mode_t mode) {
  ::chmod(temp.Path().c_str(), 0755);
  const std::string folder = temp.MakeDir(name);
  EXPECT_EQ(::chown(folder.c_str(), owner, owner == 0 ? 0 : kNoGroup), 0);
  EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
  return folder;
}

std::string FileIn(const std::string& folder, const std::string& name, const std::string& bytes,
                   uid_t owner, gid_t group, mode_t mode) {
  const std::string path = folder + name;
  WriteFileAtomic(path, bytes);
  EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
  EXPECT_EQ(::chmod(path.c_str(), mode), 0);
  return path;
}

class SaveRights : public ::testing::Test {
protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up files of other users";
  }
  TTempFolder temp;
};

// A program folder of root's (an install under /opt, say) whose Users.dat and Config.ini
// were handed to the user: the folder takes no temporary file, the files themselves are
// written in place.
TEST_F(SaveRights, FolderOfRootWithTheUsersOwnFilesIsWrittenInPlace) {
  const std::string folder = Folder(temp, "prog", 0, 0755);
  const std::string users = FileIn(folder, "Users.dat", StoreOf(3), kNobody, kNoGroup, 0640);
  const std::string ini =
      FileIn(folder, "Config.ini", Utf8ToCp1251("[Меню]\r\nАнкета=0\r\n"), kNobody, kNoGroup, 0600);
  const std::string bigger = StoreOf(5), smaller = StoreOf(1);

  EXPECT_EQ(AsNobody([&]() -> std::string {
              TUserFile store;
              store.LoadFromBytes(bigger);
              store.SaveToFile(users);
              if (ReadWholeFile(users) != bigger) return "the larger store was not written";
              store.LoadFromBytes(smaller);
              store.SaveToFile(users);
              if (ReadWholeFile(users) != smaller) return "the smaller store was not written whole";
              // Too little room for the larger store (a file-size limit here): the write in
              // place is refused before it touches the file.
              ::signal(SIGXFSZ, SIG_IGN);
              const rlimit limit{1000, 1000};
              ::setrlimit(RLIMIT_FSIZE, &limit);
              const std::string refused = ErrorOf<EInOutError>([&] {
                store.LoadFromBytes(bigger);
                store.SaveToFile(users);
              });
              if (refused !=
                  "Не удалось записать файл " + users + ": файл превышает допустимый размер")
                return "past the limit: \"" + refused + "\"";
              if (ReadWholeFile(users) != smaller) return "a refused write changed the file";
              const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
              ::setrlimit(RLIMIT_FSIZE, &none);
              TIniFile config(ini);
              config.WriteBool("Меню", "Анкета", true);
              config.WriteString("Меню", "Фон", "фон.jpg");
              if (config.ReadInteger("Меню", "Анкета", -1) != 1) return "Config.ini unchanged";
              return "";
            }),
            "");
  for (const auto& [path, mode] : {std::pair{users, 0640}, std::pair{ini, 0600}}) {
    SCOPED_TRACE(path);
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNoGroup);
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode));
  }
  EXPECT_TRUE(Holds(users, smaller));
  EXPECT_EQ(Cp1251ToUtf8(ReadWholeFile(ini)), "[Меню]\r\nАнкета=1\r\nФон=фон.jpg\r\n");
  EXPECT_TRUE(Leftovers(folder).empty());
  // Nor anything in the files beyond their content.
  EXPECT_EQ(fs::file_size(users), smaller.size());
}

// A file the user may not write is refused, also where the folder would let it be replaced:
// replacing it would hand root's file to the user.
TEST_F(SaveRights, FileOfRootInTheUsersFolderIsRefusedAndKeepsItsOwner) {
  const std::string folder = Folder(temp, "prog", kNobody, 0755);
  const std::string oldIni = Utf8ToCp1251("[Меню]\r\nНабор=тайна\r\n"), oldStore = StoreOf(2);
  const std::string ini = FileIn(folder, "Config.ini", oldIni, 0, 0, 0644);
  const std::string users = FileIn(folder, "Users.dat", oldStore, 0, 0, 0644);

  EXPECT_EQ(AsNobody([&]() -> std::string {
              const std::string iniError =
                  ErrorOf<EInOutError>([&] { TIniFile(ini).WriteString("Меню", "Набор", "580"); });
              if (iniError != "Unable to write to " + ini)
                return "Config.ini: \"" + iniError + "\"";
              const std::string storeError = ErrorOf<EInOutError>([&] {
                TUserFile store;
                store.LoadFromBytes(StoreOf(4));
                store.SaveToFile(users);
              });
              if (storeError.find(users) == std::string::npos ||
                  storeError.find("нет доступа") == std::string::npos)
                return "Users.dat: \"" + storeError + "\"";
              return "";
            }),
            "");
  EXPECT_EQ(ReadWholeFile(ini), oldIni);
  EXPECT_TRUE(Holds(users, oldStore));
  EXPECT_EQ(StatOf(ini).st_uid, 0u);
  EXPECT_EQ(StatOf(users).st_uid, 0u);
  EXPECT_TRUE(Leftovers(folder).empty());
}

// Users.dat may be a link to the store kept elsewhere: the file it points to gets the new
// store and the link stays, whether or not the link's own folder takes new files.
TEST_F(SaveRights, LinkedStoreWritesTheFileItPointsTo) {
  struct TCase {
    const char* Name;
    uid_t LinkFolderOwner;
    bool Relative;
  };
  const TCase cases[] = {
      {"link in the user's folder", kNobody, false},
      {"link in root's folder", 0, false},
      {"relative link", kNobody, true},
  };
  int round = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string n = std::to_string(round++);
    const std::string data = Folder(temp, "data" + n, kNobody, 0755);
    const std::string real = FileIn(data, "store.dat", StoreOf(1), kNobody, kNoGroup, 0660);
    const std::string prog = Folder(temp, "prog" + n, 0, 0755);
    const std::string link = prog + "Users.dat";
    ASSERT_EQ(::symlink(c.Relative ? ("../data" + n + "/store.dat").c_str() : real.c_str(),
                        link.c_str()),
              0);
    ASSERT_EQ(::lchown(link.c_str(), c.LinkFolderOwner, c.LinkFolderOwner ? kNoGroup : 0), 0);
    ASSERT_EQ(::chown(prog.c_str(), c.LinkFolderOwner, c.LinkFolderOwner ? kNoGroup : 0), 0);

    const std::string stored = StoreOf(3);
    EXPECT_EQ(AsNobody([&]() -> std::string {
                TUserFile store;
                store.LoadFromBytes(stored);
                store.SaveToFile(link);
                return "";
              }),
              "");
    EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode)) << "the link was replaced by a file";
    EXPECT_TRUE(Holds(real, stored));
    EXPECT_EQ(StatOf(real).st_mode & 07777, 0660u);
    EXPECT_TRUE(Leftovers(prog).empty());
    EXPECT_TRUE(Leftovers(data).empty());
  }
}

// The replaced file keeps its permission bits whatever the umask, and its owner: a file of
// another user that this user may write (through its group) is written in place.
TEST_F(SaveRights, ReplacedFileKeepsItsModeAndOwner) {
  struct TCase {
    const char* Name;
    uid_t Owner;
    mode_t Mode;
  };
  const TCase cases[] = {
      {"own file shared with the group", kNobody, 0664},
      {"own private file", kNobody, 0600},
      {"own file readable by all", kNobody, 0644},
      {"root's file writable by the user's group", 0, 0664},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = Folder(temp, "prog", kNobody, 0775);
    const std::string users = FileIn(folder, "Users.dat", StoreOf(1), c.Owner, kNoGroup, c.Mode);
    const std::string stored = StoreOf(2);
    EXPECT_EQ(AsNobody([&]() -> std::string {
                TUserFile store;
                store.LoadFromBytes(stored);
                store.SaveToFile(users);
                return "";
              }),
              "");
    EXPECT_TRUE(Holds(users, stored));
    const struct stat st = StatOf(users);
    EXPECT_EQ(st.st_mode & 07777, c.Mode);
    EXPECT_EQ(st.st_uid, c.Owner);
    EXPECT_EQ(st.st_gid, kNoGroup);
    EXPECT_TRUE(Leftovers(folder).empty());
    fs::remove_all(folder);
  }
}

// Root saving a user's files (an administrator starting the program with sudo) leaves them
// the user's, so the user can still save afterwards.
TEST_F(SaveRights, RootSavingAUsersFileLeavesItTheUsers) {
  const std::string folder = Folder(temp, "prog", kNobody, 0755);
  const std::string users = FileIn(folder, "Users.dat", StoreOf(1), kNobody, kNoGroup, 0640);
  TUserFile store;
  store.LoadFromBytes(StoreOf(2));
  store.SaveToFile(users);
  const struct stat st = StatOf(users);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNoGroup);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(AsNobody([&]() -> std::string {
              store.SaveToFile(users);
              return "";
            }),
            "");
}

// A link that leads to something other than a plain file (a pipe, a device) is never
// replaced by a file, even by root.
TEST_F(SaveRights, LinkToAPipeIsRefused) {
  const std::string pipe = temp / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  const std::string link = temp / "Users.dat";
  ASSERT_EQ(::symlink(pipe.c_str(), link.c_str()), 0);
  TUserFile store;
  store.LoadFromBytes(StoreOf(1));
  EXPECT_EQ(ErrorOf<EInOutError>([&] { store.SaveToFile(link); }),
            "Не удалось записать файл " + link + ": это не обычный файл");
  EXPECT_TRUE(S_ISFIFO(StatOf(pipe).st_mode));
  EXPECT_TRUE(Leftovers(temp.Path()).empty());
}

// What the start-up check finds before anything is written, in the cases a save would meet.
TEST_F(SaveRights, StartUpCheckSaysWhyASaveWouldFail) {
  struct TCase {
    const char* Name;
    uid_t FolderOwner;
    int UsersOwner;  // -1: no Users.dat
    std::int64_t Bytes;
    rlim_t SizeLimit;  // 0: none
    int Expected;
  };
  const std::int64_t store = 2000;
  const TCase cases[] = {
      {"user's folder, no store yet", kNobody, -1, store, 0, 0},
      {"user's folder and store", kNobody, kNobody, store, 0, 0},
      {"root's folder, no store yet", 0, -1, store, 0, EACCES},
      {"root's folder, the user's store", 0, kNobody, store, 0, 0},
      {"root's store in the user's folder", kNobody, 0, store, 0, EACCES},
      {"more than the disk holds", kNobody, kNobody, std::int64_t{1} << 60, 0, ENOSPC},
      {"file-size limit below the store", kNobody, kNobody, store, 1024, EFBIG},
      // In place the file holds the new content twice while it is written.
      {"file-size limit above the store, renamed", kNobody, kNobody, store, 3000, 0},
      {"file-size limit above the store, in place", 0, kNobody, store, 3000, EFBIG},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string folder = Folder(temp, "prog", c.FolderOwner, 0755);
    const std::string users = folder + "Users.dat";
    if (c.UsersOwner >= 0)
      FileIn(folder, "Users.dat", StoreOf(1), static_cast<uid_t>(c.UsersOwner),
             c.UsersOwner ? kNoGroup : 0, 0644);
    EXPECT_EQ(AsNobody([&]() -> std::string {
                if (c.SizeLimit) {
                  const rlimit limit{c.SizeLimit, c.SizeLimit};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                const int found = SaveObstacle(users, c.Bytes);
                return found == c.Expected ? "" : "found " + SystemErrorText(found);
              }),
              "");
    fs::remove_all(folder);
  }
}

// The store that could not be saved goes to a new file named after the moment, in the first
// folder that takes it (the program folder, else the home folder), never over a file.
TEST_F(SaveRights, RescueCopyGoesToTheFirstFolderThatTakesItAndNeverOverAFile) {
  const std::string program = Folder(temp, "prog", 0, 0755);
  const std::string home = Folder(temp, "home", kNobody, 0700);
  const std::string taken = home + "Users-2026-12-14-11-44-24.dat";
  FileIn(home, "Users-2026-12-14-11-44-24.dat", "someone's", kNobody, kNoGroup, 0644);
  const std::string stored = StoreOf(3);
  const std::time_t when = 1797248664;  // 2026-12-14 11:44:24 UTC

  EXPECT_EQ(AsNobody([&]() -> std::string {
              ::setenv("TZ", "UTC", 1);
              ::tzset();
              TUserFile store;
              store.LoadFromBytes(stored);
              const std::string copy = store.SaveRescueCopy({program, home}, when);
              if (copy != home + "Users-2026-12-14-11-44-24-2.dat") return "copy at " + copy;
              const std::string error = ErrorOf<EInOutError>([&] {
                store.SaveRescueCopy({program, program + "нет/"}, when);
              });
              if (error.find("Не удалось записать файл " + program +
                             "нет/Users-2026-12-14-11-44-24.dat") != 0)
                return "no folder takes it: \"" + error + "\"";
              return "";
            }),
            "");
  EXPECT_EQ(ReadWholeFile(taken), "someone's");
  const std::string copy = home + "Users-2026-12-14-11-44-24-2.dat";
  TUserFile loaded;
  loaded.LoadFromFile(copy);
  EXPECT_TRUE(loaded.Bytes() == stored);
  std::vector<std::string> names;
  loaded.GetUserNames(names);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Пользователь 0", "Пользователь 1", "Пользователь 2"}));
  // It holds the passwords in plain text, as Users.dat does: for this user's eyes only.
  EXPECT_EQ(StatOf(copy).st_mode & 07777, 0600u);
  EXPECT_EQ(StatOf(copy).st_uid, kNobody);
  EXPECT_TRUE(fs::is_empty(program));
}

}  // namespace
